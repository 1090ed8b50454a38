/*
 * Deals the tiles at random, lets the pointer carry one at a time, and traces a green and a red
 * line through those on the board until both leave through the bottom row. Enter builds one Entry
 * per tile, and the tile's loaded position doubles as a board cell, so entries_ is at once the
 * list of tiles and the list of cells. Update turns presses into PickUp and Drop; a drop on a cell
 * starts a flight, and its landing runs SetTileCell and then UpdateLights. TestWin reads the lit
 * bits this leaves behind. held_ is an index into entries_, so the vector must keep its order once
 * Enter has filled it.
 */
#include "minigames/qhRGPuzzle.h"

#include <cstring>
#include <utility>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "game/GameFlags.h"
#include "game/PlayAnimationThen.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

// Both offsets assume a one-digit row: in "rgpz_1_2" the row 1 stands at index 5 and the column 2
// at index 7. A two-digit row would shift the column.
constexpr size_t kRowIndex = 5;
constexpr size_t kColumnIndex = 7;
// The sort step between tiles: a tile's overlays and shadows sit within it.
constexpr int32_t kTileSortStep = 4;
// Homes and rests closer than this are the same cell.
constexpr float kSameCell = 0.0001f;
// The conduits' bits: green up, right, down, left; red is the same << 4.
constexpr int32_t kUp = 0x1;
constexpr int32_t kRight = 0x2;
constexpr int32_t kDown = 0x4;
constexpr int32_t kLeft = 0x8;
constexpr int32_t kRedShift = 4;

// A null node gives null, so callers can pass a tile reference's Get() without a check of their
// own.
TransformNode* Child(TransformNode* node, const char* name) {
    return node ? node->FindByPath<TransformNode>(name) : nullptr;
}

qhLevel* MakeRGPuzzle() { return new qhRGPuzzle(); }
MinigameClassRegistration s_qhRGPuzzle("qhRGPuzzle", &MakeRGPuzzle);

}  // namespace

int32_t qhRGPuzzle::NumberAt(const std::string& name, size_t index) {
    if (index >= name.size()) return -1;
    return StrToInt(name.c_str() + index);
}

qhRGPuzzle::qhRGPuzzle() {
    SeedLayout(random_);
}

qhRGPuzzle::~qhRGPuzzle() = default;

void qhRGPuzzle::Enter(std::string name, int32_t chapter, std::string) {
    SetSceneName(std::move(name));
    SetChapter(chapter);
    // Without its panel the puzzle is released here.
    PaneObject* panel = OpenMainPanel("RGPuzzle");
    if (!panel) return;
    BindHudZones(panel);
    // Showing the instructions can end this level, so the reference is asked before any member is
    // touched again.
    ref<qhLevel> self(this);
    ShowInstructionsOnce("mg_rg");
    if (!self.IsValid()) return;

    Model* cursor = Model::Create(panel);
    cursor->SetName("cursor");
    cursor_ = cursor;
    back_ = panel->FindByPath<TransformNode>("back");
    if (!back_.IsValid()) LogPrintf("node not found:%s", "back");
    if (Model* area = panel->FindByPath<Model>("back/rectm")) boardArea_ = area->GetWorldBounds();
    else LogPrintf("node not found:%s", "back/rectm");

    // The start places are shuffled in place: each one from the second on swaps with a random one
    // at or before it. Tile i then takes place i, which makes the deal random.
    std::vector<TransformNode*> places = panel->FindChildren<TransformNode>("pos*", true);
    for (size_t i = 1; i < places.size(); ++i)
        std::swap(places[i], places[random_.Below(static_cast<uint32_t>(i + 1))]);

    std::vector<TransformNode*> tiles = panel->FindChildren<TransformNode>("rgpz*", true);
    if (places.empty() && !tiles.empty()) LogPrintf("RGPuzzle: no start places, the tiles stay where loaded");
    else if (places.size() < tiles.size())
        LogPrintf("RGPuzzle: %zu start places for %zu tiles, some share one", places.size(), tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        TransformNode* tile = tiles[i];
        Entry entry;
        entry.tile = tile;
        // The home has to be read before the tile is moved to its start place below; afterwards
        // the board cell it stands for would be lost.
        entry.home = tile->GetPosition();
        const std::string tileName = tile->GetName();
        // cellRow and cellColumn name the cell at this entry's home and stay fixed. row and column
        // say where the tile itself lies, change on landing, and count only while onBoard is set.
        entry.cellRow = entry.row = NumberAt(tileName, kRowIndex);
        entry.cellColumn = entry.column = NumberAt(tileName, kColumnIndex);
        if (entry.cellRow < 0 || entry.cellColumn < 0)
            LogPrintf("RGPuzzle: no cell in the tile name %s", tileName.c_str());
        // Sorts run 1, 5, 9 and so on, one step apart. PickUp relies on them being distinct.
        entry.sort = 1 + kTileSortStep * static_cast<int32_t>(i);
        tile->SetSort(entry.sort, true, true);
        if (!places.empty()) {
            const float dx = kJitter * random_.NextCentered();
            const float dy = kJitter * random_.NextCentered();
            tile->SetWorldPosition(places[i % places.size()]->GetWorldPosition() + math::vector2(dx, dy));
        }
        // Read back after the move, because rest is in the parent's coordinates while the start
        // place was given in world ones.
        entry.rest = tile->GetPosition();
        entries_.push_back(std::move(entry));
    }
    SelectSkipTimerFlag("_rg");
}

