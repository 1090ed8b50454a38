// "Cooler" (chapter 3): the water cooler in the tools room, with a stack of
// plastic glasses, a hot (red) and a cold (blue) tap. The stack gives one
// glass; put under the taps, a tap fills it in 3.5 s while the pouring
// panel shows and bubbles rise in the bottle; taken back it is the empty,
// hot or cold glass.
//
// The glass under the taps is the scene flag "m_stakan_on" (-1 none, 0
// empty, 1 hot, 2 cold); the water and steam pictures follow it on the
// next entry, not when a pour ends. The pour's end and the bubbles are the
// game manager's delayed calls, dropped when the scene goes first: a glass
// left mid-pour stays empty under the taps, ready to be filled again.
#pragma once

#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "game/qhAdventure.h"

class PaneObject;
class ParticleEmitter;

class qhAdvCh3_Cooler : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    int32_t GetGlass() const { return glass_; }
    bool IsTaken() const { return taken_; }
    int32_t GetPending() const { return pending_; }
    PaneObject* GetPourPanel() const { return pourPanel_.Get(); }
    ParticleEmitter* GetBubbles() const { return bubbles_.Get(); }

private:
    // The delayed steps of a pour (the arguments are unused).
    void OnPoured(int32_t);
    void StartBubbles(int32_t);

    bool PutGlass(TransformNode* zone);
    bool TakeFromStack(TransformNode* zone);
    bool TakeGlass(TransformNode* zone);
    // A tap: 1 the hot (red) one, 2 the cold (blue) one.
    bool Pour(int32_t tap);

    int32_t glass_ = -1;
    bool taken_ = false;
    int32_t pending_ = 0;
    ref<PaneObject> pourPanel_;
    ref<ParticleEmitter> bubbles_;
};
