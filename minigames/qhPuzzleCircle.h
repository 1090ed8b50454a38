// The rotating rings (chapter 5): a picture cut into rings around a fixed
// centre, each ring dealt turned. The player grabs a ring and turns it by
// dragging about the centre; released within 5 degrees of upright it snaps
// into place, brightens and is locked. With every ring locked the knife is
// the reward and the game is back in "Exposition". Its board lives in static
// storage so that leaving, re-entering and the player file resume it.
//
// On the panel "PuzzleCircle": "back" holds the centre "pc_0" (never
// grabbed) and the rings "pc_1", "pc_2", ... up to the first missing number,
// each turning about its own position. A ring's value is its lock: 0 free,
// 1 locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "minigames/qhMinigame.h"
#include "scene/Animation.h"

class Model;
class PanelControl;
class Saver;
class TransformNode;

// A ring's snap: from the start angle to upright while its colour blends
// from grey to white.
class RotAnim : public IAnimation {
public:
    explicit RotAnim(float startAngle) : start_(startAngle) {}
    // Rotation (1 - t) x the start angle; each 8-bit channel of the colour
    // (1 - t) x grey's plus t x white's, each product truncated.
    void Apply(float t, TransformNode* node) override;
    // The colour at t.
    static uint32_t Blend(float t);

private:
    float start_;
};

class qhPuzzleCircle : public qhMinigame {
public:
    struct Record {
        std::string name;  // the ring's name
        float rotation = 0.0f;  // radians
        uint32_t colour = 0;  // ARGB
        int32_t locked = 0;  // 1 once snapped into place
    };

    static constexpr uint32_t kFreeColour = 0xFFA0A0A0u;
    static constexpr uint32_t kSnapColour = 0xFF808080u;
    static constexpr uint32_t kLockedColour = 0xFFFFFFFFu;
    // A release strictly within this of upright (5 degrees) locks the ring.
    static constexpr float kLockAngle = 0.08726647f;
    // A new board deals each ring NextCentered x this: [-1.5097, 1.5097).
    static constexpr float kDealSpread = 3.0194197f;
    static constexpr float kSnapTime = 0.25f;
    static constexpr float kHudFade = 0.5f;
    // After the reward's flight, until the way back.
    static constexpr float kReturnWait = 0.8f;
    // A pointer this close to the ring's position turns nothing.
    static constexpr float kLeastLength = 1e-4f;

    qhPuzzleCircle();
    ~qhPuzzleCircle() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    // Back to "Exposition".
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // A ring snapping into place.
    std::string PendingWork() const override;

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, rotation, colour, locked.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);
    // Each record's ring takes its rotation (brought into [-pi, pi]), colour
    // and lock. A record naming no ring, or with an angle that is no number,
    // is passed over (Enter deals such a ring anew, as one without a record).
    // A lock is taken only with an angle a release would lock (the ring then
    // stands upright); a ring stored locked at any other angle stays free at
    // that angle, in the free colour, with a log line.
    static void RestoreState(qhPuzzleCircle* circle);

    static constexpr size_t kRecordSize = 20;  // a string, a float, an unsigned int, an int

    // An angle brought into [-pi, pi] by whole turns.
    static float Normalised(float radians);

    // ---- the board ----
    const std::vector<ref<Model>>& GetRings() const { return rings_; }
    Model* GetCentre() const { return centre_.Get(); }
    Model* GetGrabbed() const { return grabbed_.Get(); }
    bool IsActive() const { return active_; }

protected:
    // Win or skip: the reward, the clue, the flag, the way back.
    void Complete() override;

private:
    Model* FindRing(const std::string& name) const;
    void Grab(const math::vector2& at);
    void Turn(const math::vector2& at);
    void Release();
    void RefreshRecords();

    std::vector<ref<Model>> rings_;
    ref<Model> centre_;
    ref<Model> grabbed_;
    math::vector2 grabVector_;
    math::vector2 grabNormal_;
    float startRotation_ = 0.0f;
    float grabLength_ = 0.0f;
    bool active_ = true;
};
