// The lamp wiring (chapter 7): a board of 7 rows by 8 columns of wire tiles,
// each turned in quarter turns. Power enters at the left edge of row 5 and
// must leave at the right edge of row 0; the board is won one second after a
// closed path lights exactly four lamps. The tile rotations live in static
// storage with a valid mark; only the rotations go into the player file, so
// after a restart the first entry deals a fresh board over the loaded one.
//
// On the panel "Lamps": tiles "l_R_cC" (row digit at index 2, column at 5),
// each with its wire "l" whose value is the kind (5 straight, 9 corner) and
// whose own value's low byte is the rotation; a lamp tile holds "lamp_off"
// and "lamp_on"; "empty" is the bare board shown while the lamp and the wire
// are missing (the board cannot be played then).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "minigames/qhMinigame.h"
#include "minigames/qhPrisonMine.h"
#include "scene/TransformNode.h"

class PanelControl;
class Saver;

// A tile's quarter turn: the icons' eased turn, taking "_s8" as any float
// curve.
class lmpRotAnim : public pmRotate {
public:
    lmpRotAnim(float start, float end) : pmRotate(start, end, true) {}
};

class qhLamps : public qhMinigame {
public:
    static constexpr int kRows = 7;
    static constexpr int kColumns = 8;
    static constexpr int kTiles = kRows * kColumns;

    // Openings and directions of travel.
    static constexpr int32_t kLeft = 1;
    static constexpr int32_t kDown = 2;
    static constexpr int32_t kRight = 4;
    static constexpr int32_t kUp = 8;
    // The wire kinds of "l".
    static constexpr int32_t kStraight = 5;
    static constexpr int32_t kCorner = 9;
    // Set on a tile's value while a power update runs.
    static constexpr int32_t kPoweredMark = 0x100;
    static constexpr int kInletRow = 5, kInletColumn = 0;
    static constexpr int kOutletRow = 0, kOutletColumn = kColumns - 1;
    static constexpr int kLampsToWin = 4;
    static constexpr float kTurnTime = 0.35f;
    static constexpr float kWinDelay = 1.0f;
    static constexpr float kLampFade = 0.15f;

    qhLamps();
    ~qhLamps() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    // Back to "Elevator".
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // A quarter turn running, or the win's countdown.
    std::string PendingWork() const override;

    // The openings of a wire kind at a rotation; none for a kind or rotation
    // outside the table.
    static int32_t OpeningsOf(int32_t kind, int32_t rotation);
    // The tile's openings from its "l" kind and the low byte of its value;
    // none for a missing tile or wire.
    static int32_t GetOpenings(const TransformNode* tile);
    // The tile of the cell; null outside the board or where no tile is.
    TransformNode* GetTile(int row, int column) const;

    // Lights the board from the inlet (and from the outlet while the path is
    // open), shows the lamps and starts the win's countdown on a closed path
    // through four lamps. Also the end of every quarter turn.
    void UpdatePower(TransformNode* turned = nullptr);

    // ---- the board, for tools and tests ----
    bool IsActive() const { return active_; }
    bool IsTurning() const { return turning_; }
    // 0 until won; the time left while won; below 0 once completed.
    float GetWinCountdown() const { return winCountdown_; }
    // As the last power update left them.
    bool IsClosed() const { return closed_; }
    int32_t GetLitLamps() const { return lamps_; }
    bool WasPowered(int row, int column) const;

    // The stored rotations in file order: column by column, rows 0 to 6 in each.
    static std::array<int32_t, kTiles>& Rotations();
    static int32_t& Rotation(int row, int column) { return Rotations()[static_cast<size_t>(column * kRows + row)]; }
    // Set by the first entry of a playable board; lives only in memory.
    static bool IsValid();
    static void SetValid(bool valid);

    // The 56 rotations as ints, no count.
    static void SaveState(Saver& stream);
    // Reads the 56 rotations; the valid mark is not touched.
    static void LoadState(Saver& stream);
    // With no minigame: clears the valid mark and zeroes the rotations (a new
    // game, or before loading), so a new player's file does not carry the
    // previous one's board.
    static void RestoreState(std::nullptr_t);

protected:
    // On a playable board: the flag and the way to "Elevator". On the empty
    // board nothing: the back control stays the way out.
    void Complete() override;

private:
    void FillTiles();
    void DealOrRestore();
    void ShowEmptyBoard();
    void Turn(TransformNode* tile);
    void Propagate(int row, int column, int32_t direction);
    void ShowLamp(TransformNode* tile);
    // Every tile's rotation into the stored grid.
    void CaptureState();

    std::array<ref<TransformNode>, kTiles> tiles_;
    std::array<bool, kTiles> powered_{};
    bool turning_ = false;
    bool active_ = true;
    float winCountdown_ = 0.0f;
    bool closed_ = false;
    int32_t lamps_ = 0;
    int32_t steps_ = 0;
};
