#include "game/qhApplication.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/FileMap.h"
#include "core/Functors.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "game/CheatWatcher.h"
#include "game/GameCallbacks.h"
#include "game/qhCommon.h"
#include "game/qhGameManager.h"
#include "game/qhAdventure.h"
#include "game/qhInventory.h"
#include "game/qhLevel.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "platform/base/Crt.h"
#include "platform/base/Text.h"
#include "platform/shell/Shell.h"
#include "platform/sys/Fs.h"
#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "player/Profile.h"
#include "scene/AnimationManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {
bool g_generationMode = false;
int g_generationExitCode = -1;
constexpr const char* kFileMapName = "qh.data";

// The four codes: name, letters typed, whether typing it again switches it off.
struct CheatCode {
    const char* name;
    const char* code;
    bool toggles;
};
const CheatCode kCheatCodes[] = {
    {"VELTZ", "VELTZ", true},
    {"ANZgwmr", "BRUMO", false},
    {"MGCheat", "TRASKO", false},
    {"HRCheat", "WOLP", false},
};

bool ExistsOnDisk(const std::string& path) {
    FILE* f = platform::Open(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The animation events the game's data names.
const AnimationEvent kEventTable[] = {{"null", 0}, {"event1", 1}, {nullptr, 0}};

}  // namespace

void qhApplication::SetGenerationMode(bool on) { g_generationMode = on; }

bool qhApplication::IsGenerationMode() { return g_generationMode; }

int qhApplication::GetGenerationExitCode() { return g_generationExitCode; }

qhApplication::qhApplication() {
    verticalSync_ = true;
    windowed_ = false;  // the first window is a full-screen popup
    width_ = 800;
    height_ = 600;
    iconId_ = 101;
    g_generationExitCode = -1;
    qhGameManager::Instance();
}

qhApplication::~qhApplication() {
    hoverEnter_.Disconnect();
    hoverLeave_.Disconnect();
    panelCreated_.Disconnect();
    levels_.clear();
    cheatWatchers_.clear();
}

bool qhApplication::Init() {
    // Game decisions draw from the C runtime's generator, seeded once.
    math::random seeder;
    seeder.SeedWithTime();
    platform::Srand(seeder.Next());

    if (!Application::Init()) return SetErrorText("Can't init app");
    // The player data: the stored window mode and volumes apply from here.
    SetUpProfiles();
    // Before any data file: panel definitions look their callbacks up by name.
    RegisterGameCallbacks(Functors::Instance());
    QueueSplashLogos();
    // The binary resource cache; without it everything loads from the definition files.
    if (!g_generationMode) Singleton<FileMapperLoad>::Instance()->LoadFile(kFileMapName);
    if (!LoadConfig("Data/config.xml", true)) return false;
    CreateCheatWatchers();
    qhGameManager::Instance()->ConnectHoverSignals();
    ConnectSignalHooks();
    return true;
}

void qhApplication::SetUpProfiles() {
    Profile::SetVersion(22);
    Profile* profile = Profile::Instance();
    profile->SetCommonFactory(&qhCommon::Create);
    profile->SetUniqueFactory(&qhUnique::Create);
    profile->Init("somedata", "not used");
    profile->Load();
    const char* name = std::getenv("QH_PLAYER");
    if (name && *name && profile->GetCurrentIndex() < 0) profile->Add(platform::FromUtf8(name));
}

void qhApplication::ConnectSignalHooks() {
    hoverEnter_.Connect(GetSignal(SIGNAL_BUTTON_HOVER_ENTER), &qhApplication::OnHoverEnter, this);
    hoverLeave_.Connect(GetSignal(SIGNAL_BUTTON_HOVER_LEAVE), &qhApplication::OnHoverLeave, this);
    panelCreated_.Connect(GetSignal(SIGNAL_PANEL_CREATED), &qhApplication::OnPanelCreated, this);
}

void qhApplication::QueueSplashLogos() {
    for (int i = 1;; ++i) {
        std::string path = StrFormat("Branding/splash%i.png", i);
        if (!ExistsOnDisk(path)) {
            path = StrFormat("Branding/splash%i.jpg", i);
            if (!ExistsOnDisk(path)) break;
        }
        LogoRecord logo;
        logo.name = path;
        logo.time = 5.0f;
        logo.hold = 3.0f;
        logo.kind = 0;
        logo.rotate = 0;
        logo.scale = 1.0f;
        AddLogo(logo);
    }
}

void qhApplication::OnLoadingFinished() {
    Gfx* gfx = Gfx::Instance();
    // The current player's cursor option; without a player the game's own cursor.
    const qhUnique* player = qhUnique::Current();
    gfx->SetSystemCursor(player && player->IsSystemCursor());
    gfx->SetCursorModel("Cursor", qhGameManager::Instance()->GetCursorHandle(0));
    gfx->ShowCursor();
    // The program started paused; the action that leaves the menu for the
    // game releases that pause.
    PanelManager::Instance()->NewPanel("MainMenu", nullptr);
    if (!g_generationMode) return;

    bool written;
    {
        FileMapperSaver saver;
        written = saver.AssignStringOffsets() && saver.WriteFile(kFileMapName);
    }
    if (!written) LogPrintf("can't write file map:%s", kFileMapName);
    // The program ends here, without the closing hook: the window goes and
    // the message loop stops; the entry point returns this code.
    g_generationExitCode = written ? 0 : 1;
    if (GetWindow()) platform::win::DestroyWindow(GetWindow());
}

bool qhApplication::Update() {
    const float dt = Timer::Instance()->GetDelta();
    Mouse::Instance()->IsPointerActive(0);
    qhGameManager::Instance()->Update(dt);
    if (GetCurrentLevel()) {
        qhInventory::Instance()->DragStep(dt);
        // The drag step may have ended the level.
        if (qhLevel* current = GetCurrentLevel()) current->Update(dt);
    }
    Application::Update();
    return true;
}

float qhApplication::GetFrameTime() { return Timer::Instance()->GetRealDelta(); }

void qhApplication::AddSignals() {
    SignalManager::Instance()->AddSignals(2);
    AnimationManager::Instance()->SetEventTable(kEventTable);
}

void qhApplication::OnKeyDown(int8_t key) {
    if (key != platform::win::VK_ESCAPE) return;
    auto* scene = dynamic_cast<qhAdventure*>(GetCurrentLevel());
    if (scene && scene->GetHeldItem()) scene->ReleaseHeldItem(true);
}

void qhApplication::OnKeyUp(int8_t key) {
    for (const std::unique_ptr<CheatWatcher>& watcher : cheatWatchers_) {
        const bool was = watcher->IsActive();
        watcher->OnChar(static_cast<uint8_t>(key));
        if (watcher->IsActive() != was)
            qhGameManager::Instance()->OnCheat(watcher->GetName().c_str(), watcher->IsActive());
    }
    if (!debug_) return;
    if (key == '0') SetGlobalPause(false);
    else if (key == '1') SetGlobalPause(true);
}

void qhApplication::OnClose() {
    // On a copy: a level storing its state does not change the list, but a
    // list read while it is walked must not move.
    const std::vector<qhLevel*> levels = levels_;
    for (qhLevel* level : levels) level->OnPaneDestroy();
    if (Profile::Exists()) Profile::Instance()->Save();
    OpenExitLink();
}

void qhApplication::OpenExitLink() {
    FILE* f = platform::Open("link.txt", "rt");
    if (!f) return;
    // Room for a longest link and its line end; a longer line reads too long
    // and is refused.
    char line[platform::shell::kMaxLinkBytes + 3];
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read || platform::shell::TrimLineEnd(line).empty()) return;
    if (!platform::shell::IsWebLink(line)) {
        LogPrintf("link.txt: not an http(s) URL, not opened");
        return;
    }
    platform::shell::OpenLink(line);
}

