// The high-score screen's online page played by node names through the walk
// driver: Anna's player files, a run folder that holds the build's data and
// "data/EN/server.xml", then the menu's "highscores", the local "m0" table
// ("next_mode") and the switch. The walk waits for the score chain before
// each frame, so the picture is the same whether the server answered,
// refused the connection or is gone: the downloaded tables are not kept, and
// the chain's end hides "connecting".
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/HighScores.h"
#include "player/OnlineScores.h"
#include "tests/common/TempDir.h"
#include "tests/common/WalkFixture.h"
#include "tests/player/ScoreServer.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

namespace fs = std::filesystem;

class periphery_online : public testutil::FlowWalkTest {
protected:
    void SetUp() override {
        FlowWalkTest::SetUp();
        // Anna (id 1, current) and her file, as the whole-program check writes them.
        const fs::path profiles = home_.path() / "Documents" / "Brass Otter" / "Quillhart" / "Profiles";
        fs::create_directories(profiles);
        const fs::path fixtures = fs::path(QH_BINARY_DIR) / "fixtures" / "player";
        fs::copy_file(fixtures / "common-anna.dat", profiles / "common.dat");
        fs::copy_file(fixtures / "anna.prf", profiles / "e9e30472.prf");
        // The build's run folder seen through links, with the server file beside.
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QH_BINARY_DIR) / "game"))
            fs::create_symlink(entry.path(), run_.path() / entry.path().filename());
    }

    void ServerAt(const std::string& host) {
        run_.Write("data/EN/server.xml", "<server val=\"" + host + "\" url=\"/hs\" portal=\"demo\"/>\n");
    }

    // The menu's high scores, the local table of "m0", then the switch to
    // the online page; the pointer off the controls.
    void Play() {
        walk::Options options;
        options.runDir = run_.str();
        StartWalk(options);
        ASSERT_FALSE(HasFatalFailure());
        // A modal dialog takes input, and so counts as settled, before its
        // fade-in has ended: the shot waits a second of game time for the
        // page to be drawn whole (only the menu's own loops move then).
        Steps({"click MainMenu/highscores", "click highscores/next_mode", "click highscores/switch",
               "move 781.25 578.125", "wait 1"});
    }

    static HSholder* Holder() {
        PaneObject* screen = Open("highscores");
        return screen ? dynamic_cast<HSholder*>(screen->GetCustomData()) : nullptr;
    }

    void ExpectTheOnlinePage() {
        HSholder* holder = Holder();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->GetMode(), 1);  // "m0"
        EXPECT_FALSE(holder->IsLocalPage());
        EXPECT_TRUE(holder->GetNames().empty());
        auto* connecting = Open("highscores")->FindChild<PanelControl>("connecting");
        ASSERT_NE(connecting, nullptr);
        EXPECT_FALSE(connecting->IsOwnVisible());
        EXPECT_TRUE(OnlineScores::Instance()->IsConfigured());
        EXPECT_FALSE(OnlineScores::Instance()->IsBusy());
        ExpectShotMatches("online", "tests/golden/game/highscores_online.png");
    }

    testutil::TempDir run_;
};

TEST_F(periphery_online, TheOnlinePageAfterAChainAgainstTheScoreServer) {
    testutil::ScoreServer::Options options;
    options.requests = 4;
    testutil::ScoreServer server(options);
    ASSERT_TRUE(server.Listening());
    ServerAt(server.HostWithPort());
    Play();
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheOnlinePage();
    ASSERT_TRUE(server.WaitUntilStopped());
    const std::vector<testutil::ScoreRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const char* const periods[] = {"Day", "Week", "Month", "All"};
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(requests[i].ok);
        EXPECT_EQ(requests[i].extracts, periods[i]);
        EXPECT_EQ(requests[i].senderName, "Anna");
        EXPECT_EQ(requests[i].senderId, "1");
    }
}

TEST_F(periphery_online, TheSameOnlinePageWithTheServerGone) {
    uint16_t port = 0;
    {
        // A port that was just listening and is closed now.
        testutil::ScoreServer::Options options;
        testutil::ScoreServer gone(options);
        ASSERT_TRUE(gone.Listening());
        port = gone.Port();
        gone.Stop();
    }
    ServerAt("127.0.0.1:" + std::to_string(port));
    Play();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(OnlineScores::Instance()->HasError());
    ExpectTheOnlinePage();
}

}  // namespace
