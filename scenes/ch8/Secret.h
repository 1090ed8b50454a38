// "Secret" (chapter 8): the secret room behind the entrance door, the end of
// the bonus chapter. The broom sweeps the web off a text, whose reading opens
// the reliquary's second search; the oil fills both statues' dishes (one
// "ch8_oil" for the two), the burning straw lights each, and the glued
// emblem goes to its place. Once both dishes burn and the emblem is placed,
// the finale runs a second later: "HarloweComplete", the movie "Main_HR02",
// then the main menu.
//
// The finale is scheduled once however many clicks complete it, and a
// finale dropped with the scene (the menu opened in its last moment, the
// game closed) is scheduled again when the room is entered while the
// chapter is not finished.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch8/Chapter8.h"

class qhAdvCh8_Secret : public qhAdventureCh8 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    // The finale a second later, when both dishes burn and the emblem is in
    // place and it is not scheduled yet.
    void CheckFinale();
    // The end of the bonus chapter.
    void OnFinale(int32_t);

    // Dish 1 or 2: -1 empty, 0 oil, 1 burning; -2 for any other number.
    int32_t GetDish(int32_t dish) const;
    bool IsWebCleaned() const { return webCleaned_; }
    bool IsEmblemOn() const { return emblemOn_; }
    bool IsSecretRead() const { return secretRead_; }
    bool IsFinalePending() const { return finalePending_; }

private:
    static constexpr int32_t kDishes = 2;

    bool ClickStatue(TransformNode* zone, TransformNode* held, int32_t dish);
    bool LookAtStatue(int32_t dish);
    bool PourOil(int32_t dish);
    bool LightDish(TransformNode* zone, int32_t dish);
    bool FetchFire(TransformNode* zone);
    void ReadText(TransformNode* zone);
    bool PlaceEmblem(TransformNode* zone);
    bool SweepWeb(TransformNode* zone);

    int32_t dish_[kDishes] = {-1, -1};
    bool webCleaned_ = false;
    bool emblemOn_ = false;
    bool secretRead_ = false;
    bool finalePending_ = false;
};
