// "Reliquaire" (chapter 8): the reliquary, with an olive press, two wall
// texts, the books, a torch that always burns and the house's emblem on the
// wall. Olives and the bucket go on the press in either order, then the
// stone presses the oil, which the press gives when clicked. The wall
// texts are mirrored: the mirror reads them (the first as often as wished,
// the second uses it up). The emblem is knocked down in its close-up
// "ReliquaireGerb"; its fall shows once ("Main_ch8_gerb", its text two
// seconds later), input blocked while it plays. On the floor it is the
// emblem jigsaw "GerbMG"; won, the eggs glue it into "ch8_emblem".
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch8/Chapter8.h"

class qhAdvCh8_Reliquaire : public qhAdventureCh8 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnResume() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    // The emblem's place read again from the flags, and shown; animate:
    // a change since the last reading fades.
    void RefreshEmblem(bool animate);
    // The delayed calls: the fall's text, the oil stream's end.
    void OnEmblemFallen(int32_t);
    void OnOilPoured(int32_t);

    bool IsEmblemOnFloor() const { return emblemOnFloor_; }
    bool IsEmblemTaken() const { return emblemTaken_; }
    bool IsEmblemGlued() const { return emblemGlued_; }
    bool IsEmblemGameWon() const { return emblemGameWon_; }
    int32_t GetOlives() const { return olives_; }
    int32_t GetBucket() const { return bucket_; }
    bool IsTextRead() const { return textRead_; }
    bool IsSecretRead() const { return secretRead_; }

private:
    bool ClickPress(TransformNode* zone);
    bool UseOnPress(TransformNode* zone, TransformNode* held);
    bool ClickText(TransformNode* zone);
    bool ReadFirstText(TransformNode* zone);
    bool ReadSecondText(TransformNode* zone);
    bool GlueEmblem(TransformNode* zone);
    void ShowPress();
    void ShowSearchWay();

    bool emblemOnFloor_ = false;
    bool emblemTaken_ = false;
    bool emblemGlued_ = false;
    int32_t olives_ = -1;
    int32_t bucket_ = -1;
    bool textRead_ = false;
    bool secretRead_ = false;
    bool emblemGameWon_ = false;
};