// ---- levels ----

void qhApplication::AddLevel(qhLevel* level) {
    if (level) levels_.push_back(level);
}

void qhApplication::RemoveLevel(qhLevel* level) {
    auto it = std::find(levels_.begin(), levels_.end(), level);
    if (it == levels_.end()) return;
    const bool wasCurrent = it + 1 == levels_.end();
    levels_.erase(it);
    if (!wasCurrent || levels_.empty()) return;
    qhLevel* current = levels_.back();
    current->SetInputLock(false);
    current->OnResume();
}

// ---- cheats ----

void qhApplication::CreateCheatWatchers() {
    cheatWatchers_.clear();
    for (const CheatCode& cheat : kCheatCodes)
        cheatWatchers_.push_back(std::make_unique<CheatWatcher>(cheat.name, cheat.code, false, cheat.toggles));
}

CheatWatcher* qhApplication::FindCheatWatcher(const char* name) const {
    if (!name) return nullptr;
    for (const std::unique_ptr<CheatWatcher>& watcher : cheatWatchers_)
        if (watcher->GetName() == name) return watcher.get();
    return nullptr;
}

bool qhApplication::IsCheatActive(const char* name) const {
    const CheatWatcher* watcher = FindCheatWatcher(name);
    return watcher && watcher->IsActive();
}

void qhApplication::ForceCheatForTest(const std::string& name, bool on) {
    qhApplication* app = Instance();
    if (app->cheatWatchers_.empty()) app->CreateCheatWatchers();
    if (CheatWatcher* watcher = app->FindCheatWatcher(name.c_str())) watcher->SetActiveForTest(on);
}

// ---- signal hooks ----

void qhApplication::OnHoverEnter(PanelControl* control) {
    if (!control) return;
    if (TransformNode* shadow = control->FindByPath<TransformNode>("shadow")) shadow->SetVisible(false);
}

void qhApplication::OnHoverLeave(PanelControl* control) {
    if (!control) return;
    if (TransformNode* shadow = control->FindByPath<TransformNode>("shadow")) shadow->SetVisible(true);
}

void qhApplication::OnPanelCreated(PaneObject* pane) {
    if (!pane || !StrStartsWith(pane->GetName(), "DelProfile")) return;
    Functors* functors = Functors::Instance();
    functors->RunPanelCreate(functors->FindPanelCreate("profile"), pane);
}
