// The lock box (chapter 1): switches to set and pieces to put into their
// slots. Its board lives in static storage so that leaving, re-entering and
// the player file resume it.
//
// Two modes, chosen on every entry: while the entrance search is unfinished
// the box bursts (its slots fly off for 3.5 s) and the game goes on to that
// search; afterwards it is the puzzle. On the panel "LockBox": "Background"
// holds the slots "z_*" (each holding its piece "el*" at first) and the
// switches "s*" (their children are the states); "place" holds the start
// places "p*". A node's value carries its number; bit 0x10000 of a switch's
// or slot's value marks it solved and is left out of every comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Random.h"
#include "core/Ref.h"
#include "minigames/qhMinigame.h"
#include "scene/TransformNode.h"

class Model;
class PaneObject;
class PanelControl;
class Saver;

// The burst of the box: each element (a slot, not a child of this node)
// waits its delay, explodes once and then falls.
class ElementsDestroy : public TransformNode {
public:
    struct Element {
        ref<TransformNode> node;
        math::vector2 velocity;
        float delay = 0.0f;
        bool exploded = false;
    };

    ElementsDestroy() = default;
    ~ElementsDestroy() override = default;

    // Delay in [0.5, 1.5) s, speed in [35, 65), angle in [-0.8, 0) radians:
    // three draws of the generator in that order.
    void AddElement(TransformNode* node, math::random& generator);
    // One frame; true while at most 3.5 s have passed.
    virtual bool Update(float dt);

    const std::vector<Element>& GetElements() const { return elements_; }
    float GetTime() const { return time_; }

private:
    float time_ = 0.0f;
    float speedScale_ = 18.0f;
    math::vector2 gravity_{0.0f, 9.8f};
    bool crackPlayed_ = false;
    std::vector<Element> elements_;
};

class qhLockBox : public qhMinigame {
public:
    struct Record {
        std::string name;    // a switch, or a piece
        std::string parent;  // a piece's parent ("z_*" slot, "p*" place, "cr" hand); empty for a switch
        int32_t number = 0;  // a piece's model sort; a switch's state
        bool solved = false;
    };

    static constexpr int32_t kSolvedMark = 0x10000;

    qhLockBox();
    ~qhLockBox() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // The burst still running, or the win's countdown to Complete.
    std::string PendingWork() const override;

    // The action "lockbox" of the panel's controls.
    static void OnControlClick(PanelControl* control);

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, parent, number, solved.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);
    // Lays the minigame's board out from the records: a record with no
    // parent sets one of the box's switches; one with a parent puts one of
    // its pieces into one of its slots, onto one of its start places or into
    // the hand "cr". Any other record is passed over with a line naming it.
    // The records are then what the board holds.
    static void RestoreState(qhLockBox* lockBox);

    static constexpr size_t kRecordSize = 20;  // two strings, an int, a bool

    // ---- the board ----
    bool IsBreakApart() const { return breakApart_; }
    bool IsSolved() const { return solved_; }
    float GetWinCountdown() const { return winCountdown_; }
    Model* GetHand() const { return hand_.Get(); }
    // The carried piece (the hand's first child), or null.
    TransformNode* GetCarried() const;
    const std::vector<ref<TransformNode>>& GetSlots() const { return slots_; }
    const std::vector<ref<TransformNode>>& GetSwitches() const { return switches_; }
    const std::vector<ref<TransformNode>>& GetPlaces() const { return places_; }
    const std::vector<ref<TransformNode>>& GetPieces() const { return pieces_; }
    // The state the switch shows: the value of its first visible state that
    // is not fading out; 0 when none.
    int32_t GetSwitchState(TransformNode* sw) const;

    static bool HasMark(const TransformNode* node);
    static int32_t Unmarked(int32_t value) { return value & ~kSolvedMark; }

protected:
    void Complete() override;

private:
    void OnSwitchClick(TransformNode* sw);
    void OnSlotClick(TransformNode* slot);
    void OnPlaceClick(TransformNode* place);
    void ReturnHeldPiece();
    void RefreshRecords();
    // The records anew from the board: each switch, then each piece.
    void RecordBoard();
    // The HUD's skip buttons out of sight (a box that bursts).
    static void HideSkip();
    // The listed node of that name; null when none.
    static TransformNode* Listed(const std::vector<ref<TransformNode>>& list, const std::string& name);
    void SetSwitchRecord(TransformNode* sw, int32_t state);
    // Hides the correct state, shows one of the others.
    void ShuffleSwitch(TransformNode* sw, math::random& generator);
    void ShowSwitchState(TransformNode* sw, int32_t state);
    // The visible state that is not fading out; null when none.
    TransformNode* ShownState(TransformNode* sw) const;
    void PutDown(TransformNode* piece, TransformNode* target, bool settleAnimation);
    void PickUp(TransformNode* piece);
    static void SetMark(TransformNode* node, bool on);
    std::vector<ref<TransformNode>> FindUnderBackground(const char* pattern) const;
    bool IsListed(const std::vector<ref<TransformNode>>& list, const TransformNode* node) const;

    std::vector<ref<TransformNode>> slots_;
    std::vector<ref<TransformNode>> switches_;
    std::vector<ref<TransformNode>> places_;
    std::vector<ref<TransformNode>> pieces_;
    // States fading out after a switch click: no longer what the switch shows.
    std::vector<ref<TransformNode>> fading_;
    ref<Model> hand_;
    bool solved_ = false;
    float winCountdown_ = 1.0f;
    bool skipDisabled_ = false;
    bool breakApart_ = false;
};
