// A stored board restored into its live minigame on the demo data, then
// played. The input is one board's block as the player file holds it (its
// SaveState bytes), the moves after it, and a mode byte last:
//   mode % 12   0-8 the nine stored boards in player-file order, each
//               minigame started on its demo panel as the game starts it;
//               9 chapter 1's safe and 10 chapter 4's, whose block is the
//               two dials' stored angles (two ints, "m_angle_0" and
//               "m_angle_1"), 11 chapter 2's axe in "Corridor2", whose
//               block is its stored pull count (an int, "m_topor_counter"),
//               the scene entered as the game enters it
//   mode & 0x80 the lock box bursts (its entrance search unfinished)
// The bytes the block leaves are the moves, nine bytes each, at most
// kMaxMoves: op, then two points P and Q of two little-endian int16 each
// (x, y; game units):
//   op & 3     0 a press at P, 1 a drag from P to Q, 2 and 3 the same with
//              the right button
//   op & 4     P is the middle of node P.x (the models below the board's
//              panel, in its order, modulo their count), moved by P.y / 256
//              on both axes; op & 8 the same for Q
//   op & 0x10  P's coordinates times 65,536 (far off the screen)
//   op & 0x20  P's x no number
//   op >> 6    more frames of 50 ms after the move
// Without a whole move, a press at the middle of each of the first nodes.
// Points reach the window as the walk sends them (WinMouse::ToWindow).
// After the moves the board is saved: its block reads back to itself, with
// no name twice (what is written back is what the board holds), and the
// minigame is left. The axe's pull count after the moves is the stored one
// (no pull) or a count its pulls reach (0 to 3). The demo data is the build's generated tree
// (QH_FUZZ_DEMO_DATA); what a board needs of it is read on every input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "core/Document.h"
#include "core/Functors.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Timer.h"
#include "game/GameCallbacks.h"
#include "game/GameFlags.h"
#include "game/StoredBoards.h"
#include "game/qhApplication.h"
#include "game/qhCommon.h"
#include "game/qhGameManager.h"
#include "game/qhLevel.h"
#include "game/qhUnique.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Fs.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "player/Profile.h"
#include "player/Saver.h"
#include "scene/Model.h"
#include "tests/fuzz/HarnessGfx.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

#ifndef QH_FUZZ_DEMO_DATA
#error "QH_FUZZ_DEMO_DATA names the build's demo data tree"
#endif

namespace {

constexpr size_t kMaxMoves = 16;
constexpr float kFrame = 0.05f;

struct Target {
    const char* name;   // the minigame's factory name, or the scene
    const char* panel;  // its panel
    int32_t chapter;
    bool scene;  // a scene, not a minigame
};
// The nine stored boards in player-file order, then the two safes and the axe.
const Target kTargets[] = {
    {"LockBox", "LockBox", 1, false},
    {"PaperCracked", "PaperCracked", 1, false},
    {"PrisonMine", "PrisonMine", 6, false},
    {"PuzzleCircle", "PuzzleCircle", 5, false},
    {"MuseumCorridor", "MuseumCorridor", 5, false},
    {"MuseumEntrance", "MuseumEntrance", 5, false},
    {"TemplePrison", "TemplePrison", 6, false},
    {"Lamps", "Lamps", 7, false},
    {"GerbMG", "ch8_GerbMG", 8, false},
    {"SeifFront", "ch1_SeifFront", 1, true},
    {"Seif", "ch4_Seif", 4, true},
    {"Corridor2", "ch2_Corridor2", 2, true},
};
constexpr size_t kAxe = 11;
constexpr size_t kTargetCount = sizeof kTargets / sizeof kTargets[0];

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "boards_live: %s\n", what);
    std::abort();
}

void ClearBoards() {
    size_t count = 0;
    const StoredBoard* boards = GetStoredBoards(count);
    for (size_t i = 0; i < count; ++i) boards[i].clear();
}

// The window layer, the clock, the working folder and what the player
// files keep outside the store go with the input.
struct World {
    World() {
        fuzz::Folder();  // its first call installs a backend of its own
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        clock = std::make_unique<platform::ScopedFakeClock>();
        (*clock)->SetSleepMovesTime(false);
        Profile::ResetStoredValues();
        ClearBoards();
    }
    ~World() {
        ClearBoards();
        Profile::ResetStoredValues();
        ResetGlobalPause();
        clock.reset();
        platform::SetWorkingDir(fuzz::Folder());
        platform::win::ResetForTests();
    }
    std::unique_ptr<platform::ScopedFakeClock> clock;
};