bool qhRGPuzzle::Update(float dt) {
    if (!qhMinigame::Update(dt)) return false;
    // A won board takes no more input while the closing delay runs.
    if (won_) return true;
    Model* cursor = cursor_.Get();
    if (!cursor) return true;
    Mouse* mouse = Mouse::Instance();
    const math::vector2 at = mouse->GetPosition();
    cursor->SetWorldPosition(at);
    if (mouse->IsButtonPressed(0)) {
        if (GetHeld()) Drop();
        else {
            PickUp(at);
            return true;
        }
    }
    // Runs on each frame that doesn't pick up a tile, since the lights change when a flight lands
    // and not at the press that started it.
    TestWin();
    return true;
}

void qhRGPuzzle::PickUp(const math::vector2& at) {
    int32_t best = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        TransformNode* tile = entries_[i].tile.Get();
        auto* model = dynamic_cast<Model*>(tile);
        if (!model) continue;
        model->GetWorldMatrix();
        if (!model->HitTest(at)) continue;
        // Where tiles overlap, the one with the highest sort, drawn on top, is taken.
        if (best < 0 || entries_[i].sort > entries_[static_cast<size_t>(best)].sort) best = static_cast<int32_t>(i);
    }
    if (best < 0) return;
    Entry& entry = entries_[static_cast<size_t>(best)];
    TransformNode* tile = entry.tile.Get();
    PlaySoundEffect("ch3_rg_take", -1.0f);
    // onBoard is cleared before the lights are traced, so the line already breaks at the gap the
    // tile leaves.
    if (entry.onBoard) {
        LiftShadow(tile);
        entry.onBoard = false;
        UpdateLights();
    }
    tile->SetParent(cursor_.Get(), true);
    // The target is the origin of the cursor, now the tile's parent, so the tile closes in on the
    // pointer while following it.
    Fly(tile, math::vector2(0.0f, 0.0f), kCarrySpeed, false, nullptr);
    // The lifted tile goes on top and those that were above it move down one step, which keeps
    // sorts distinct and bounded. With three tiles at 1, 5 and 9, taking the one at 5 gives it 13,
    // the 9 becomes 5 and the 1 stays.
    const int32_t old = entry.sort;
    entry.sort = kTileSortStep * static_cast<int32_t>(entries_.size()) + 1;
    tile->SetSort(entry.sort, true, true);
    for (Entry& other : entries_) {
        if (&other == &entry || other.sort <= old) continue;
        other.sort -= kTileSortStep;
        if (TransformNode* t = other.tile.Get()) t->SetSort(other.sort, true, true);
    }
    held_ = best;
}

void qhRGPuzzle::Drop() {
    Entry& entry = entries_[static_cast<size_t>(held_)];
    // Cleared first, so the hand is empty on all the paths below, also when the tile no longer
    // exists.
    held_ = -1;
    TransformNode* tile = entry.tile.Get();
    if (!tile) return;
    // The tile's own position decides, not the pointer's: a tile still flying towards the cursor
    // is dropped where it has got to.
    const math::vector2 at = tile->GetWorldPosition();
    for (const Entry& cell : entries_) {
        if ((at - cell.home).Length() >= kCellReach) continue;
        bool taken = false;
        for (const Entry& other : entries_)
            taken = taken || (other.onBoard && (other.rest - cell.home).Length() < kCellReach);
        // A drop near a taken cell looks no further.
        if (taken) break;
        PlaySoundEffect("ch3_rg_put", -1.0f);
        tile->SetParent(TileParent(), true);
        // Set at the start of the flight, not at its end, so that together with rest it reserves
        // the cell against another tile dropped meanwhile. The carried tile has onBoard false, so
        // its own former cell counts as free.
        entry.onBoard = true;
        entry.rest = cell.home;
        Fly(tile, cell.home, kPlaceSpeed, true, nullptr);
        return;
    }
    tile->SetParent(TileParent(), true);
    if (!boardArea_.Contains(at)) {
        // Beside the board the tile stays where it was let go.
        AnimationManager::Instance()->RemoveAnimator(tile);
        // This becomes the spot a later failed drop returns to.
        entry.rest = tile->GetPosition();
        PlaySoundEffect("ch3_rg_put", -1.0f);
        return;
    }
    // A failed drop leaves rest untouched, so it still tells where the tile came from. Near a home
    // it goes back onto that cell and must be marked and landed again, as PickUp took it off;
    // otherwise it returns to its loose spot with the wrong sound and no landing.
    bool fromCell = false;
    for (const Entry& cell : entries_) fromCell = fromCell || (entry.rest - cell.home).Length() < kCellReach;
    if (fromCell) {
        entry.onBoard = true;
        Fly(tile, entry.rest, kReturnSpeed, true, nullptr);
        PlaySoundEffect("ch3_rg_put", -1.0f);
    } else {
        Fly(tile, entry.rest, kReturnSpeed, false, "gpz_move_back");
        PlaySoundEffect("ch3_rg_wrong", -1.0f);
    }
}

