#include <gtest/gtest.h>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Mouse.h"
#include "core/Signal.h"
#include "core/Timer.h"
#include "gfx/Gfx.h"
#include "platform/sys/Clock.h"
#include "scene/Animation.h"
#include "scene/AnimationManager.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "ui/PaneObject.h"
#include "tests/common/AppFixture.h"
#include "tests/common/AudioFixture.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"

using testutil::AppTest;
using testutil::TestApp;

namespace {

// Records signals 0, 10, 11 and 12 in the shared call record.
struct PauseSignals {
    Signal created, pause, activate, dim;
    PauseSignals() {
        created.Connect(GetSignal(SIGNAL_PANEL_CREATED), &PauseSignals::OnCreated, this);
        pause.Connect(GetSignal(SIGNAL_GLOBAL_PAUSE), &PauseSignals::OnPause, this);
        activate.Connect(GetSignal(SIGNAL_APP_ACTIVATE), &PauseSignals::OnActivate, this);
        dim.Connect(GetSignal(SIGNAL_SCREEN_DIM), &PauseSignals::OnDim, this);
    }
    void OnCreated(PaneObject* pane) { StandInRecord(std::string("sig0 ") + pane->GetName()); }
    void OnPause(bool p) { StandInRecord(std::string("sig10 ") + (p ? "1" : "0")); }
    void OnActivate(bool a) { StandInRecord(std::string("sig11 ") + (a ? "1" : "0")); }
    void OnDim(bool d) { StandInRecord(std::string("sig12 ") + (d ? "1" : "0")); }
};

struct Recorder : IUpdate {
    std::string name;
    explicit Recorder(std::string n) : name(std::move(n)) {}
    void PreUpdate(float) override { StandInRecord("pre " + name); }
    bool Update(float) override {
        StandInRecord("upd " + name);
        return true;
    }
};

// Panes hang under this root for the test's length (the renderer's root
// stands in): the pause rule looks for its panel there.
struct ScopedSceneRoot {
    TransformNode root;
    ScopedSceneRoot() { TransformNode::SetSceneRoot(&root); }
    ~ScopedSceneRoot() { TransformNode::SetSceneRoot(nullptr); }
};

void RegisterPausePanel() {
    PanelManager::Instance()->RegisterDescriptor("GlobalPause", std::make_unique<PANEL_DESCRIPTOR>());
}

// Records the clicks of buttons (signal 2) by name.
struct ClickRecorder {
    Signal clicked;
    ClickRecorder() { clicked.Connect(GetSignal(SIGNAL_BUTTON_CLICKED), &ClickRecorder::OnClicked, this); }
    void OnClicked(PanelControl* c) { StandInRecord(std::string("click ") + c->GetName()); }
};

// An animation that records the first step the animation manager gives it
// once armed.
struct StepRecorder : IAnimation {
    void Apply(float, TransformNode*) override {
        if (!armed) return;
        StandInRecord("animation step");
        armed = false;
    }
    bool armed = false;
};

// Records the effects that finish (signal 15).
struct FinishedEffects {
    Signal finished;
    FinishedEffects() { finished.Connect(GetSignal(SIGNAL_PARTICLES_FINISHED), &FinishedEffects::On, this); }
    void On(TransformNode*) { StandInRecord("effect finished"); }
};

// The test's own end-of-track function (the music manager binds none).
void RecordTrackEnded(void*) { StandInRecord("MusicManager::OnTrackEnded"); }

class GameApp : public TestApp {
public:
    bool Update() override {
        StandInRecord("game part");
        return Application::Update();
    }
};

}  // namespace

