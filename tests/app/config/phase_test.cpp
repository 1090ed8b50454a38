// The two configuration passes with their logos, and the loading panel with
// the end of the loading phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/LogoPrefetch.h"
#include "core/Loading.h"
#include "core/Signal.h"
#include "platform/d3d/D3D.h"
#include "platform/testing/Image.h"
#include "platform/testing/Png.h"
#include "ui/PaneObject.h"
#include "tests/app/config/ConfigFixture.h"
#include "ui/LogoObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace configtest {
namespace {

// Loading panels: "Bar" has a progress bar "progress" (inside another
// control), "Plain" has none.
const char* kPanels = R"(<Panels>
  <Panel name="Bar"><PanelControl name="frame"><PanelControl name="progress" type="Progress"/></PanelControl></Panel>
  <Panel name="Plain"><PanelControl name="back"/></Panel>
</Panels>)";

class PhaseTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        platform::d3d::SetPresentCallback([this](auto...) { ++frames_; });
        bar_.Connect(GetSignal(SIGNAL_PROGRESS_CHANGED), &PhaseTest::OnBar, this);
    }

    std::vector<LogoObject*> Logos() const {
        return gfx_->GetRootNode()->FindChildren<LogoObject>("*", false);
    }
    // Two pictures in the block 0x200.
    void BlockPictures() {
        for (const char* name : {"one.png", "two.png"}) {
            ASSERT_TRUE(platform::testing::WritePng(work_ / name, platform::testing::Image(4, 4, 0xFF808080u)));
            gfx_->AddTextureToBlocks(name, 0x200);
        }
    }
    // The full pass of a configuration that defines the panels, then Loading.
    bool FullPass(const std::string& loading) {
        Write("panels.xml", kPanels);
        return app_->LoadConfig(Config(R"(<Data name="panels.xml"/>)" + loading + Rec("after")).c_str(), false);
    }
    void OnBar(PanelControl* control) { barValues_.push_back(static_cast<PanelControlProgress*>(control)->GetProgress()); }

    int frames_ = 0;
    Signal bar_;
    std::vector<float> barValues_;
};

TEST_F(PhaseTest, WithoutLogosTheFullPassRunsAtOnce) {
    // A "Logo" inside another element is no logo of the first pass.
    ASSERT_TRUE(app_->LoadConfig(
        Config(R"(<Group><Logo name="x.png" time="3" hold="1"/></Group>)" + Rec("a")).c_str(), true));
    EXPECT_TRUE(app_->GetLogos().empty());
    EXPECT_TRUE(Logos().empty());
    const std::vector<Visit> visits = Record().Visits();
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_TRUE(visits[0].fullPass);
    EXPECT_STREQ(app_->GetConfigPath(), "config.xml");
}

