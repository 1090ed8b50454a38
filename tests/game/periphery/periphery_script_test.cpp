// The high-score screen's online page in process: Anna's player files, a
// run folder that holds the build's data and "data/EN/server.xml", and the
// input script tests/fixtures/game/scripts/online_scores.txt (the local
// "m0" table, then the switch). The frames wait between them for the score
// chain, so the picture is the same whether the server answered, refused
// the connection or is gone: the downloaded tables are not kept, and the
// chain's end hides "connecting".
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/HighScores.h"
#include "platform/testing/Golden.h"
#include "platform/win/Window.h"
#include "player/OnlineScores.h"
#include "tests/common/GameRun.h"
#include "tests/common/TempDir.h"
#include "tests/player/ScoreServer.h"
#include "ui/PaneObject.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameMs = 40.0;
// The script closes the program at this frame: the run stops just before it.
constexpr int kCloseFrame = 592;

class periphery_script : public testutil::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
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

    // The script from the game's first frame up to its close.
    void Play() {
        SetStepMs(kFrameMs);
        StartGameIn(run_.str());
        ASSERT_TRUE(driver_->Load(std::string(QH_SOURCE_DIR) + "/tests/fixtures/game/scripts/online_scores.txt"));
        BeginScript();
        RunFrames(kCloseFrame);
    }

    static HSholder* Holder() {
        PaneObject* screen = FindPanelNode("highscores");
        return screen ? dynamic_cast<HSholder*>(screen->GetCustomData()) : nullptr;
    }

    void ExpectTheOnlinePage() {
        HSholder* holder = Holder();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->GetMode(), 1);  // "m0"
        EXPECT_FALSE(holder->IsLocalPage());
        EXPECT_TRUE(holder->GetNames().empty());
        PaneObject* screen = FindPanelNode("highscores");
        auto* connecting = screen->FindChild<PanelControl>("connecting");
        ASSERT_NE(connecting, nullptr);
        EXPECT_FALSE(connecting->IsOwnVisible());
        EXPECT_TRUE(OnlineScores::Instance()->IsConfigured());
        EXPECT_FALSE(OnlineScores::Instance()->IsBusy());
        platform::testing::ExpectMatchesGolden(platform::win::LastPresented(),
                                               "tests/golden/game/highscores_online.png");
    }

    testutil::TempDir run_;
};

TEST_F(periphery_script, TheOnlinePageAfterAChainAgainstTheScoreServer) {
    testutil::ScoreServer::Options options;
    options.requests = 4;
    testutil::ScoreServer server(options);
    ASSERT_TRUE(server.Listening());
    ServerAt(server.HostWithPort());
    Play();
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

TEST_F(periphery_script, TheSameOnlinePageWithTheServerGone) {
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
    EXPECT_TRUE(OnlineScores::Instance()->HasError());
    ExpectTheOnlinePage();
}

}  // namespace
