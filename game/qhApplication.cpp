#include "game/qhApplication.h"

#include "core/FileMap.h"
#include "core/Mouse.h"
#include "core/Random.h"
#include "core/Signal.h"
#include "core/Timer.h"
#include "game/qhGameManager.h"
#include "platform/base/Crt.h"
#include "scene/AnimationManager.h"

namespace {
bool g_generationMode = false;

// The animation events the game's data names.
const AnimationEvent kEventTable[] = {{"null", 0}, {"event1", 1}, {nullptr, 0}};
}  // namespace

void qhApplication::SetGenerationMode(bool on) { g_generationMode = on; }

bool qhApplication::IsGenerationMode() { return g_generationMode; }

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
    // The binary resource cache; without it everything loads from the definition files.
    if (!g_generationMode) Singleton<FileMapperLoad>::Instance()->LoadFile("qh.data");
    if (!LoadConfig("Data/config.xml", true)) return false;
    return true;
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

void qhApplication::OnClose() {}
