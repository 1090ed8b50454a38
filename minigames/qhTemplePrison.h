// The sliding blocks (chapter 6): bars slid in a frame until the key bar gets out. Its board lives
// in static storage so that leaving, re-entering and the player file resume it.
//
// On the panel "TemplePrison": "back/matrix" is the frame, 9 columns by 6
// rows of 61-unit cells; the bars are the models "b*" below it, each at the
// position of its first (left or top) cell. A bar's name gives its kind by
// the second character ('v' vertical, covering cells downwards; 'h'
// horizontal, covering cells to the right; 'm' the key bar, horizontal and
// always 3 long) and its length by the number from the third character. A
// bar slides along its axis while the button is held over it, stops at its
// neighbours and settles on the nearer cell when let go; the key bar slid
// out to the right wins and the game goes on to "Prison".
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

class qhTemplePrison : public qhMinigame {
public:
    struct Record {
        std::string name;  // the bar's name
        float x = 0.0f;  // its local position below the frame
        float y = 0.0f;
    };

    static constexpr int32_t kColumns = 9;
    static constexpr int32_t kRows = 6;
    static constexpr float kCell = 61.0f;
    // The key bar's start when it stands in the last three columns, and where it ends out of the frame.
    static constexpr float kWayOut = 366.0f;
    static constexpr float kOut = 427.0f;
    static constexpr float kHalfCell = 30.5f;
    static constexpr float kSettleSpeed = 1200.0f;
    static constexpr float kWinSpeed = 250.0f;
    static constexpr float kWinDelay = 2.0f;
    static constexpr int32_t kKeyLength = 3;
    // The held bar's axis.
    static constexpr int32_t kUndecided = 0;
    static constexpr int32_t kVertical = 1;
    static constexpr int32_t kHorizontal = 2;

    qhTemplePrison();
    ~qhTemplePrison() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    // Back to "Cell".
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // A bar settling on its cell, or the win's flight and its two seconds before Complete.
    std::string PendingWork() const override;

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, x, y.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);
    // Every record's bar (matched by name) takes the recorded position; a
    // record naming no bar of the board, or whose position is no number or
    // neither where the panel deals the bar nor where a person can slide it
    // to (InFrame), is passed over with a log line, its bar left where the
    // panel deals it. A bar taken by InFrame lies exactly on the cells the
    // test found (the grid and the overlap check hold it there too); two
    // bars over one cell deal the whole board anew. The entry then records
    // the board as it lies.
    static void RestoreState(qhTemplePrison* game);
    // Whether the named bar at that position lies wholly in the frame on
    // whole cells (within 1e-3 of their lines): where a bar comes to rest.
    static bool InFrame(const std::string& name, float x, float y);

    static constexpr size_t kRecordSize = 15;  // a string and two floats

    // The kind of a bar's name (its second character; 0 when shorter).
    static char KindOf(const std::string& name);
    // Its length in cells: 3 for the key bar, else the number from the
    // third character (at least 1).
    static int32_t LengthOf(const std::string& name);

    // ---- the board ----
    const std::vector<ref<Model>>& GetBars() const { return bars_; }
    Model* GetHeld() const { return held_.Get(); }
    int32_t GetAxis() const { return axis_; }
    float GetMinimum() const { return minimum_; }
    float GetMaximum() const { return maximum_; }
    bool IsWon() const { return won_; }
    // The bar covering the cell; null for a free cell or one outside the grid.
    TransformNode* BarAt(int32_t column, int32_t row) const;

    // The held bar's limits along the axis, from the free cells beside it.
    void ComputeLimits(TransformNode* bar);
    // The point's coordinate along the axis brought into the limits.
    math::vector2 ClampToLimits(math::vector2 point) const;
    // The bar moved in the occupancy to start at that column (row) of its
    // present row (column); returns that row (column).
    int32_t PlaceHorizontal(TransformNode* bar, int32_t column);
    int32_t PlaceVertical(TransformNode* bar, int32_t row);
    // Every record takes the position of its bar.
    void RefreshRecords();
    // A released bar on its cell: the sound and the records.
    void OnBarLanded(TransformNode* bar);

protected:
    // Won or skipped: the diary's clue and on to "Prison"; no flag.
    void Complete() override;

private:
    // The bar's first cell from its position: the cell a coordinate within
    // 1e-3 of a cell line stands on, else the one it lies in (truncated).
    static void CellOf(const TransformNode* bar, int32_t& column, int32_t& row);
    // The first cell the occupancy holds for the bar; false when none.
    bool FindInGrid(const TransformNode* bar, int32_t& column, int32_t& row) const;
    bool IsFree(int32_t column, int32_t row) const;
    void Mark(TransformNode* bar, int32_t column, int32_t row, bool vertical);
    void Unmark(const TransformNode* bar);
    void Take(Model* bar, const math::vector2& at);
    void Drag(const math::vector2& at);
    void Release();
    void Win();
    void OnWinDelay(TransformNode* node);

    float minimum_ = 0.0f;
    float maximum_ = 0.0f;
    std::vector<ref<Model>> bars_;
    ref<Model> held_;
    ref<TransformNode> matrix_;
    int32_t axis_ = kUndecided;
    math::vector2 grab_;
    math::vector2 lastMouse_;
    TransformNode* cells_[kColumns][kRows] = {};
    bool won_ = false;
};
