// The rotating icons (chapter 6): five icons turned in eighth turns until each shows its position.
// Its board lives in static storage so that leaving, re-entering and the player file resume it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/AnimCurve.h"
#include "scene/Animation.h"

class PanelControl;
class Saver;
class TransformNode;

// A turn from one angle to another (radians), eased by the curve of the
// animation "_s8": the rotation is start + e x (end - start) with e the curve
// at t, or the start while e is below 0. Without the curve the turn is linear,
// so an icon still ends where its step says.
class pmRotate : public IAnimation {
public:
    pmRotate(float start, float end) : pmRotate(start, end, false) {}
    void Apply(float t, TransformNode* node) override;

protected:
    // anyCurve: "_s8" is taken whatever kind of float curve it is, not only
    // as a rotation.
    pmRotate(float start, float end, bool anyCurve);

private:
    float start_;
    float end_;
    const math::animCurve<float>* easing_ = nullptr;
};

class qhPrisonMine {
public:
    struct Record {
        int32_t number = 0;  // the icon's number
        int32_t step = 0;  // its step in eighth turns (may pass 0 to 7)
    };

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record number, step.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);

    static constexpr size_t kRecordSize = 10;  // two ints

    // The game's action "prisonmine" of the board's controls: a control
    // whose name begins with "item" (the reward) completes the minigame
    // that owns its panel and turns its skip off; others do nothing.
    static void OnItemClick(PanelControl* control);
};
