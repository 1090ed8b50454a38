// The lift puzzle (chapter 3): square tiles printed with green and red
// conduits lie beside the board; a press picks one up, the next press drops
// it. A green line from the top left cell down to the bottom left one and a
// red line from the top cell of the third column down to the bottom cell of
// the second column win; tiles a line reaches light up in its colour. No
// board is stored: every entry deals the tiles anew.
//
// On the panel "RGPuzzle": "back" (at world (0, 0): homes are compared with
// world positions) holds the tiles "rgpz_<row>_<column>", the start places
// "pos*" and the board area "rectm". A tile's position as loaded is its home
// cell; its value holds its conduits (green 0x1 up, 0x2 right, 0x4 down,
// 0x8 left; red the same shifted by four bits). Its children "green" and
// "red" show while it is lit, "sh_out" and "sh_in" are its shadow lifted and
// lying.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Random.h"
#include "core/Ref.h"
#include "minigames/qhMinigame.h"

class Model;
class PanelControl;
class TransformNode;

class qhRGPuzzle : public qhMinigame {
public:
    struct Entry {
        ref<TransformNode> tile;
        int32_t sort = 0;
        math::vector2 home;
        math::vector2 rest;
        int32_t cellRow = -1;
        int32_t cellColumn = -1;
        int32_t row = -1;
        int32_t column = -1;
        bool onBoard = false;
        int32_t lit = 0;
    };

    static constexpr int32_t kGreenLit = 0x1;
    static constexpr int32_t kRedLit = 0x2;
    // Closer than this to a home is on that cell.
    static constexpr float kCellReach = 35.0f;
    static constexpr float kCarrySpeed = 450.0f;
    static constexpr float kPlaceSpeed = 220.0f;
    static constexpr float kReturnSpeed = 2200.0f;
    static constexpr float kShadowFade = 0.15f;
    static constexpr float kWinDelay = 1.0f;
    static constexpr float kJitter = 10.0f;

    qhRGPuzzle();
    ~qhRGPuzzle() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    // Back to "Lift" without the flag.
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // A tile in flight, or the win's second before Complete.
    std::string PendingWork() const override;

    // The number written in the name from index on (digits up to the first
    // non-digit); -1 when the name is too short or no digit stands there.
    static int32_t NumberAt(const std::string& name, size_t index);

    // ---- the board ----
    const std::vector<Entry>& GetEntries() const { return entries_; }
    // The entry of that tile, or null.
    const Entry* FindEntry(const TransformNode* tile) const;
    // The first on-board entry at that cell, or null.
    const Entry* FindTileAt(int32_t column, int32_t row) const;
    // The carried tile, or null.
    TransformNode* GetHeld() const;
    Model* GetCursor() const { return cursor_.Get(); }
    const math::rect& GetBoardArea() const { return boardArea_; }
    bool IsWon() const { return won_; }

protected:
    void Complete() override;

private:
    Entry* Find(const TransformNode* tile);
    // Where a dropped tile rests: "back".
    TransformNode* TileParent() const;
    Entry* TileAt(int32_t column, int32_t row);
    void PickUp(const math::vector2& at);
    void Drop();
    void TestWin();
    void SetTileCell(TransformNode* tile);
    void UpdateLights();
    void Light(Entry* entry, int32_t entering, int32_t shift, int32_t litBit, const char* overlay);
    static void LiftShadow(TransformNode* tile);
    void OnTileLanded(TransformNode* tile);
    void OnShadowOut(TransformNode* shadow);
    void OnWinFaded(TransformNode* node);
    // Flies the tile (under its present parent) to target; landing calls OnTileLanded when asked.
    void Fly(TransformNode* tile, const math::vector2& target, float speed, bool land, const char* animation);

    std::vector<Entry> entries_;
    ref<Model> cursor_;
    ref<TransformNode> back_;
    int32_t held_ = -1;
    math::rect boardArea_;
    math::random random_;
    bool won_ = false;
};
