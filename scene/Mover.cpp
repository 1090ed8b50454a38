/*
 * Converts a straight move into node clock settings, then turns progress back into positions.
 * Starting a move records start and target, derives the missing speed or time, sets the node's
 * duration and rewinds its time to 0. PreUpdate then advances that time, and Apply places the node
 * between the two points.
 */
#include "scene/Mover.h"

#include "core/Random.h"
#include "scene/AnimationManager.h"

Mover::Mover(TransformNode* node) : node_(node) {
    if (node) node->SetTimeSource(nullptr);
}

Mover::~Mover() {
    TransformNode* node = node_.Get();
    if (!node) return;
    ref<Mover> current = node->GetMover();
    if (!current.IsValid() || current.Is(this)) node->SetTimeSource("time");
}

void Mover::Begin(const math::vector2& target) {
    target_ = target;
    if (TransformNode* node = node_.Get()) start_ = node->GetPosition();
}

float Mover::MoveAtSpeed(const math::vector2& target, float speed) {
    speed_ = speed;
    // Begin has to come first: the distance below needs the start it reads from the node.
    Begin(target);
    travelTime_ = (target_ - start_).Length() / speed;
    if (TransformNode* node = node_.Get()) {
        node->SetDuration(travelTime_);
        node->SetTime(0.0f);
    }
    UpdateFrame();
    return travelTime_;
}

float Mover::MoveInTime(const math::vector2& target, float time) {
    travelTime_ = time;
    Begin(target);
    speed_ = (target_ - start_).Length() / time;
    if (TransformNode* node = node_.Get()) {
        node->SetDuration(time);
        node->SetTime(0.0f);
    }
    UpdateFrame();
    return speed_;
}

// The frame is the path's displacement itself: u = 1 lands on the target and
// v runs across the path with the same length.
void Mover::UpdateFrame() {
    if (!node_.IsValid()) return;
    const math::vector2 d = target_ - start_;
    // A path shorter than 0.00001 gives a zero frame, so every offset then lands on the start.
    frame_ = d.Length() < 0.00001f ? math::vector2() : d;
}

void Mover::SetPositionInFrame(const math::vector2& offset) {
    TransformNode* node = node_.Get();
    if (!node) return;
    const float u = offset.x, v = offset.y;
    // With a frame of (4, 0), the offset (0.5, 0.25) gives start + (2, 1).
    node->SetPosition(start_ + math::vector2(u * frame_.x - v * frame_.y, u * frame_.y + v * frame_.x));
}

void Mover::Apply(float t, TransformNode*) {
    if (t > 1.0f && !overshoot_) t = 1.0f;
    current_ = math::Lerp(start_, target_, t);
    if (TransformNode* node = node_.Get()) node->SetPosition(current_);
}

bool Mover::Update(float) { return true; }

void Mover::PreUpdate(float dt) {
    // A Mover that no Animator plays has nobody to pause it: its clock runs.
    if (Animator* owner = GetOwner(); owner && owner->IsPaused()) return;
    // SlowDown(2) sets a rate of -0.5, so a full clock stops after 2 s; reaching either end clears
    // the rate.
    if (clockRate_ != 0.0f) {
        clockScale_ += clockRate_ * dt;
        if (clockScale_ < 0.0f) {
            clockScale_ = 0.0f;
            clockRate_ = 0.0f;
        } else if (clockScale_ > 1.0f) {
            clockScale_ = 1.0f;
            clockRate_ = 0.0f;
        }
    }
    if (TransformNode* node = node_.Get()) node->SetTime(node->GetTime() + dt * clockScale_);
}
