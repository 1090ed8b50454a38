// "Office" (chapter 5): the curator's office, where the chapter ends. Four
// lamps light it and a figure stands in it until clicked: a short scare (a
// cabinet overlay, a creak, a white flash) puts the lamps out and darkens
// the room ("bg_shadow"). Each of the four lamps from the second storage
// search, screwed into a free socket, lifts the darkness a step; with all
// four lit the book shows between the others ("bg_book", above the
// darkness) and gives itself up, and 1.5 s later the chapter ends with
// its movie and "Gate" of chapter 2 as the stored place.
//
// The scare's later steps are the game manager's delayed calls and the flash
// model's animation ends, each dropped when the scene dies first. From the
// flash until the lamps are out the scene holds its input lock, so no way out
// is taken while the lamps' flags are still to be written.
#pragma once

#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "game/qhAdventure.h"

class Model;

class qhAdvCh5_Office : public qhAdventure {
public:
    // The flash model, when the scene goes before the scare has ended.
    ~qhAdvCh5_Office() override;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsLampOn(int32_t index) const { return index >= 0 && index < kLamps && lampOn_[index]; }
    bool IsScaryOff() const { return scaryOff_; }
    int32_t GetLitCount() const { return litCount_; }
    Model* GetWhiteScreen() const { return whiteScreen_.Get(); }

    static constexpr int32_t kLamps = 4;

private:
    // Lamp i on or off, its flag written and its socket shown; animated, it
    // fades in, or blinks out after the lamps before it. Without animation
    // only the lamp's pictures follow.
    void SetLamp(int32_t index, bool on, bool animate);
    // The darkness over the room for the burning lamps.
    void ShowDarkness();
    // The scare's steps, in order (the arguments are unused).
    void StartCabinetScene();
    void OnCreak(int32_t);
    void OnWhiteFlash(int32_t);
    void OnFlashShown(TransformNode*);
    void OnLampsOut(TransformNode*);
    // The book taken: the chapter's end.
    void OnDeparture(int32_t);

    bool StartScare(TransformNode* zone);
    bool AskForLamp(int32_t index);
    bool ScrewInLamp(TransformNode* zone, int32_t index);
    bool TakeBook();
    // A flag of the office's own map, whichever map is current.
    void SetOwnFlag(const char* name, int32_t value);

    bool lampOn_[kLamps] = {};
    bool scaryOff_ = false;
    int32_t litCount_ = 0;
    ref<Model> whiteScreen_;
};
