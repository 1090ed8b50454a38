// The high-score screen's holder over the local score tables of the player
// store, driven through the panel's "highscores" action as its buttons do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/HighScores.h"
#include "player/OnlineScores.h"
#include "player/Profile.h"
#include "player/ProfileCommon.h"
#include "player/ProfileScores.h"
#include "scene/SpriteText.h"
#include "platform/sys/Fs.h"
#include "tests/common/TempDir.h"
#include "tests/game/GameFixture.h"
#include "ui/PanelControl.h"

namespace {

using testutil::TempDir;

class highscores : public gametest::GameTest {
protected:
    void LoadData() override {
        GameTest::LoadData();
        ASSERT_TRUE(LoadPanels("hs_panels.xml"));
        app_->SetUpProfiles();
    }

    ProfileScores* Tables() { return Profile::Instance()->GetCommon()->GetScores(); }
    // count entries "E01".. with falling scores in the mode's table.
    void Fill(const char* mode, int count) {
        for (int i = 1; i <= count; ++i)
            Tables()->InsertScore(mode, std::u16string(u"E") + char16_t(u'0' + i / 10) + char16_t(u'0' + i % 10),
                                  1000 - i);
    }

    HSholder* Open(const char* panel) {
        pane_ = Panels()->AddPanel(panel, nullptr);
        return pane_ ? dynamic_cast<HSholder*>(pane_->GetCustomData()) : nullptr;
    }
    PanelControl* Control(const char* path) { return pane_ ? pane_->FindByPath<PanelControl>(path) : nullptr; }
    // The button's action, as a click runs it.
    void Click(const char* path) {
        PanelControl* control = Control(path);
        ASSERT_NE(control, nullptr) << path;
        ::highscores::Action(control);
    }
    std::string Text(const char* path) {
        PanelControl* control = Control(path);
        std::string out;
        if (control && control->FindTextSprite())
            for (char16_t c : control->FindTextSprite()->GetCharCodes())
                if (c) out += static_cast<char>(c);
        return out;
    }
    bool Shown(const char* path) {
        PanelControl* control = Control(path);
        return control && control->IsOwnVisible();
    }
    bool Enabled(const char* path) {
        PanelControl* control = Control(path);
        return control && control->IsEnabled();
    }
    int ShownRows() {
        int n = 0;
        for (int i = 1; i <= 10; ++i) n += Shown(StrFormat("back/name/%02i", i)) ? 1 : 0;
        return n;
    }

    PaneObject* pane_ = nullptr;
};

TEST_F(highscores, TheScreenOpensOnTheLocalAdventureTable) {
    HSholder* holder = Open("HSten");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetRows(), 10);
    EXPECT_TRUE(holder->IsLocalPage());
    EXPECT_EQ(Text("back/plates/mode"), "Adventure");
    EXPECT_EQ(Text("back/caption1"), "LocalScores");
    EXPECT_EQ(Text("back/switch"), "Global");
    // The adventure table has no online twin.
    EXPECT_FALSE(Shown("back/plates/inet"));
    EXPECT_FALSE(Enabled("back/switch"));
    EXPECT_FALSE(Shown("connecting"));
}

TEST_F(highscores, PagesOfTenRows) {
    struct Case {
        int entries;
        int lastPage;
        int shownRows;
        const char* maxp;
        bool next;
    };
    // Entries are added as the cases go; each case opens the screen afresh.
    const Case cases[] = {
        {0, -1, 0, "1", false},  // an empty table: nothing shown, still page 1 of 1
        {1, 0, 1, "1", false},
        {10, 0, 10, "1", false},
        {11, 1, 10, "2", true},
        {20, 1, 10, "2", true},  // exactly two pages
        {21, 2, 10, "3", true},
    };
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        for (; added < c.entries; ++added) Tables()->InsertScore("adv", u"E", 1000 - added);
        HSholder* holder = Open("HSten");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->GetLastPage(), c.lastPage);
        EXPECT_EQ(ShownRows(), c.shownRows);
        EXPECT_EQ(Text("back/plates/page/curp"), "1");
        EXPECT_EQ(Text("back/plates/page/maxp"), c.maxp);
        EXPECT_FALSE(Enabled("back/plates/page/prev_page"));
        EXPECT_EQ(Enabled("back/plates/page/next_page"), c.next);
        pane_->Release();
        Step();
    }
}

TEST_F(highscores, TheLastPageShowsTheRestAndTheButtonsFollow) {
    Fill("adv", 21);
    HSholder* holder = Open("HSten");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(Text("back/name/01"), "E01");
    EXPECT_EQ(Text("back/name/01/val"), "999");
    Click("back/plates/page/next_page");
    Click("back/plates/page/next_page");
    EXPECT_EQ(holder->GetPage(), 2);
    EXPECT_EQ(Text("back/plates/page/curp"), "3");
    EXPECT_EQ(ShownRows(), 1);
    EXPECT_EQ(Text("back/name/01"), "E21");
    EXPECT_EQ(Text("back/name/01/val"), "979");
    EXPECT_FALSE(Shown("back/name/02/val"));
    EXPECT_TRUE(Enabled("back/plates/page/prev_page"));
    EXPECT_FALSE(Enabled("back/plates/page/next_page"));
    Click("back/plates/page/next_page");  // past the last page: nothing
    EXPECT_EQ(holder->GetPage(), 2);
    for (int i = 0; i < 3; ++i) Click("back/plates/page/prev_page");
    EXPECT_EQ(holder->GetPage(), 0);
    EXPECT_EQ(ShownRows(), 10);
}

