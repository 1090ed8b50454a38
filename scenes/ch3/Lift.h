// "Lift" (chapter 3): the lift cage down to the dig. Its motor's pump stands
// dry in a flooded floor, a cable sparks over it, a note hangs on the way
// down and the lift puzzle ("RGPuzzle") guards the controls. The fuel can
// from the corridor search starts the pump, which drains the water; the
// puzzle won, the cover and the chain open and the way down works.
//
// Until then the way down ("zone_goto_Dig") is hidden and takes no press;
// the note hanging in its place ("zone_note") shows the note over a black
// screen with the scene's input locked; only the note's close button (the
// named action "LiftNoteClose") unlocks it. The note comes down as the way
// opens.
// The pump's own panel ("Main_pompa") runs its animation only between the
// fuel and the drained water.
//
// The later steps (the water draining, the cover and the chain opening) are
// the game manager's delayed calls and animation ends, dropped when the
// scene goes first; the stage they lead to is set at once, so the next
// entry shows the drained or opened lift.
//
// Stages ("$m_stage"): -1 never entered, 0 before the fuel, 1 the pump has
// fuel, 2 the lift repaired.
#pragma once

#include <cstdint>
#include <string>

#include "core/Math.h"
#include "core/Ref.h"
#include "game/qhAdventure.h"

class ParticleEmitter;
struct GameCommand;

class qhAdvCh3_Lift : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Going down is slow: a 0.5 s wait with the lift sinking, then a 1.0 s fade.
    void OnLeave(GameCommand* command) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    bool OnZoneHover(TransformNode* node, TransformNode* held, bool entering) override;
    // Steps the water's drain.
    bool Update(float dt) override;
    std::string PendingWork() const override;

    // The note's close button: the note and the black screen fade out and
    // the scene takes input again; nothing while no note is open.
    void CloseNote();

    bool IsFuelIn() const { return fuelIn_; }
    bool IsPuzzleDone() const { return puzzleDone_; }
    bool IsNoteOpen() const { return noteOpen_; }
    ParticleEmitter* GetSparkles() const { return sparkles_.Get(); }

private:
    // The delayed steps (the arguments are unused).
    void DrainWater(int32_t);
    void StepDrain(float dt);
    void OnWaterDrained(TransformNode*);
    void OpenLift(int32_t);
    void OpenChain(int32_t);

    bool OpenNote();
    bool PourFuel(TransformNode* zone);
    bool ClickPuzzle(TransformNode* zone);
    bool GoDown(TransformNode* zone);

    // The water drains as water does: solid, its surface sinking to the
    // floor (the picture squashed toward its bottom edge), then gone.
    // Seconds into the drain, or below 0 while none runs.
    float draining_ = -1.0f;
    math::vector2 waterAt_;  // the water's place and scale before it drains
    math::vector2 waterScale_{1.0f, 1.0f};
    bool fuelIn_ = false;
    bool puzzleDone_ = false;
    bool noteOpen_ = false;
    ref<ParticleEmitter> sparkles_;
};