TEST_F(AppTest, FrameRunsTheServicesInOrder) {
    platform::ScopedFakeClock clock(1000000000);
    GameApp app;
    Timer::Instance();
    Recorder a("a"), b("b");
    testutil::AudioScope audio;
    MusicManager::Instance()->SetFunction(&RecordTrackEnded);
    MusicManager::Instance()->SetTrackEnded();
    // A panel whose "exposure" button is clicked in its first update shows
    // where the panel step runs: its press sound is recorded.
    auto probe = std::make_unique<PANEL_DESCRIPTOR>();
    probe->exposure = 0.0f;
    BUTTON_DESCRIPTOR* exposure = new BUTTON_DESCRIPTOR();
    exposure->controlType = CONTROL_BUTTON;
    exposure->name = "exposure";
    exposure->position = math::vector2(100.0f, 100.0f);  // away from the pointer
    probe->firstControl = exposure;
    PanelManager::Instance()->RegisterDescriptor("Probe", std::move(probe));
    ASSERT_NE(PanelManager::Instance()->AddPanel("Probe", nullptr), nullptr);
    GetWinMouse()->HandleMessage(nullptr, platform::win::WM_LBUTTONDOWN, 0, 0);
    GetWinMouse()->HandleMessage(nullptr, platform::win::WM_LBUTTONUP, 0, 0);
    clock->Advance(20000000);
    Timer::Instance()->SetRealDelta(0.01);  // the last frame's time, which the exposure timer counts down
    // The animation manager's step shows as an animation's step, the
    // particle manager's as an effect that finished in the frame before and
    // is reported in this one.
    ScopedSceneRoot scene;
    TransformNode animated;
    auto* steps = new StepRecorder();
    AnimationManager::Instance()->AnimateObject(steps, &animated);
    FinishedEffects effects;
    ParticleManager::Instance()->AddDescriptor("empty", PARTICLE_DESCRIPTOR());  // no particle: done at once
    ASSERT_NE(ParticleManager::Instance()->CreateEmitter(nullptr, "empty", 0.0f, 0.0f), nullptr);
    ParticleManager::Instance()->Update(0.0f);
    steps->armed = true;
    Calls().clear();
    app.Update();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"game part", "pre a", "pre b", "PlaySoundEffect btn_press -1.000 #1", "upd a",
                                                 "upd b", "animation step", "effect finished",
                                                 "SoundManager::Update", "MusicManager::OnTrackEnded"}));
    EXPECT_NEAR(Timer::Instance()->GetRealDelta(), 0.02, 1e-6);  // ticked
    EXPECT_FALSE(Mouse::Instance()->IsClicked(0));                // frame ended

    // The online score client's poll (the player library's) comes last.
    SetOnlinePoll([] { StandInRecord("online poll"); });
    Calls().clear();
    app.Update();
    SetOnlinePoll(nullptr);
    EXPECT_EQ(Calls().back(), "online poll");
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "MusicManager::OnTrackEnded"), 0);
}

TEST_F(AppTest, FramesAndActivationCreateNoAudioManagerOrRenderer) {
    TestApp app;
    ScopedSceneRoot scene;
    RegisterPausePanel();
    app.Update();
    app.Activate(false);
    app.Activate(true);
    app.Update();
    EXPECT_FALSE(SoundManager::Exists());
    EXPECT_FALSE(MusicManager::Exists());
    EXPECT_FALSE(Gfx::Exists());
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "SoundManager::Update"), 0);
}

TEST_F(AppTest, PauseCounterStartsAtOneAndMayGoBelowZero) {
    TestApp app;
    app.SetActiveForTest(true);
    PauseSignals sig;
    EXPECT_TRUE(IsGlobalPaused());
    SetGlobalPause(true);   // 2: unchanged flag, no signal 10
    SetGlobalPause(false);  // 1
    SetGlobalPause(false);  // 0: unpaused, dim off
    SetGlobalPause(false);  // -1
    EXPECT_FALSE(IsGlobalPaused());
    EXPECT_EQ(GetGlobalPauseCount(), -1);
    SetGlobalPause(true);  // 0: still unpaused
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sig12 0", "sig10 0", "sig12 0"}));
}

TEST_F(AppTest, DeactivationHoldsOnePauseWithThePausePanel) {
    TestApp app;
    app.SetActiveForTest(true);
    ScopedSceneRoot scene;
    RegisterPausePanel();
    SetGlobalPause(false);
    SoundManager::Instance();
    MusicManager::Instance();
    PauseSignals sig;
    Calls().clear();
    app.Activate(false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sig0 GlobalPause", "sig12 1", "sig10 1",
                                                 "sig11 0", "MusicManager::Pause", "SoundManager::Pause"}));
    EXPECT_EQ(GetGlobalPauseCount(), 1);

    Calls().clear();
    app.Activate(false);  // already paused: only signal 11 and the audio pause
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sig11 0", "MusicManager::Pause", "SoundManager::Pause"}));
    EXPECT_EQ(GetGlobalPauseCount(), 1);

    Calls().clear();
    app.Activate(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"MusicManager::Resume", "SoundManager::Resume", "sig11 1"}));
}