TEST_F(highscores, TheModesWrapAroundBothWays) {
    HSholder* holder = Open("HSten");
    ASSERT_NE(holder, nullptr);
    struct Case {
        const char* button;
        const char* caption;
        bool online;
    };
    const Case cases[] = {
        {"back/plates/mode/prev_mode", "Mode1", true},  // back from the first: the last
        {"back/plates/mode/next_mode", "Adventure", false},  // forward from the last: the first
        {"back/plates/mode/next_mode", "Mode0", true},
        {"back/plates/mode/next_mode", "Mode1", true},
        {"back/plates/mode/prev_mode", "Mode0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.caption);
        Click(c.button);
        EXPECT_EQ(Text("back/plates/mode"), c.caption);
        EXPECT_EQ(Enabled("back/switch"), c.online);
        EXPECT_FALSE(Shown("back/plates/inet"));  // the local page shows no period
    }
}

TEST_F(highscores, EachModeShowsItsOwnTable) {
    Fill("m0", 3);
    Tables()->InsertScore("m1", u"Solo", 5);
    HSholder* holder = Open("HSten");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(ShownRows(), 0);
    Click("back/plates/mode/next_mode");
    EXPECT_EQ(ShownRows(), 3);
    EXPECT_EQ(Text("back/name/03"), "E03");
    Click("back/plates/mode/next_mode");
    EXPECT_EQ(ShownRows(), 1);
    EXPECT_EQ(Text("back/name/01"), "Solo");
    EXPECT_EQ(Text("back/name/01/val"), "5");
}

TEST_F(highscores, ThePlayersEntryIsHighlightedOnItsOwnPageOnly) {
    ASSERT_EQ(Profile::Instance()->Add(u"Anna"), Profile::RESULT_OK);
    Fill("adv", 12);
    ASSERT_TRUE(Tables()->AddScore("adv", 1));  // last: place 12, on page 2
    HSholder* holder = Open("HSten");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->GetPlayerPlace(), 12);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Control(StrFormat("back/name/%02i", i))->GetColor(), HSholder::kNormalColour);
    }
    Click("back/plates/page/next_page");
    EXPECT_EQ(Text("back/name/03"), "Anna");
    EXPECT_EQ(Control("back/name/03")->GetColor(), HSholder::kHighlightColour);
    EXPECT_EQ(Control("back/name/03/val")->GetColor(), HSholder::kHighlightColour);
    EXPECT_EQ(Control("back/name/02")->GetColor(), HSholder::kNormalColour);
    // Back on the first page the row that showed it is plain again.
    Click("back/plates/page/prev_page");
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Control(StrFormat("back/name/%02i", i))->GetColor(), HSholder::kNormalColour);
    }
}

TEST_F(highscores, WithoutRowsNothingIsShownAndNothingPages) {
    Fill("adv", 5);
    HSholder* holder = Open("HSbare");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetRows(), 0);
    EXPECT_EQ(holder->GetLastPage(), -1);
    EXPECT_EQ(Text("back/plates/page/maxp"), "1");
    EXPECT_FALSE(Enabled("back/plates/page/next_page"));
    Click("back/plates/page/next_page");
    Click("back/plates/mode/next_mode");  // m0: empty as well
    Click("back/plates/page/prev_page");
    EXPECT_EQ(holder->GetPage(), 0);
    EXPECT_EQ(holder->GetLastPage(), -1);
}

TEST_F(highscores, ButtonsWhoseNamesAreTooShortStepNothing) {
    Fill("adv", 25);
    HSholder* holder = Open("HSten");
    ASSERT_NE(holder, nullptr);
    for (const char* name : {"next", "prev", "nextp"}) {
        SCOPED_TRACE(name);
        Click(name);
        EXPECT_EQ(holder->GetMode(), 0);
        EXPECT_EQ(holder->GetPeriod(), 0);
        EXPECT_EQ(holder->GetPage(), 0);
    }
}