TEST_F(PhaseTest, LogosAreQueuedAndShownOneAfterAnother) {
    Write("a.xml", "<F>" + Rec("a") + "</F>");
    Write("b.xml", "<F>" + Rec("b") + "</F>");
    ASSERT_TRUE(app_->LoadConfig(Config(R"(<Logo name="x.png" time="3" hold="1" scale="0"/>)"
                                        R"(<Logo panel="Intro" files="a.xml,,b.xml," time="9" scale="4"/>)" +
                                        Rec("full"))
                                     .c_str(),
                                 true));
    // The panel logo's files were loaded at once, in order, each with its name
    // attached; the empty piece failed with its log line.
    std::vector<Visit> visits = Record().Visits();
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0].fileName, "a.xml");
    EXPECT_EQ(visits[1].fileName, "b.xml");
    EXPECT_EQ(Occurrences(Log(), "can't load data:\n"), 1u) << Log();

    const std::deque<Application::LogoRecord> logos = app_->GetLogos();
    ASSERT_EQ(logos.size(), 2u);
    const Application::LogoRecord& image = logos[0];
    EXPECT_EQ(image.name, "x.png");
    EXPECT_EQ(image.kind, 0);
    EXPECT_FLOAT_EQ(image.scale, 1.0f) << "scale 0 means 1";
    const Application::LogoRecord& panel = logos[1];
    EXPECT_EQ(panel.name, "Intro");
    EXPECT_FLOAT_EQ(panel.time, -1.0f);
    EXPECT_FLOAT_EQ(panel.hold, -1.0f);
    EXPECT_EQ(panel.kind, 1);
    EXPECT_EQ(panel.rotate, 0);
    EXPECT_FLOAT_EQ(panel.scale, 1.0f);

    // The first logo is on screen: the image for 3 s, fully visible from 1 s to 2 s.
    ASSERT_EQ(Logos().size(), 1u);
    LogoObject* logo = Logos()[0];
    EXPECT_STREQ(logo->GetImageName(), "x.png");
    EXPECT_FLOAT_EQ(logo->GetTotalTime(), 3.0f);
    EXPECT_FLOAT_EQ(logo->GetFadeInEnd(), 1.0f);
    EXPECT_FLOAT_EQ(logo->GetHoldEnd(), 2.0f);
    EXPECT_FLOAT_EQ(logo->GetButton()->GetScale().x, 1.0f);

    app_->NextLogo();  // the panel logo (no such panel here)
    EXPECT_EQ(Record().Visits().size(), 2u) << "no full pass before the last logo has ended";
    app_->NextLogo();
    visits = Record().Visits();
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[2].id, "full");
    EXPECT_TRUE(visits[2].fullPass);
    EXPECT_STREQ(app_->GetConfigPath(), "");
    app_->NextLogo();  // nothing left to end
    EXPECT_EQ(Record().Visits().size(), 3u);
}

TEST_F(PhaseTest, ALogoOfAFileWalkedOnALoadingThreadJoinsTheQueueWhileTheLogosRun) {
    // The queue is shared with the loading threads: the main thread ends
    // logos while a thread's walk queues more (the thread sanitizer build
    // checks the two never touch the queue at once).
    std::string logos;
    for (int i = 0; i < 500; ++i) logos += R"(<Logo name="t.png" time="1"/>)";
    Write("late.xml", "<F>" + logos + "</F>");
    app_->AddLogo(Application::LogoRecord{"x.png", 1.0f, 0.0f, 0, 0, 1.0f});
    {
        platform::CsLock lock(app_->GetLock());
        app_->AddLoadingFile("late.xml", 1);  // as a "Thread" element names it
    }
    ASSERT_TRUE(app_->LoadData("late.xml"));
    for (int i = 0; i < 100000 && GetLoadingThreadCount() > 0; ++i) app_->GetLogos();
    WaitForLoadingThreads();
    const std::deque<Application::LogoRecord> queued = app_->GetLogos();
    ASSERT_EQ(queued.size(), 501u);
    EXPECT_EQ(queued.front().name, "x.png");
    EXPECT_EQ(queued.back().name, "t.png");
}

TEST_F(PhaseTest, ALoadingScreenInAFileWalkedOnALoadingThreadIsRefused) {
    // It would open its panel and draw a frame on the thread, beside the
    // main thread's own frames.
    Write("panels.xml", kPanels);
    ASSERT_TRUE(app_->LoadData("panels.xml"));
    Write("late.xml", R"(<F><Loading name="Plain" val="0"/></F>)");
    {
        platform::CsLock lock(app_->GetLock());
        app_->AddLoadingFile("late.xml", 1);  // as a "Thread" element names it
    }
    ASSERT_TRUE(app_->LoadData("late.xml"));
    WaitForLoadingThreads();
    EXPECT_NE(Log().find("loading screen on a loading thread:Plain"), std::string::npos) << Log();
    EXPECT_EQ(PanelManager::Instance()->FindPanel("Plain"), nullptr);
    EXPECT_EQ(frames_, 0);
}

