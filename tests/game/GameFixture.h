// The fixture of the game framework's tests: the headless interface of
// tests/common/HeadlessUiFixture.h on <build>/fixtures/game with the game's
// application object (not created: no window), its named callbacks
// registered before the panels file is read, a temporary data folder for the
// profile store, and the debugger output in the call record ("dbg ...").
// TestLevel records its hooks there ("level <name> ..."). Trace() reads those
// lines; the audio library's trace ("PlayMusic ...") is in the same record.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "core/StandIn.h"
#include "core/Timer.h"
#include "game/GameCallbacks.h"
#include "game/GameCommand.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhLevel.h"
#include "platform/sys/Diag.h"
#include "scene/AnimationLoad.h"
#include "scene/ModelLoad.h"
#include "tests/common/HeadlessUiFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace gametest {

inline std::string FixtureDir() { return std::string(QH_BINARY_DIR) + "/fixtures/game"; }

inline std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

// A level that records what the game does to it.
class TestLevel : public qhLevel {
public:
    explicit TestLevel(std::string name) : name_(std::move(name)) {}
    ~TestLevel() override { Record("deleted"); }

    bool Update(float dt) override {
        Record("update");
        return qhLevel::Update(dt);
    }
    void Enter(std::string scene, int32_t chapter, std::string extra) override {
        Record("enter " + scene + " " + std::to_string(chapter) + " " + extra);
        SetSceneName(scene);
        SetChapter(chapter);
        if (onEnter) onEnter();
    }
    void SetInputLock(bool locked) override {
        Record(locked ? "lock" : "unlock");
        qhLevel::SetInputLock(locked);
    }
    void LockInputFor(float seconds) override {
        Record("lock for " + Num(seconds));
        qhLevel::LockInputFor(seconds);
    }
    void OnLeave(GameCommand* command) override {
        Record("leave " + command->name + " " + command->argument);
        if (onLeave) onLeave(command);
    }
    void OnResume() override {
        Record("resume");
        qhLevel::OnResume();
    }
    void OnInputBlocked(bool blocked) override { Record(blocked ? "blocked" : "unblocked"); }
    void OnPaneDestroy() override {
        Record("store");
        if (onStore) onStore();
    }
    void OnBack(PanelControl*) override { Record("back"); }
    void OnDialogEnd() override {
        Record("dialog end");
        qhLevel::OnDialogEnd();
    }
    void OnTutorialTextAnimDone() override { Record("text done"); }
    void SetHudPanel(PaneObject* panel) override {
        Record(std::string("hud ") + (panel ? panel->GetName() : "none"));
        qhLevel::SetHudPanel(panel);
    }
    // Targets of delayed calls and animation ends.
    void Ping(int32_t value) { Record("ping " + std::to_string(value)); }
    void Done(TransformNode* node) { Record(std::string("done ") + (node ? node->GetName() : "")); }

    using qhLevel::SetMainPane;

    std::function<void()> onEnter;
    std::function<void(GameCommand*)> onLeave;
    std::function<void()> onStore;

private:
    void Record(const std::string& what) { StandInRecord("level " + name_ + " " + what); }
    std::string name_;
};

class GameTest : public uitest::HeadlessUiTest {
protected:
    GameTest() : HeadlessUiTest(FixtureDir(), "game_log.txt") {}

    void LoadData() override {
        ResetGlobalPause();
        ResetNotBuiltReports();
        platform::SetDebugSink([](const char* text) {
            std::string line = text;
            while (!line.empty() && line.back() == '\n') line.pop_back();
            StandInRecord("dbg " + line);
        });
        app_ = qhApplication::Instance();
        app_->SetDataFolder(home_.str().c_str());
        // The window has the focus: releasing the pause opens no pause panel.
        app_->Activate(true);
        manager_ = qhGameManager::Instance();
        // Chapter changes load nothing here; the chapter tests switch it on.
        manager_->SetChapterSwitching(false);
        RegisterGameCallbacks(Functors::Instance());
        ASSERT_TRUE(LoadModelsFile("models.xml"));
        for (const char* file : {"fadein.xml", "fadeout.xml", "show.xml", "logo_in.xml", "logo_fader.xml"})
            ASSERT_TRUE(LoadSplinesFile(file)) << file;
        ASSERT_TRUE(WalkDocument("particles.xml"));
        ASSERT_TRUE(LoadPanels("panels.xml"));
        ASSERT_TRUE(Panels()->LoadLocalisation("data/%%/game.txt"));
        ASSERT_EQ(gfx_->AddFont("box", "box.xml"), 0);
    }
    void TearDown() override {
        platform::SetDebugSink(nullptr);
        HeadlessUiTest::TearDown();
        ResetGlobalPause();
        ResetNotBuiltReports();
    }

    // One frame of the application with dt as the frame's smoothed and raw time.
    void Frame(float dt = 0.016f) {
        Timer* timer = Timer::Instance();
        timer->SetRealDelta(dt);
        timer->SetDelta(dt);
        app_->Update();
    }
    // Frames of dt until seconds have passed.
    void Run(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) Frame(dt);
    }

    // A level added to the application's list (owned by the test unless a
    // panel takes it).
    TestLevel* NewLevel(const std::string& name) {
        auto* level = new TestLevel(name);
        app_->AddLevel(level);
        return level;
    }
    // A level owned by a new panel of that name, as a scene's is.
    TestLevel* LevelOnPanel(const std::string& name, const char* panel) {
        TestLevel* level = NewLevel(name);
        PaneObject* pane = Panels()->AddPanel(panel, level);
        level->SetMainPane(pane);
        return level;
    }

    // The game's lines of the call record since the last call: levels and
    // the debugger output.
    std::vector<std::string> Trace() {
        std::vector<std::string> out;
        for (const std::string& line : StandInCalls())
            if (line.rfind("level ", 0) == 0 || line.rfind("qhGameManager::", 0) == 0 || line.rfind("dbg ", 0) == 0)
                out.push_back(line);
        StandInCalls().clear();
        return out;
    }
    // Whether the record holds the line (and forgets the record).
    bool Saw(const std::string& line) {
        for (const std::string& l : Trace())
            if (l == line) return true;
        return false;
    }

    // Whether the whole call record (the audio trace included) holds the
    // line; the record is forgotten.
    bool SawCall(const std::string& line) {
        bool seen = false;
        for (const std::string& l : StandInCalls()) seen = seen || l == line;
        StandInCalls().clear();
        return seen;
    }

    PaneObject* Open(const char* name) const { return PanelManager::Instance()->FindPanel(name); }
    size_t Levels() const { return app_->GetLevels().size(); }

    // The teardown list's length before the test made anything.
    size_t startSingletons_ = SingletonDestroyList::Global()->Size();
    testutil::TempDir home_;
    qhApplication* app_ = nullptr;
    qhGameManager* manager_ = nullptr;
};

}  // namespace gametest
