// The score client's tests: a profile store of test classes in a temporary
// folder (one online table "m0", one local table "adv"), the application
// named as the game is, and helpers that make the server's replies and wait
// for a chain by pumping the client's Update between checks.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/Signal.h"
#include "platform/net/Inet.h"
#include "player/OnlineScores.h"
#include "player/OnlineWininet.h"
#include "player/Profile.h"
#include "tests/common/AppFixture.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"

namespace testutil {

class OnlineTestCommon : public ProfileCommon {
public:
    bool Init(const char*) override {
        GetScores()->AddTable("adv", false);
        GetScores()->AddTable("m0", true);
        return true;
    }
    bool Save(Saver&) override {
        ++s_saves;
        return true;
    }
    bool Load(Saver&) override { return true; }
    static ProfileCommon* Create() { return new OnlineTestCommon(); }
    static inline int s_saves = 0;
};

class OnlineTestUnique : public ProfileUnique {
public:
    bool Init(ProfileCommon*) override { return true; }
    bool Save(Saver&) override { return true; }
    bool Load(Saver&) override { return true; }
    static ProfileUnique* Create() { return new OnlineTestUnique(); }
};

// The reply a server gives: a document scrambled (no "dat=").
inline std::string ScrambledReply(const std::string& document) { return OnlineWininet::Scramble(document); }

// A reply document of the score protocol for the application.
inline std::string ReplyDocument(const std::string& application, const std::string& copyNumber = "") {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<HighestScores application=\"" + application + "\"";
    if (!copyNumber.empty()) text += " copy_number=\"" + copyNumber + "\"";
    text += ">\n\t<Mode name=\"m0\" Length=\"1\">\n\t\t<CurrentPlayer name=\"Anna\" id=\"1\" score=\"50\"/>\n"
            "\t\t<Player name=\"Anna\" score=\"50\" id=\"1\"/>\n\t</Mode>\n</HighestScores>\n";
    return text;
}

class OnlineTest : public ::testing::Test {
protected:
    static constexpr const char* kApplication = "Quillhart";

    void SetUp() override {
        Profile::ResetStoredValues();
        Profile::SetVersion(22);
        OnlineTestCommon::s_saves = 0;
        app_ = std::make_unique<AppWithName>();
        app_->SetDataFolder(dir_.str().c_str());
        SetLogPath(dir_ / "log.txt");
        signal_.Connect(GetSignal(SIGNAL_ONLINE_SCORES), &OnlineTest::OnSignal, this);
    }
    void TearDown() override {
        signal_.Disconnect();
        EndClient();
        platform::inet::SetTransport(nullptr);
        app_.reset();
        SetLogPath("");
        Profile::ResetStoredValues();
    }

    // The store with the test classes and the player "Anna" (id 1), whose
    // "m0" entry holds 50.
    Profile* StoreWithAnna() {
        Profile* profile = Profile::Instance();
        profile->SetCommonFactory(&OnlineTestCommon::Create);
        profile->SetUniqueFactory(&OnlineTestUnique::Create);
        EXPECT_TRUE(profile->Init("somedata", "not used"));
        EXPECT_EQ(profile->Add(u"Anna"), 0);
        EXPECT_TRUE(profile->GetCommon()->AddScore("m0", 50));
        OnlineTestCommon::s_saves = 0;
        return profile;
    }

    OnlineScores* Client() { return OnlineScores::Instance(); }
    // The client's destructor ends its workers, those Close left running too.
    void EndClient() { singletons_.Reset(); }

    // Pumps the client's Update until no worker of its connection runs (a
    // generous real-time limit keeps a hung chain from hanging the suite),
    // then once more so a finished chain raises its signal. False on the limit.
    bool WaitForChain() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Client()->IsBusy()) {
            Client()->Update();
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        Client()->Update();
        return true;
    }

    // Waits, without Update, until the condition holds (false on the limit).
    template <class Condition>
    static bool WaitFor(Condition condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    }

    // The log's lines that begin with prefix, in order.
    std::vector<std::string> LogLines(const std::string& prefix) const {
        std::vector<std::string> lines;
        std::istringstream log(ReadFile(dir_ / "log.txt"));
        for (std::string line; std::getline(log, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    int signals_ = 0;
    int lastArgument_ = 0;

private:
    class AppWithName : public TestApp {
    public:
        AppWithName() { name_ = kApplication; }
    };
    void OnSignal(int32_t argument) {
        ++signals_;
        lastArgument_ = argument;
    }

    SingletonScope singletons_;
    TempDir dir_;
    std::unique_ptr<TestApp> app_;
    Signal signal_;
};

}  // namespace testutil