void qhRGPuzzle::Fly(TransformNode* tile, const math::vector2& target, float speed, bool land, const char* animation) {
    AnimationManager::Instance()->RemoveAnimator(tile);
    Animator* flight = tile->MoveAtSpeed(target, speed);
    // With no flight to wait for, the tile is set down and landed at once, so cell and lights are
    // brought up to date either way.
    if (!flight) {
        tile->SetPosition(target);
        if (land) OnTileLanded(tile);
        return;
    }
    if (animation) flight->AddAnimationByName(animation);
    if (land) SetAnimatorThen(flight, &qhRGPuzzle::OnTileLanded, this);
}

void qhRGPuzzle::TestWin() {
    const Entry* green = TileAt(0, 3);
    const Entry* red = TileAt(1, 3);
    if (!green || !red) return;
    // Being lit is not enough: the tile must also have a conduit of that colour leading out of its
    // lower edge. For red that bit is 0x4 << 4 = 0x40.
    const bool greenIn = (green->tile->GetValue() & kDown) != 0 && (green->lit & kGreenLit) != 0;
    const bool redIn = (red->tile->GetValue() & (kDown << kRedShift)) != 0 && (red->lit & kRedLit) != 0;
    if (!greenIn || !redIn) return;
    won_ = true;
    // The back control would leave the solved board in the second before Complete.
    DisableBackZone();
    Model* fade = Model::Create(GetMainPane());
    if (!PlayAnimationByNameThen(fade, "fadein", kWinDelay, &qhRGPuzzle::OnWinFaded, this)) CompleteOnce();
    DisableSkip();
    PlaySoundEffect("cmn_mg_win", -1.0f);
}

void qhRGPuzzle::OnWinFaded(TransformNode*) { CompleteOnce(); }

void qhRGPuzzle::SetTileCell(TransformNode* tile) {
    Entry* entry = Find(tile);
    if (!entry) return;
    const math::vector2 at = tile->GetPosition();
    // Placing and returning flights end on a stored home, so the tiny tolerance is enough to find
    // the cell. The matching entry lends its fixed cell, whichever tile it belongs to.
    for (const Entry& cell : entries_) {
        if ((cell.home - at).Length() >= kSameCell) continue;
        entry->row = cell.cellRow;
        entry->column = cell.cellColumn;
        return;
    }
}

void qhRGPuzzle::UpdateLights() {
    Entry* greenSource = nullptr;
    Entry* redSource = nullptr;
    for (Entry& entry : entries_) {
        entry.lit = 0;
        for (const char* overlay : {"green", "red"})
            if (TransformNode* node = Child(entry.tile.Get(), overlay)) node->SetVisible(false);
        if (!entry.onBoard || !entry.tile.IsValid()) continue;
        // A line starts only if the tile in its entry cell has a conduit of that colour at the
        // top.
        if (entry.row == 0 && entry.column == 0 && (entry.tile->GetValue() & kUp)) greenSource = &entry;
        if (entry.row == 0 && entry.column == 2 && (entry.tile->GetValue() & (kUp << kRedShift))) redSource = &entry;
    }
    // Lighting waits until the loop has cleared all entries, because Light stops at a tile already
    // lit and a later clearing would wipe out fresh light.
    if (redSource) Light(redSource, kUp, kRedShift, kRedLit, "red");
    if (greenSource) Light(greenSource, kUp, 0, kGreenLit, "green");
}