// What the board's minigame (or the safe) needs of the demo data: the
// common and the chapter's models, animations, particles and panels, the
// minigame HUD and the scenes' bar.
bool LoadData(int32_t chapter) {
    const std::string ch = "data/scenes/ch" + std::to_string(chapter);
    for (const std::string& file :
         {std::string("data/models/ui.xml"), std::string("data/models/game.xml"), std::string("data/scenes/items.xml"),
          ch + "/models.xml", std::string("data/anim/anims.xml"), std::string("data/scenes/anims.xml"),
          std::string("data/fx/particles.xml"), std::string("data/scenes/particles.xml"),
          std::string("data/panels/game.xml"), ch + "/panels.xml", std::string("data/scenes/ui.xml")})
        if (!WalkDocument(file.c_str())) {
            std::fprintf(stderr, "boards_live: cannot read %s\n", file.c_str());
            return false;
        }
    return true;
}

// The models a move aims at: every one below the panel, in its order.
std::vector<ref<Model>> Nodes(const char* panel) {
    std::vector<ref<Model>> out;
    if (PaneObject* pane = PanelManager::Instance()->FindPanel(panel))
        for (Model* m : pane->FindChildren<Model>("*", true)) out.emplace_back(m);
    return out;
}

math::vector2 MiddleOf(const std::vector<ref<Model>>& nodes, size_t k) {
    Model* m = nodes.empty() ? nullptr : nodes[k % nodes.size()].Get();
    if (!m) return math::vector2(400.0f, 300.0f);
    const math::rect& b = m->GetWorldBounds();
    if (!(b.max.x >= b.min.x) || !(b.max.y >= b.min.y)) return m->GetWorldPosition();
    return math::vector2((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f);
}

int16_t Int16(const uint8_t* at) { return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8)); }

// A move's point: raw, or a node's middle moved a little.
math::vector2 PointOf(const std::vector<ref<Model>>& nodes, const uint8_t* at, bool node) {
    const int16_t x = Int16(at);
    const int16_t y = Int16(at + 2);
    if (!node) return math::vector2(static_cast<float>(x), static_cast<float>(y));
    const math::vector2 m = MiddleOf(nodes, static_cast<uint16_t>(x));
    const float by = static_cast<float>(y) / 256.0f;
    return math::vector2(m.x + by, m.y + by);
}

class Player {
public:
    static constexpr size_t kMoveSize = 9;

    explicit Player(qhApplication* app) : app_(app) {}

    void Frame() {
        Timer* timer = Timer::Instance();
        timer->SetRealDelta(kFrame);
        timer->SetDelta(kFrame);
        app_->Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The pointer to a game point, through the window as a player's would come.
    static void Move(const math::vector2& at) {
        WinMouse* mouse = GetWinMouse();
        const platform::win::Point w = mouse->ToWindow(at);
        const auto param = static_cast<platform::win::LParam>((static_cast<uint32_t>(w.y) << 16) |
                                                              (static_cast<uint32_t>(w.x) & 0xFFFFu));
        mouse->HandleMessage(nullptr, platform::win::WM_MOUSEMOVE, 0, param);
    }
    static void Button(bool right, bool down) {
        using namespace platform::win;
        const uint32_t message = right ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP) : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
        GetWinMouse()->HandleMessage(nullptr, message, 0, 0);
    }
    void Press(const math::vector2& at, bool right) {
        Move(at);
        Frame();
        Button(right, true);
        Frame();
        Button(right, false);
        Frame();
    }
    void Drag(const math::vector2& from, const math::vector2& to, bool right) {
        Move(from);
        Frame();
        Button(right, true);
        Frame();
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4.0f;
            Move(math::vector2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            Frame();
        }
        Button(right, false);
        Frame();
    }
    // The moves of the bytes the block left, or a press on each of the first nodes.
    void Play(const std::vector<uint8_t>& moves, const char* panel) {
        const std::vector<ref<Model>> nodes = Nodes(panel);
        if (moves.size() < kMoveSize) {
            for (size_t k = 0; k < 6; ++k) Press(MiddleOf(nodes, k), false);
            return;
        }
        for (size_t i = 0; i + kMoveSize <= moves.size() && i / kMoveSize < kMaxMoves; i += kMoveSize) {
            const uint8_t op = moves[i];
            math::vector2 p = PointOf(nodes, &moves[i + 1], (op & 4) != 0);
            const math::vector2 q = PointOf(nodes, &moves[i + 5], (op & 8) != 0);
            if (op & 0x10) p = math::vector2(p.x * 65536.0f, p.y * 65536.0f);
            if (op & 0x20) p.x = std::nanf("");
            const bool right = (op & 2) != 0;
            if (op & 1) Drag(p, q, right);
            else Press(p, right);
            Frames(op >> 6);
        }
    }

private:
    qhApplication* app_;
};

