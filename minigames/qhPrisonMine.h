// The rotating icons (chapter 6): five icons turned in eighth turns until each shows its position.
// Its board lives in static storage so that leaving, re-entering and the player file resume it.
//
// On the panel "PrisonMine": the icons "icon0", "icon1", ... up to the first
// missing number, each hit by its bounds and turned about its position; the
// "cover" over the reward "item". An icon's value is its step (eighth
// turns, any whole number, compared modulo 8); a left click turns it one
// step forward, a right click one back. With every icon at its target the
// icons lock, the cover fades and the item (the tuning fork) can be taken;
// after its flight into the bar the game goes on to "Mine".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/AnimCurve.h"
#include "core/Ref.h"
#include "minigames/qhMinigame.h"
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

class qhPrisonMine : public qhMinigame {
public:
    struct Record {
        int32_t number = 0;  // the icon's number
        int32_t step = 0;  // its step in eighth turns (may pass 0 to 7)
    };

    // The step each icon must show, by icon number.
    static constexpr std::array<int32_t, 5> kTargets = {6, 4, 7, 2, 7};
    static constexpr int32_t kSteps = 8;
    static constexpr float kTurnTime = 0.2f;
    static constexpr float kCoverFade = 0.5f;
    static constexpr float kHudFade = 0.5f;

    qhPrisonMine();
    ~qhPrisonMine() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    // Back to "Mine".
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // The end of the reward's flight (its input block) takes the game to
    // "Mine".
    void OnInputBlocked(bool blocked) override;

    // The target of icon number i; -1 for a number outside the table.
    static int32_t TargetOf(int32_t number);
    // A step brought into 0..7.
    static int32_t Wrapped(int32_t step);
    // A step turned by by (+1 or -1); never past the int's range.
    static int32_t Turned(int32_t step, int32_t by);

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record number, step.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);
    // Each record's icon (matched by number) takes the record's step
    // modulo 8, into 0..7 (what the check compares); a record whose icon
    // the panel lacks, or a second record of one number, is dropped with a
    // log line. The check follows in Enter, so a solved board opens again.
    static void RestoreState(qhPrisonMine* game);

    static constexpr size_t kRecordSize = 10;  // two ints

    // The game's action "prisonmine" of the board's controls: a control
    // whose name begins with "item" (the reward) completes the minigame
    // that owns its panel and turns its skip off; others do nothing.
    static void OnItemClick(PanelControl* control);

    // ---- the board ----
    const std::vector<ref<PanelControl>>& GetIcons() const { return icons_; }
    PanelControl* GetCover() const { return cover_.Get(); }
    PanelControl* GetItem() const { return item_.Get(); }

    // A turn's ends: the icon's step one up (or down), then the check.
    void OnTurnedForward(TransformNode* icon);
    void OnTurnedBack(TransformNode* icon);
    // The cover has faded: the item shows and can be taken.
    void OnCoverGone(TransformNode* cover);

protected:
    // The item taken, or a skip: the fork into the bar, the flag; "Mine"
    // follows when the fork's flight ends.
    void Complete() override;

private:
    // The icons' steps into their records; with every icon right, the icons
    // lock and the cover fades.
    void Check();
    PanelControl* FindIcon(int32_t number) const;
    // A running turn of the icon is played to its end at once.
    void FinishTurn(PanelControl* icon);
    static void ShowStep(TransformNode* icon, int32_t step);

    std::vector<ref<PanelControl>> icons_;
    ref<PanelControl> cover_;
    ref<PanelControl> item_;
    bool opened_ = false;
    bool completed_ = false;
    bool returning_ = false;
};