TEST_F(highscores, TheSwitchWithoutAServerFileShowsNoConnecting) {
    Fill("m0", 2);
    HSholder* holder = Open("HSten");
    ASSERT_NE(holder, nullptr);
    Click("back/plates/mode/next_mode");
    ClearLog();
    Click("back/switch");
    EXPECT_NE(LogText().find("can't load data:data/%%/server.xml"), std::string::npos) << LogText();
    EXPECT_FALSE(OnlineScores::Instance()->IsConfigured());
    // Nothing would ever take it away again.
    EXPECT_FALSE(Shown("connecting"));
    EXPECT_FALSE(holder->IsLocalPage());
    EXPECT_EQ(Text("back/switch"), "Local");
    EXPECT_EQ(Text("back/caption1"), "GlobalScores");
    EXPECT_TRUE(Shown("back/plates/inet"));
    EXPECT_EQ(Text("back/plates/inet"), "Day");
    // The periods step in their order, both ways round.
    for (const char* period : {"All", "Week", "Month", "Day"}) {
        Click("back/plates/inet/next_inet");
        EXPECT_EQ(Text("back/plates/inet"), period);
    }
    Click("back/plates/inet/prev_inet");
    EXPECT_EQ(Text("back/plates/inet"), "Month");
    Click("back/switch");
    EXPECT_TRUE(holder->IsLocalPage());
    EXPECT_EQ(Text("back/switch"), "Global");
    EXPECT_EQ(Text("back/caption1"), "LocalScores");
    EXPECT_FALSE(Shown("back/plates/inet"));
    EXPECT_EQ(ShownRows(), 2);
}

TEST_F(highscores, SignalSixteenShowsTheOnlinePage) {
    HSholder* holder = Open("HSten");
    ASSERT_NE(holder, nullptr);
    Click("back/plates/mode/next_mode");
    Control("connecting")->SetVisible(true);
    GetSignal(SIGNAL_ONLINE_SCORES)->Emit(int32_t{1});
    EXPECT_FALSE(Shown("connecting"));
    EXPECT_FALSE(holder->IsLocalPage());
    EXPECT_EQ(Text("back/caption1"), "GlobalScores");
    EXPECT_TRUE(Shown("back/plates/inet"));
    // After the screen has gone the signal reaches nothing.
    pane_->Release();
    Step();
    GetSignal(SIGNAL_ONLINE_SCORES)->Emit(int32_t{1});
}

// ---- the server element and the online client ----

std::string ServerDocument(const std::string& attributes) {
    return "<?xml version=\"1.0\"?>\n<Servers><server " + attributes + "/></Servers>\n";
}

TEST_F(highscores, TheServerElementConfiguresOnlyAnUnconfiguredClientWithAllThreeAttributes) {
    OnlineScores* client = OnlineScores::Instance();
    struct Case {
        const char* attributes;
        bool configured;
    };
    const Case cases[] = {
        {R"(val="h" url="/hs")", false},
        {R"(val="h" portal="demo")", false},
        {R"(url="/hs" portal="demo")", false},
        {"", false},
        // All three, but a host no request can reach: configured, and the
        // chain ends at once with the error.
        {R"(val="a b" url="/hs" portal="demo")", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        client->Close();
        ASSERT_TRUE(app_->LoadData(home_.Write("server.xml", ServerDocument(c.attributes)).c_str()));
        EXPECT_EQ(client->IsConfigured(), c.configured);
        EXPECT_FALSE(client->IsBusy());
        EXPECT_EQ(client->HasError(), c.configured);
    }
    client->Close();
    // Configured already (a usable server, nothing asked yet): the element
    // neither replaces the connection nor asks anything.
    ASSERT_TRUE(client->Configure("127.0.0.1:9", "/hs", "demo"));
    ASSERT_TRUE(app_->LoadData(home_.Write("server.xml", ServerDocument(R"(val="a b" url="/hs" portal="x")")).c_str()));
    EXPECT_TRUE(client->IsConfigured());
    EXPECT_FALSE(client->HasError());
    EXPECT_FALSE(client->IsBusy());
    client->Close();
}

TEST_F(highscores, AConfiguredClientShowsConnectingUntilItsChainHasEnded) {
    Fill("m0", 2);
    HSholder* holder = Open("HSten");
    ASSERT_NE(holder, nullptr);
    Click("back/plates/mode/next_mode");
    // The screen reads "data/<language>/server.xml" from the working folder.
    TempDir run;
    run.Write("data/EN/server.xml", ServerDocument(R"(val="a b" url="/hs" portal="demo")"));
    ASSERT_TRUE(platform::SetWorkingDir(run.str()));
    Click("back/switch");
    ASSERT_TRUE(platform::SetWorkingDir(gametest::FixtureDir()));
    OnlineScores* client = OnlineScores::Instance();
    EXPECT_TRUE(client->IsConfigured());
    EXPECT_TRUE(Shown("connecting"));
    EXPECT_FALSE(holder->IsLocalPage());
    EXPECT_EQ(ShownRows(), 0);  // the client's tables: nothing yet

    client->Update();  // the failed chain's end: signal 16
    EXPECT_FALSE(Shown("connecting"));
    EXPECT_FALSE(holder->IsLocalPage());
    EXPECT_EQ(ShownRows(), 0);  // nothing downloaded
    // Back to the local page and online again: the client stays configured,
    // the file is not read again and nothing waits for a chain.
    Click("back/switch");
    EXPECT_EQ(ShownRows(), 2);
    ClearLog();
    Click("back/switch");
    EXPECT_EQ(LogText().find("server.xml"), std::string::npos) << LogText();
    EXPECT_FALSE(Shown("connecting"));
    EXPECT_EQ(Text("back/caption1"), "GlobalScores");

    // Closing the screen closes the client: the next visit reads the file again.
    pane_->Release();
    Step();
    Step();
    EXPECT_FALSE(client->IsConfigured());
}

}  // namespace