std::vector<uint8_t> SaveBoard(const StoredBoard& board) {
    Saver out;
    out.OpenWriteMemory();
    board.save(out);
    out.Close();
    return out.GetBytes();
}

// What the board writes back reads back to itself, with no name twice (a
// load that drops repeats says so in the log).
void CheckWrittenBack(const StoredBoard& board) {
    const std::vector<uint8_t> saved = SaveBoard(board);
    std::string before;
    platform::ReadWholeFile(GetLogPath(), before);
    Saver back;
    back.OpenReadBytes(saved);
    board.load(back);
    if (back.HasError()) Fail("a saved board does not read back");
    if (SaveBoard(board) != saved) Fail("a saved board reads back to another save");
    std::string after;
    platform::ReadWholeFile(GetLogPath(), after);
    if (after.find("later records of a name", before.size()) != std::string::npos) Fail("a saved board names a node twice");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t mode = fuzz::TakeLastByte(data, size);
    const Target& target = kTargets[mode % kTargetCount];
    World world;
    fuzz::Input input;
    if (!platform::SetWorkingDir(QH_FUZZ_DEMO_DATA)) Fail("no demo data in " QH_FUZZ_DEMO_DATA);

    // The game as the minigame tests have it: its application (not created:
    // no window), a renderer, the callbacks, a current player.
    qhApplication* app = qhApplication::Instance();
    fuzz::WaitForLoadingAtEnd loading;
    app->SetDataFolder(fuzz::Folder().c_str());
    app->Activate(true);
    Gfx_DX8* gfx = fuzz::StartRenderer();
    (void)gfx;
    Functors::Instance()->Init();
    qhGameManager* manager = qhGameManager::Instance();
    manager->SetChapterSwitching(false);
    RegisterGameCallbacks(Functors::Instance());
    if (!LoadData(target.chapter)) Fail("the demo data does not load");
    app->SetUpProfiles();
    Profile::Instance()->Add(u"Fuzz");
    if (!qhUnique::Current()) Fail("no player");
    Mouse::Instance()->ClearAllowedAreas();
    SetGlobalPause(false);

    // The block.
    Saver in;
    in.OpenReadBytes(std::vector<uint8_t>(data, data + size));
    size_t count = 0;
    const StoredBoard* boards = GetStoredBoards(count);
    const StoredBoard* board = nullptr;
    int32_t pulls = -1;
    if (mode % kTargetCount == kAxe) {
        in.ReadInt(pulls);
        SelectSceneFlags(target.name, target.chapter);
        SetSceneFlag("m_topor_counter", pulls);
    } else if (target.scene) {
        int32_t angles[2];
        in.ReadInt(angles[0]);
        in.ReadInt(angles[1]);
        SelectSceneFlags(target.name, target.chapter);
        SetSceneFlag("m_angle_0", angles[0]);
        SetSceneFlag("m_angle_1", angles[1]);
        SetGlobalFlag("ch1_handle_on", 1);
    } else {
        if (mode % kTargetCount >= count) Fail("fewer stored boards than targets");
        board = &boards[mode % kTargetCount];
        board->load(in);
        SetGlobalFlag("ch1_EntranceHO1_finished", (mode & 0x80) ? -1 : 1);
    }
    if (!in.HasError()) fuzz::Accept();
    const std::vector<uint8_t> moves(data + in.GetPosition(), data + size);

    Player player(app);
    if (target.scene) {
        if (!manager->CreateScene(target.name, target.chapter, "", -1)) return 0;
    } else if (!manager->StartMinigame(target.name, target.chapter, false)) {
        return 0;
    }
    player.Frame();
    player.Play(in.HasError() ? std::vector<uint8_t>() : moves, target.panel);
    player.Frames(4);
    if (board) CheckWrittenBack(*board);
    if (mode % kTargetCount == kAxe) {
        SelectSceneFlags(target.name, target.chapter);
        const int32_t after = GetSceneFlag("m_topor_counter");
        if (after != pulls && (after < 0 || after > 3)) Fail("the axe's pulls counted past any a player reaches");
    }
    // Left as the next scene's HUD leaves it.
    for (const char* name : {target.panel, "MinigameMenu", "AdvTutorial", "Inventory"})
        if (PaneObject* pane = PanelManager::Instance()->FindPanel(name)) pane->Release();
    player.Frame();
    return 0;
}