TEST_F(AppTest, ReleasingTheLastPauseWhileInactiveReopensThePausePanel) {
    TestApp app;
    ScopedSceneRoot scene;
    RegisterPausePanel();
    PauseSignals sig;
    SetGlobalPause(false);  // inactive, no pause panel open: it opens and keeps one pause
    EXPECT_TRUE(IsGlobalPaused());
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sig0 GlobalPause", "sig12 1"}));
    Calls().clear();
    SetGlobalPause(true);
    SetGlobalPause(false);  // the panel is open now: nothing reopens
    EXPECT_EQ(GetGlobalPauseCount(), 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(AppTest, WithoutAPausePanelNoPauseIsHeld) {
    TestApp app;  // inactive, and no "GlobalPause" panel can open
    PauseSignals sig;
    SetGlobalPause(false);
    EXPECT_FALSE(IsGlobalPaused());
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    app.Activate(false);
    EXPECT_EQ(GetGlobalPauseCount(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sig12 0", "sig10 0", "sig11 0"}));
}

TEST_F(AppTest, KeysGoToTheNewestEditBoxOtherwiseToShortcutsAndHooks) {
    TestApp app;
    ClickRecorder clicks;
    PaneObject* pane = PaneObject::Create(nullptr);
    pane->SetName("P");
    pane->AddRef();  // closing without a transition releases the pane once
    BUTTON_DESCRIPTOR low, high, same;
    struct Setup {
        BUTTON_DESCRIPTOR* d;
        const char* name;
        int32_t sort;
        std::vector<uint8_t> keys;
    } setups[] = {{&low, "low", 1, {27}}, {&high, "high", 5, {27, 13}}, {&same, "same", 5, {27, 13}}};
    PanelControlButton* highButton = nullptr;
    for (Setup& s : setups) {
        s.d->controlType = CONTROL_BUTTON;
        s.d->name = s.name;
        s.d->sort = s.sort;
        s.d->keys = s.keys;
        s.d->silence = true;
        PanelControlButton* b = PanelControlButton::Create(pane, s.d);
        b->ApplyDescriptor();  // joins the shortcut list, in this order
        if (s.d == &high) highButton = b;
    }

    app.HandleKeyDown(27);
    app.HandleKeyDown(13);  // equal sort: the one added first
    app.HandleKeyUp(13);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"click high", "OnKeyDown 27", "click high", "OnKeyDown 13",
                                                 "OnKeyUp 13"}));

    Calls().clear();
    highButton->SetEnabled(false);
    app.HandleKeyDown(27);
    EXPECT_EQ(Calls().front(), "click same");
    pane->Close(true, true);  // a closing panel's buttons never fire
    Calls().clear();
    app.HandleKeyDown(27);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OnKeyDown 27"}));

    Calls().clear();
    {
        PanelControlEditBox* older = PanelControlEditBox::Create(pane, nullptr);
        PanelControlEditBox* newer = PanelControlEditBox::Create(pane, nullptr);
        app.HandleChar(u'a');
        app.HandleChar(u'b');
        app.HandleKeyDown(37);  // Left, to the newest box only
        app.HandleKeyUp(37);
        EXPECT_EQ(newer->GetTextBeforeCaret(), u"a");
        EXPECT_EQ(newer->GetTextAfterCaret(), u"b");
        EXPECT_EQ(older->GetText(), u"");
        EXPECT_EQ(Calls(), std::vector<std::string>{});  // the hooks heard nothing
        delete newer;
        app.HandleChar(u'c');  // the older box has the keys again
        EXPECT_EQ(older->GetText(), u"c");
        delete older;
    }
    Calls().clear();
    app.HandleKeyDown(200);  // passed on as a signed byte
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OnKeyDown -56"}));
    pane->Release();
}