// Follows one colour from tile to tile, with entering as the side the line comes in by. A red
// value 0x50 shifted by 4 gives 0x5, up and down: entered from above at column 2, row 0, it lights
// and passes on to row 1, again entering by kUp. The left neighbour is handled by the loop instead
// of a call.
void qhRGPuzzle::Light(Entry* entry, int32_t entering, int32_t shift, int32_t litBit, const char* overlay) {
    while (entry) {
        const int32_t value = entry->tile.IsValid() ? entry->tile->GetValue() >> shift : 0;
        // The lit bit ends the walk where conduits form a ring or lead back to the tile just left;
        // the other test ends it where the neighbour has no conduit facing this one.
        if ((entry->lit & litBit) || !(value & entering)) return;
        entry->lit |= litBit;
        if (TransformNode* node = Child(entry->tile.Get(), overlay)) node->SetVisible(true);
        const int32_t row = entry->row;
        const int32_t column = entry->column;
        if (value & kUp) Light(TileAt(column, row - 1), kDown, shift, litBit, overlay);
        if (value & kRight) Light(TileAt(column + 1, row), kLeft, shift, litBit, overlay);
        if (value & kDown) Light(TileAt(column, row + 1), kUp, shift, litBit, overlay);
        if (!(value & kLeft)) return;
        entry = TileAt(column - 1, row);
        entering = kRight;
    }
}

void qhRGPuzzle::LiftShadow(TransformNode* tile) {
    if (TransformNode* out = Child(tile, "sh_out")) out->PlayAnimation("fadein", kShadowFade);
    if (TransformNode* in = Child(tile, "sh_in")) in->PlayAnimation("fadeout", kShadowFade);
}

void qhRGPuzzle::OnTileLanded(TransformNode* tile) {
    // The cell must be set before the lights are traced, since TileAt finds tiles by row and
    // column.
    SetTileCell(tile);
    UpdateLights();
    TransformNode* out = Child(tile, "sh_out");
    // The shadows change one after the other here: OnShadowOut brings in "sh_in" once "sh_out" has
    // faded. Without that first fade "sh_in" comes in directly.
    if (!out || !PlayAnimationByNameThen(out, "fadeout", kShadowFade, &qhRGPuzzle::OnShadowOut, this))
        if (TransformNode* in = Child(tile, "sh_in")) in->PlayAnimation("fadein", kShadowFade);
}

void qhRGPuzzle::OnShadowOut(TransformNode* shadow) {
    TransformNode* tile = shadow ? shadow->GetParent() : nullptr;
    if (TransformNode* in = Child(tile, "sh_in")) in->PlayAnimation("fadein", kShadowFade);
}

void qhRGPuzzle::Complete() {
    DisableBackZone();
    // Set before the scene starts, so "Lift" already finds it.
    SetGlobalFlag("LiftPuzzleComplete", 1);
    qhGameManager::Instance()->StartAdventure("Lift", GetChapter(), true);
}

void qhRGPuzzle::OnBack(PanelControl*) {
    MarkLeft();
    qhGameManager::Instance()->StartAdventure("Lift", GetChapter(), true);
}

void qhRGPuzzle::ShowInstructions() { ShowTextId("$ID_MG_RGPUZZLE"); }

std::string qhRGPuzzle::PendingWork() const {
    if (won_ && !IsFinished()) return "the win's second";
    for (const Entry& entry : entries_)
        if (entry.tile.IsValid() && AnimationManager::Instance()->FindAnimator(entry.tile.Get()))
            return "a tile in flight";
    return qhMinigame::PendingWork();
}

// ---- lookups ----

qhRGPuzzle::Entry* qhRGPuzzle::Find(const TransformNode* tile) {
    for (Entry& entry : entries_)
        if (entry.tile.Get() == tile) return &entry;
    return nullptr;
}

const qhRGPuzzle::Entry* qhRGPuzzle::FindEntry(const TransformNode* tile) const {
    return const_cast<qhRGPuzzle*>(this)->Find(tile);
}

// The column comes first here, while tile names carry the row first. Carried and loose tiles keep
// their last row and column, so the onBoard test is what keeps them out.
qhRGPuzzle::Entry* qhRGPuzzle::TileAt(int32_t column, int32_t row) {
    for (Entry& entry : entries_)
        if (entry.onBoard && entry.column == column && entry.row == row) return &entry;
    return nullptr;
}

const qhRGPuzzle::Entry* qhRGPuzzle::FindTileAt(int32_t column, int32_t row) const {
    return const_cast<qhRGPuzzle*>(this)->TileAt(column, row);
}

TransformNode* qhRGPuzzle::TileParent() const {
    // Without "back" (logged on entry) the tiles rest on the panel itself.
    if (TransformNode* back = back_.Get()) return back;
    return GetMainPane();
}

TransformNode* qhRGPuzzle::GetHeld() const {
    // Null as well when the held tile no longer exists, in which case the next press picks up
    // instead of dropping.
    return held_ >= 0 ? entries_[static_cast<size_t>(held_)].tile.Get() : nullptr;
}
