#include "game/qhApplication.h"

#include "core/FileMap.h"
#include "core/Functors.h"
#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "core/Signal.h"
#include "core/Timer.h"
#include "game/qhCommon.h"
#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "platform/base/Crt.h"
#include "platform/sys/Fs.h"
#include "platform/win/Window.h"
#include "player/Profile.h"
#include "scene/AnimationManager.h"
#include "ui/PanelManager.h"

namespace {
bool g_generationMode = false;
int g_generationExitCode = -1;
constexpr const char* kFileMapName = "qh.data";

// The pause panel's destroy handler: closing it releases the pause it held.
void GlobalPauseDestroy(PaneObject*) { SetGlobalPause(false); }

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
    qhGameManager::Instance();
}

qhApplication::~qhApplication() = default;

bool qhApplication::Init() {
    // Game decisions draw from the C runtime's generator, seeded once.
    math::random seeder;
    seeder.SeedWithTime();
    platform::Srand(seeder.Next());

    if (!Application::Init()) return SetErrorText("Can't init app");
    // The player data: the stored window mode and volumes apply from here.
    Profile::SetVersion(22);
    Profile* profile = Profile::Instance();
    profile->SetCommonFactory(&qhCommon::Create);
    profile->SetUniqueFactory(&qhUnique::Create);
    profile->Init("somedata", "not used");
    profile->Load();
    Functors::Instance()->AddPanelDestroy("GlobalPauseDestroy", &GlobalPauseDestroy);
    QueueSplashLogos();
    // The binary resource cache; without it everything loads from the definition files.
    if (!g_generationMode) Singleton<FileMapperLoad>::Instance()->LoadFile(kFileMapName);
    if (!LoadConfig("Data/config.xml", true)) return false;
    return true;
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
    gfx->SetCursorModel("Cursor", nullptr);
    gfx->ShowCursor();
    PanelManager::Instance()->NewPanel("MainMenu", nullptr);
    // The program starts paused and the game's "start" action releases that
    // pause; until the game's actions exist the front end stands for the
    // running game and releases it here, so that losing the focus opens the
    // pause panel.
    SetGlobalPause(false);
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
    qhGameManager::Instance()->Tick(dt);
    Application::Update();
    return true;
}

float qhApplication::GetFrameTime() { return Timer::Instance()->GetRealDelta(); }

void qhApplication::AddSignals() {
    SignalManager::Instance()->AddSignals(2);
    AnimationManager::Instance()->SetEventTable(kEventTable);
}

void qhApplication::OnKeyUp(int8_t key) {
    if (!debug_) return;
    if (key == '0') SetGlobalPause(false);
    else if (key == '1') SetGlobalPause(true);
}

void qhApplication::OnClose() {
    if (Profile::Exists()) Profile::Instance()->Save();
}