TEST_F(PhaseTest, FullPassThatCannotReadTheFileOpensNothing) {
    app_->AddLogo(Application::LogoRecord{"x.png", 1.0f, 0.0f, 0, 0, 1.0f});
    ASSERT_TRUE(app_->LoadConfig(Config("").c_str(), true));
    Write("config.xml", "<Config><Loading name=\"Plain\" load=\"true\"");  // broken before the full pass
    app_->NextLogo();
    EXPECT_NE(Log().find("can't load data:config.xml"), std::string::npos) << Log();
    EXPECT_EQ(PanelManager::Instance()->FindPanel("Plain"), nullptr);
    gfx_->Render();
    EXPECT_EQ(app_->finished, 0);
}

TEST_F(PhaseTest, LoadingWithoutLoadDrawsOneFrameAndNeverEnds) {
    ASSERT_TRUE(FullPass(R"(<Loading name="Bar" val="0"/>)"));
    EXPECT_NE(PanelManager::Instance()->FindPanel("Bar"), nullptr);
    EXPECT_EQ(frames_, 1);
    for (int i = 0; i < 100; ++i) gfx_->Render();
    EXPECT_EQ(app_->finished, 0);
    EXPECT_EQ(GetLoadingThreadCount(), 0);
}

// A configuration whose loading phase can never end, or whose texts are
// missing, says so in one line after its full pass; one that is complete
// says nothing of the kind.
TEST_F(PhaseTest, AConfigurationThatCannotReachTheMenuSaysWhatIsMissing) {
    Write("EN/texts.txt", std::string("\xFF\xFEk\0;\0t\0\n\0", 10));
    const std::string never = ": the loading never ends and the menu never opens";
    struct Case {
        const char* what;
        std::string elements;
        std::string line;  // "" when no such line is due
    } cases[] = {
        {"complete", R"(<Localisation name="%%/texts.txt"/><Loading name="Plain" val="0" load="true"/>)", ""},
        {"no Loading element", R"(<Localisation name="%%/texts.txt"/>)",
         "config:config.xml: no \"Loading\" element with load=\"true\"" + never},
        {"a load that is not accepted", R"(<Loading name="Plain" val="0" load="yes"/>)",
         "config:config.xml: \"Loading\" has load=\"yes\", not \"true\"" + never},
        {"a Loading without load", R"(<Loading name="Plain" val="0"/>)",
         "config:config.xml: \"Loading\" has no load=\"true\"" + never},
        {"a second Loading that loads", R"(<Loading name="Plain" val="0" load="1"/><Loading name="Bar" load="TRUE"/>)",
         ""},
        {"a missing localisation file", R"(<Localisation name="%%/gone.txt"/><Loading name="Plain" load="true"/>)",
         "can't load localisation:EN/gone.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetLoadingState();
        const std::string before = Log();
        ASSERT_TRUE(FullPass(c.elements));
        const std::string added = Log().substr(before.size());
        EXPECT_EQ(Occurrences(added, "config:") + Occurrences(added, "can't load localisation:"),
                  c.line.empty() ? 0u : 1u)
            << added;
        if (!c.line.empty()) { EXPECT_EQ(Occurrences(added, c.line + "\n"), 1u) << added; }
    }
}

// The full pass reads the whole file in the one call, the elements after
// "Loading" too. Everything is loaded when it reaches "Loading": still, the
// phase waits for those elements, and ends on the first frame after the pass.
TEST_F(PhaseTest, PhaseEndsOnTheFirstFrameAfterThePass) {
    ASSERT_TRUE(FullPass(R"(<Loading name="Plain" val="0" load="true"/>)"));
    EXPECT_EQ(Record().Ids(), std::vector<std::string>{"after"});
    EXPECT_FALSE(IsConfigurationPassRunning());
    EXPECT_EQ(app_->finished, 0);
    EXPECT_GE(frames_, 1);
    gfx_->Render();
    EXPECT_EQ(app_->finished, 1);
    EXPECT_EQ(GetLoadingThreadCount(), -1);
    gfx_->Render();
    EXPECT_EQ(app_->finished, 1);
}

TEST_F(PhaseTest, BarStartsAtTheOffsetAndFollowsTheBlocks) {
    BlockPictures();
    ASSERT_TRUE(FullPass(R"(<Loading name="Bar" val="512" offset="0.25" load="true"/>)"));
    PaneObject* pane = PanelManager::Instance()->FindPanel("Bar");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(gfx_->GetLoadingBar(), app_->FindProgressControl(pane));
    ASSERT_GE(barValues_.size(), 4u);
    EXPECT_FLOAT_EQ(barValues_[0], 0.0f) << "built";
    EXPECT_FLOAT_EQ(barValues_[1], 0.25f) << "the offset before any loading step";
    // Textures count half, the (absent) threads the other half.
    EXPECT_FLOAT_EQ(barValues_[2], 0.75f);
    EXPECT_FLOAT_EQ(barValues_[3], 1.0f);
    EXPECT_EQ(app_->finished, 0);
    app_->OnIdle();
    EXPECT_EQ(app_->finished, 1);
    EXPECT_EQ(gfx_->GetLoadingBar(), nullptr);
}

TEST_F(PhaseTest, PanelWithoutBarLoadsWithoutOne) {
    BlockPictures();
    ASSERT_TRUE(FullPass(R"(<Loading name="Plain" val="512" offset="0.5" load="true"/>)"));
    EXPECT_EQ(gfx_->GetLoadingBar(), nullptr);
    EXPECT_TRUE(barValues_.empty());
    EXPECT_EQ(gfx_->GetLoadedBlocks().size(), 2u);
    app_->OnIdle();
    EXPECT_EQ(app_->finished, 1);
}

TEST_F(PhaseTest, LoadingReplacesAnOpenPanelOfItsName) {
    Write("panels.xml", kPanels);
    ASSERT_TRUE(app_->LoadData("panels.xml"));
    PaneObject* old = PanelManager::Instance()->NewPanel("Plain", nullptr);
    ASSERT_NE(old, nullptr);
    ref<PaneObject> watch(old);
    ASSERT_TRUE(app_->LoadConfig(Config(R"(<Loading name="Plain" val="0"/>)").c_str(), false));
    EXPECT_FALSE(watch.IsValid()) << "released once";
    PaneObject* now = PanelManager::Instance()->FindPanel("Plain");
    ASSERT_NE(now, nullptr);
    // The old pane is gone: compared through the reference, never its address.
    EXPECT_FALSE(watch.Is(now)) << "a new panel";
    EXPECT_EQ(PanelManager::Instance()->FindPanels("Plain").size(), 1u) << "in the old one's place";
}

// While a logo is on screen, the next one's pictures are loaded, one a frame
// and not in the frame that put a logo up: the next logo's own first frame
// decodes nothing. A panel logo's pictures are those its models show, nested
// controls' and animation frames' included, each once.
TEST_F(PhaseTest, TheNextLogosPicturesAreLoadedWhileTheOneBeforeShows) {
    for (const char* name : {"x.png", "p1.png", "p2.png", "p3.png"})
        ASSERT_TRUE(platform::testing::WritePng(work_ / name, platform::testing::Image(4, 4, 0xFF808080u)));
    Write("models.xml", R"(<Models>
  <Model id="IntroPic"><Sprite texture="p1.png" w="4" h="4"/><Sprite texture="p2.png" w="4" h="4"/></Model>
  <Model id="IntroTwo"><Animation fps="8"><Sprite texture="p3.png" w="4" h="4"/><Sprite texture="p1.png" w="4" h="4"/></Animation></Model>
</Models>)");
    Write("intro.xml", R"(<Panels><Panel name="Intro">
  <PanelControl name="pic" mdl_idx="IntroPic"/>
  <PanelControl name="group"><PanelControl name="inner" mdl_idx="IntroTwo"/></PanelControl>
</Panel></Panels>)");
    ASSERT_TRUE(app_->LoadConfig(Config(R"(<Logo name="x.png" time="3" hold="1"/>)"
                                        R"(<Logo panel="Intro" files="models.xml,intro.xml"/>)")
                                     .c_str(),
                                 true));
    std::vector<std::string> listed = PanelManager::Instance()->GetPanelPictures("Intro");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"p1.png", "p2.png", "p3.png"}));
    EXPECT_TRUE(PanelManager::Instance()->GetPanelPictures("NoSuchPanel").empty());
    const std::vector<const char*> pictures = {"p1.png", "p2.png", "p3.png"};
    auto decoded = [&] {
        std::vector<int32_t> counts;
        for (const char* name : pictures) counts.push_back(gfx_->GetDecodeCount(name));
        return counts;
    };
    auto total = [&] {
        int32_t sum = 0;
        for (int32_t n : decoded()) sum += n;
        return sum;
    };
    ASSERT_EQ(total(), 0);
    app_->Update();  // the frame after the one that showed x.png: still nothing
    EXPECT_EQ(total(), 0);
    app_->Update();
    EXPECT_EQ(total(), 1) << "one a frame";
    app_->Update();
    app_->Update();
    EXPECT_EQ(decoded(), (std::vector<int32_t>{1, 1, 1}));
    app_->Update();
    EXPECT_EQ(decoded(), (std::vector<int32_t>{1, 1, 1}));

    app_->NextLogo();
    ASSERT_NE(PanelManager::Instance()->FindPanel("Intro"), nullptr);
    EXPECT_EQ(decoded(), (std::vector<int32_t>{1, 1, 1})) << "the panel's first frame found them loaded";
}

