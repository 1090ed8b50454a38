// A Mover moves one node in a straight line from where it stands to a target,
// at a speed or within a time, as an animation played by the node's Animator.
// While it lives it drives the node's clock itself (from the update list's
// pre-pass) and offers a frame along its path in which "mod_position" keys
// place the node.
#pragma once

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Update.h"
#include "scene/Animation.h"
#include "scene/TransformNode.h"

class Mover : public ref_object, public IAnimation, public IUpdate {
public:
    // Freezes the node's own clock; joins the update list.
    explicit Mover(TransformNode* node);
    // Gives the node its frame clock back, unless a newer Mover moves it.
    ~Mover() override;

    // Returns the travel time |target - start| / speed.
    float MoveAtSpeed(const math::vector2& target, float speed);
    // Returns the speed |target - start| / time.
    float MoveInTime(const math::vector2& target, float time);
    // Both restart the move from the node's present position.
    void Retarget(const math::vector2& target) { MoveAtSpeed(target, speed_); }
    void SetSpeed(float speed) { MoveAtSpeed(target_, speed); }

    // The node's clock slows to a stop within that time / rises to full speed.
    void SlowDown(float seconds) { clockRate_ = -1.0f / seconds; }
    void SpeedUp(float seconds) { clockRate_ = 1.0f / seconds; }
    void GetClock(float& scale, float& rate) const {
        scale = clockScale_;
        rate = clockRate_;
    }
    void SetClock(float scale, float rate) {
        clockScale_ = scale;
        clockRate_ = rate;
    }

    float GetSpeed() const { return speed_; }
    float GetTravelTime() const { return travelTime_; }
    const math::vector2& GetCurrentPosition() const { return current_; }
    const math::vector2& GetStart() const { return start_; }
    const math::vector2& GetTarget() const { return target_; }
    const math::vector2& GetPathFrame() const { return frame_; }
    // Progress beyond 1 is not clamped: the node lands beyond the target.
    void SetOvershoot(bool on) { overshoot_ = on; }

    // (u, v): u along the path (1 is the target), v across it, in path lengths.
    void SetPositionInFrame(const math::vector2& offset);

    // Places the Mover's own node at the progress t (the argument node is not used).
    void Apply(float t, TransformNode* node) override;
    bool Update(float dt) override;
    // The clock step: the node's time advances by dt times the clock scale.
    void PreUpdate(float dt) override;

    TransformNode* GetNode() const { return node_.Get(); }

private:
    void Begin(const math::vector2& target);
    void UpdateFrame();

    ref<TransformNode> node_;
    math::vector2 start_;
    math::vector2 target_;
    math::vector2 current_;
    float clockRate_ = 0.0f;
    float clockScale_ = 1.0f;
    float travelTime_ = 1.0f;
    float speed_ = 1.0f;
    math::vector2 frame_;
    bool overshoot_ = false;
};
