// The material sorting (chapter 5): a pile of wooden, metal and plastic
// objects covers the pliers. The player drags the objects off the pile onto
// free space; one dropped so that it touches the forbidden area, or with
// nothing of it on the panel's picture (boards::LiesOnBoard, which the
// restore asks as well), flies back to where it was taken. A press on the pliers while at most one object
// still lies on them takes them: "ch5pilers" joins the bar and the player is
// back in "ExpositionLeft". Its board lives in static storage so that
// leaving, re-entering and the player file resume it.
//
// On the panel "MuseumEntrance": "back", whose hit polygons are the
// forbidden area, holds the pliers "item" and the objects "me*" as its
// direct children (positions are local to it: a drop re-parents under it).
// An object's value is its material (0 plastic, 1 metal, 2 wood). Presses
// and overlaps go by the hit polygons of back, pliers and objects. The
// dragged object is the hand's child and draws above the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "minigames/qhMinigame.h"

class Model;
class PanelControl;
class Saver;
class TransformNode;

class qhMuseumEntrance : public qhMinigame {
public:
    struct Record {
        std::string name;  // the piece's name (the pliers included)
        int32_t sort = 0;  // its model's sort
        float x = 0.0f;  // its local position
        float y = 0.0f;
    };

    static constexpr int32_t kDraggedSort = 44;
    // What the pieces above a taken one's old place sink by.
    static constexpr int32_t kSortStep = 2;
    static constexpr float kReturnSpeed = 1800.0f;
    static constexpr float kItemFade = 0.8f;
    static constexpr float kHudFade = 0.5f;
    // From the reward's arrival to the way back.
    static constexpr float kReturnWait = 0.25f;
    // A press on the pliers takes them while at most this many pieces lie on them.
    static constexpr int32_t kMostOnItem = 1;
    // A stored sort farther from 0 is damaged: the board's sorts stay near
    // the data's, and a pick lowers some by kSortStep.
    static constexpr int32_t kSortReach = 1 << 20;

    qhMuseumEntrance();
    ~qhMuseumEntrance() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    // Back to "ExpositionLeft".
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // A piece flying back, or the win from Complete to the way back.
    std::string PendingWork() const override;

    // Every record takes its piece's sort and position; a piece in the hand
    // or flying back keeps the position it was taken from, so that leaving
    // or saving then puts it back there.
    void RefreshRecords();
    // Whether any hit polygon of a meets one of b's; never a node with itself.
    static bool Overlaps(Model* a, Model* b);

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, sort, x, y.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);
    // Each record's piece takes its position and sort. A record naming no
    // piece is passed over; a piece whose stored place is no number or lies
    // off the board (boards::LiesOnBoard), or whose sort is past kSortReach,
    // stays where the panel puts it. Either is named in the log. The records
    // are then what the board holds.
    static void RestoreState(qhMuseumEntrance* sorting);

    static constexpr size_t kRecordSize = 20;  // a string, an int, two floats

    // ---- the board ----
    // The objects in the board's order, then the pliers.
    const std::vector<ref<Model>>& GetPieces() const { return pieces_; }
    Model* GetItem() const { return item_.Get(); }
    Model* GetBack() const { return back_.Get(); }
    Model* GetHand() const { return hand_.Get(); }
    // The piece in the hand, or null.
    Model* GetDragged() const;
    const math::vector2& GetPickPosition() const { return pickPosition_; }
    bool IsDone() const { return done_; }
    // The objects that overlap the pliers.
    int32_t CountOnItem() const;
    bool IsFlyingBack(const TransformNode* piece) const;

protected:
    // Win or skip: the pliers fade, the bar comes back with them, and the way back.
    void Complete() override;

private:
    struct Flight {
        ref<Model> piece;
        math::vector2 home;  // its pick position
    };

    // The topmost piece under the point (the first of equal sorts), or null.
    Model* PieceAt(const math::vector2& at) const;
    Model* FindPiece(const std::string& name) const;
    // The records anew from the board: one per piece, in the board's order.
    void RecordBoard();
    void Pick(Model* piece);
    void TakePliers();
    void Drop(Model* piece);
    void OnPieceReturned(TransformNode* piece);

    std::vector<ref<Model>> pieces_;
    ref<Model> item_;
    ref<Model> back_;
    ref<Model> hand_;
    math::vector2 pickPosition_;
    std::vector<Flight> flights_;
    bool done_ = false;
    // The win under way: from Complete to OnBack.
    bool closing_ = false;
};