// The prefetch's references last while their logo is next or on screen, and
// are given back after: nothing else holding them, the pictures go.
TEST_F(PhaseTest, APrefetchedPictureIsGivenBackOnceItsLogoHasGone) {
    for (const char* name : {"p1.png", "p2.png"})
        ASSERT_TRUE(platform::testing::WritePng(work_ / name, platform::testing::Image(4, 4, 0xFF808080u)));
    auto loaded = [&](const char* name) {
        const int32_t handle = gfx_->FindTexture(name);
        if (handle != -1) gfx_->ReleaseTexture(handle);
        return handle != -1;
    };
    const LogoPrefetch::PictureList two = [] { return std::vector<std::string>{"p1.png", "p2.png", "none.png"}; };
    LogoPrefetch prefetch;
    prefetch.Step("a", "b", two);  // "a" has just come up
    EXPECT_EQ(prefetch.HeldCount(), 0u);
    for (int i = 0; i < 4; ++i) prefetch.Step("a", "b", two);
    EXPECT_EQ(prefetch.HeldCount(), 2u) << "a picture that does not load holds nothing";
    EXPECT_TRUE(loaded("p1.png"));
    prefetch.Step("b", "c", nullptr);  // b on screen: its pictures stay
    prefetch.Step("b", "c", nullptr);
    EXPECT_EQ(prefetch.HeldCount(), 2u);
    prefetch.Step("c", "", nullptr);
    EXPECT_EQ(prefetch.HeldCount(), 0u);
    EXPECT_FALSE(loaded("p1.png"));
    EXPECT_FALSE(loaded("p2.png"));

    prefetch.Step("c", "d", two);
    EXPECT_EQ(prefetch.HeldCount(), 1u);
    prefetch.Clear();
    EXPECT_EQ(prefetch.HeldCount(), 0u);
    EXPECT_FALSE(loaded("p1.png"));
}

}  // namespace
}  // namespace configtest
