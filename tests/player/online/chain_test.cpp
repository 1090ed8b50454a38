// The score client's chains over a fake transport: what each request sends,
// how replies reach the tables, the copy number and the signal, and how a
// chain is cancelled without anyone waiting for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/player/ScoreServer.h"
#include "tests/player/online/OnlineFixture.h"

namespace {

namespace inet = platform::inet;
using testutil::ReplyDocument;
using testutil::ScoreRequest;
using testutil::ScoreServer;
using testutil::ScrambledReply;

// A transport that records every request and answers through a function of
// the request's index; a gate holds chosen exchanges until it opens.
class Recorder {
public:
    using Reply = std::function<inet::HttpReply(size_t index, const inet::HttpRequest&)>;

    explicit Recorder(Reply reply) : reply_(std::move(reply)) {}

    // The transport keeps a pointer to this recorder, so the recorder must outlive every exchange.
    // Tests therefore let their workers end before it leaves scope; the fixture's TearDown runs
    // too late for that.
    void Install() {
        inet::SetTransport(std::make_unique<inet::FakeTransport>(
            [this](const inet::HttpRequest& request) { return Answer(request); }));
    }
    std::vector<inet::HttpRequest> Requests() {
        std::lock_guard<std::mutex> hold(mutex_);
        return requests_;
    }
    size_t Count() {
        std::lock_guard<std::mutex> hold(mutex_);
        return requests_.size();
    }
    // The exchanges of these indices wait until Open.
    void HoldAt(std::vector<size_t> indices) { held_ = std::move(indices); }
    // The gate stays open once opened, so an exchange held later passes straight through. All
    // waiters are woken because several indices can be held.
    void Open() {
        std::lock_guard<std::mutex> hold(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Counts the exchanges that reached the gate and does not go down when it opens. Tests poll it
    // to know that a worker really is inside an exchange before they act.
    std::atomic<size_t> waiting{0};

private:
    // Runs on the client's worker threads, possibly for two chains at once. The index and the
    // record are made under one lock, so an index matches the request's place in Requests(), and a
    // held exchange is already counted.
    inet::HttpReply Answer(const inet::HttpRequest& request) {
        size_t index;
        {
            std::unique_lock<std::mutex> hold(mutex_);
            index = requests_.size();
            requests_.push_back(request);
            if (std::find(held_.begin(), held_.end(), index) != held_.end()) {
                ++waiting;
                // Waiting releases the mutex, so other exchanges, Count and Open can go on
                // meanwhile.
                changed_.wait(hold, [this] { return open_; });
            }
        }
        // Called without the lock, so several threads may make replies at once; whatever the
        // function captures must allow that.
        return reply_(index, request);
    }

    Reply reply_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<inet::HttpRequest> requests_;
    // HoldAt writes this without the lock, so it has to be called before the first request.
    std::vector<size_t> held_;
    bool open_ = false;
};

// ok says that a reply came at all, apart from its status; a test can change the status alone and
// keep a readable body.
inet::HttpReply Reply200(std::string body) {
    inet::HttpReply reply;
    reply.ok = true;
    reply.status = 200;
    reply.body = std::move(body);
    return reply;
}

// Unscrambles and parses the body with the test server's own code. A bad body fails the test but
// does not stop it: the caller goes on with what was read.
ScoreRequest Read(const inet::HttpRequest& request) {
    ScoreRequest read;
    EXPECT_TRUE(ScoreServer::ReadRequest(request.body, &read)) << request.body.substr(0, 40);
    return read;
}

class OnlineChain : public testutil::OnlineTest {};

TEST_F(OnlineChain, AChainAsksForEachPeriodAndSignalsOnce) {
    StoreWithAnna();
    Recorder server([](size_t, const inet::HttpRequest&) { return Reply200(ScrambledReply(ReplyDocument(kApplication))); });
    server.Install();
    ASSERT_TRUE(Client()->Configure("127.0.0.1:8080", "/hs", "demo"));
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    ASSERT_TRUE(WaitForChain());

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const char* periods[] = {"Day", "Week", "Month", "All"};
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(periods[i]);
        EXPECT_EQ(requests[i].verb, "POST");
        EXPECT_EQ(requests[i].host, "127.0.0.1");
        EXPECT_EQ(requests[i].port, 8080);
        EXPECT_EQ(requests[i].path, "/hs");
        EXPECT_EQ(requests[i].agent, "Mozilla/4.0 (compatible; MSIE 6.0b; Windows NT 5.0; .NET CLR 1.0.2914)");
        EXPECT_EQ(requests[i].headers, "Content-Type: application/x-www-form-urlencoded");
        const ScoreRequest read = Read(requests[i]);
        EXPECT_EQ(read.extracts, periods[i]);
        EXPECT_EQ(read.senderName, "Anna");
        EXPECT_EQ(read.senderId, "1");
        EXPECT_EQ(read.birthmark, "demo");
        ASSERT_EQ(read.uploads.size(), 1u) << "every request sends the same upload";
        EXPECT_EQ(read.uploads[0].mode, "m0");
    }
    // The first is the Day request of the protocol's own example, byte for byte.
    EXPECT_EQ(requests[0].body.size(), 548u);
    // A fixed text, "dat=" and the first twelve hex digits. A change made alike in the client and
    // the test server would leave the two agreeing, but would fail here.
    EXPECT_EQ(requests[0].body.substr(0, 16), "dat=0101472D2D62");

    EXPECT_EQ(signals_, 1);
    EXPECT_EQ(lastArgument_, 1);
    EXPECT_FALSE(Client()->HasError());
    // The Update that raised the signal must also have used it up, so further frames stay silent.
    for (int frame = 0; frame < 5; ++frame) Client()->Update();
    EXPECT_EQ(signals_, 1);
}

TEST_F(OnlineChain, TheProtocolsEdgeCases) {
    StoreWithAnna();
    struct Case {
        const char* what;
        int32_t period;
        std::string copyNumber;  // on every reply
        std::vector<std::string> extracts;
        int signals;
        int32_t stored;
    };
    // In these cases only the full chain signals; a single period gives 0. Each reply carries the
    // copy number, and the last column is what the profile holds afterwards: "7" is stored as 7,
    // while "0" and "-4" leave 0.
    const Case cases[] = {
        {"the week alone: no done", kOnlineWeek, "", {"Week"}, 0, 0},
        {"the day alone", kOnlineDay, "", {"Day"}, 0, 0},
        {"all time alone", kOnlineAll, "", {"All"}, 0, 0},
        {"a copy number 0 changes nothing", kOnlineChain, "0", {"Day", "Week", "Month", "All"}, 1, 0},
        {"a negative one neither", kOnlineChain, "-4", {"Day", "Week", "Month", "All"}, 1, 0},
        {"a positive one is stored", kOnlineChain, "7", {"Day", "Week", "Month", "All"}, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored values are static and would carry a copy number from one case into the next. The
        // version is set again after the reset, as in the fixture.
        Profile::ResetStoredValues();
        Profile::SetVersion(22);
        signals_ = 0;
        Recorder server([&c](size_t, const inet::HttpRequest&) {
            return Reply200(ScrambledReply(ReplyDocument(kApplication, c.copyNumber)));
        });
        server.Install();
        ASSERT_TRUE(Client()->Configure("h", "/hs", "demo"));
        ASSERT_TRUE(Client()->Request(c.period));
        ASSERT_TRUE(WaitForChain());
        std::vector<std::string> extracts;
        for (const auto& request : server.Requests()) extracts.push_back(Read(request).extracts);
        EXPECT_EQ(extracts, c.extracts);
        EXPECT_EQ(signals_, c.signals);
        EXPECT_FALSE(Client()->IsDone());
        EXPECT_EQ(Profile::GetCopyNumber(), c.stored);
        Client()->Close();
    }
}

TEST_F(OnlineChain, WithoutAPlayerTheSenderIsPlayer) {
    Recorder server([](size_t, const inet::HttpRequest&) { return Reply200(""); });
    server.Install();
    // No store at all, then a store without a current player.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // This store has tables, but nothing is added to it, so no player is current. The
        // singleton stays once it is made, so the round without a store has to come first.
        if (round == 1) {
            Profile* profile = Profile::Instance();
            profile->SetCommonFactory(&testutil::OnlineTestCommon::Create);
            profile->SetUniqueFactory(&testutil::OnlineTestUnique::Create);
            ASSERT_TRUE(profile->Init("somedata", "not used"));
        }
        ASSERT_TRUE(Client()->Configure("h", "/hs", ""));
        ASSERT_TRUE(Client()->Request(kOnlineDay));
        ASSERT_TRUE(WaitForChain());
        const ScoreRequest read = Read(server.Requests().back());
        EXPECT_EQ(read.senderName, "Player");
        EXPECT_EQ(read.senderId, "-1");
        EXPECT_EQ(read.modes, "0");
        EXPECT_EQ(read.copyNumber, "0");
        EXPECT_EQ(read.application, kApplication);
    }
}

TEST_F(OnlineChain, TheNameIsEscapedAndReadBackByTheServer) {
    Profile* store = StoreWithAnna();
    // Adding makes the new player the current one, so the request goes out under id 2 and not as
    // Anna.
    ASSERT_EQ(store->Add(u"A\"B<C&"), 0);
    Recorder server([](size_t, const inet::HttpRequest&) { return Reply200(""); });
    server.Install();
    ASSERT_TRUE(Client()->Configure("h", "/hs", "demo"));
    ASSERT_TRUE(Client()->Request(kOnlineDay));
    ASSERT_TRUE(WaitForChain());
    const ScoreRequest read = Read(server.Requests().at(0));
    EXPECT_EQ(read.senderName, "A\"B<C&");
    EXPECT_EQ(read.senderId, "2");
    // The parsed name alone would not show how the characters were written, so the raw document is
    // searched too.
    EXPECT_NE(read.document.find("sender_name=\"A&quot;B&lt;C&amp;\""), std::string::npos);
}

TEST_F(OnlineChain, TheCopyNumberWaitsForTheNextUpdateAndIsSavedOnce) {
    StoreWithAnna();
    Recorder server([](size_t, const inet::HttpRequest&) {
        return Reply200(ScrambledReply(ReplyDocument(kApplication, "5")));
    });
    server.Install();
    ASSERT_TRUE(Client()->Configure("h", "/hs", "demo"));
    ASSERT_TRUE(Client()->Request(kOnlineDay));
    // WaitFor is used rather than WaitForChain because it does not call Update: the worker is
    // finished, but nothing has reached the profile yet.
    ASSERT_TRUE(WaitFor([this] { return !Client()->IsBusy(); }));
    EXPECT_EQ(Profile::GetCopyNumber(), 0) << "the worker never touches the store";
    EXPECT_EQ(testutil::OnlineTestCommon::s_saves, 0);
    Client()->Update();
    EXPECT_EQ(Profile::GetCopyNumber(), 5);
    EXPECT_EQ(testutil::OnlineTestCommon::s_saves, 1);

    // The chain's later replies, and later chains, hand it out again: stored once.
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    ASSERT_TRUE(WaitForChain());
    EXPECT_EQ(Profile::GetCopyNumber(), 5);
    // Each of the chain's four replies brings 5 again; an unchanged number causes no second save.
    EXPECT_EQ(testutil::OnlineTestCommon::s_saves, 1);
    // The next requests carry it.
    EXPECT_EQ(Read(server.Requests().back()).copyNumber, "5");

    // A number received after Close still reaches the store.
    Profile::ResetStoredValues();
    Profile::SetVersion(22);
    ASSERT_TRUE(Client()->Request(kOnlineDay));
    // Kept by the test so that the worker's end can be watched without an Update, which would
    // store the number before Close.
    auto connection = Client()->GetConnection();
    ASSERT_TRUE(WaitFor([&connection] { return connection->busy.load() == 0; }));
    Client()->Close();
    Client()->Update();
    EXPECT_EQ(Profile::GetCopyNumber(), 5);
}

TEST_F(OnlineChain, RepliesThatAreNotReadKeepTheTables) {
    StoreWithAnna();
    struct Case {
        const char* what;
        inet::HttpReply reply;
        bool error;
        bool emptied;
        std::string refusal;  // the line each request logs, "" for none
    };
    inet::HttpReply failed;  // no reply at all
    // The body is the one of the good reply, so the 404 and 500 cases show that the status decides
    // before the body counts.
    inet::HttpReply notFound = Reply200(ScrambledReply(ReplyDocument(kApplication)));
    notFound.status = 404;
    inet::HttpReply serverError = notFound;
    serverError.status = 500;
    const std::string refused = "online: reply refused: ";
    // A bad status or no reply sets the error and keeps the entries. Text that cannot be
    // unscrambled keeps them too, but sets no error. Once the text unscrambles, the old entries
    // go, even when the document is then refused.
    const Case cases[] = {
        {"a good reply", Reply200(ScrambledReply(ReplyDocument(kApplication))), false, true, ""},
        {"404 with a valid body", notFound, true, false, ""},
        {"500 with a valid body", serverError, true, false, ""},
        {"no reply", failed, true, false, ""},
        {"HTML", Reply200("<html>down</html>"), false, false,
         refused + "not scrambled text (a character that is no hex digit)"},
        {"not XML", Reply200(ScrambledReply("down")), false, true,
         refused + "bad XML: Error document empty."},
        {"another application", Reply200(ScrambledReply(ReplyDocument("Other"))), false, true,
         refused + "for another application: \"Other\""},
        {"a negative copy number", Reply200(ScrambledReply(ReplyDocument(kApplication, "-7"))), false, true,
         refused + "the copy number \"-7\" is not a number from 1 to 2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signals_ = 0;
        // The log runs on through the cases; the lines counted here are cut off below, so that
        // this case's own remain.
        const size_t before = LogLines(refused).size();
        Recorder server([&c](size_t, const inet::HttpRequest&) { return c.reply; });
        server.Install();
        ASSERT_TRUE(Client()->Configure("h", "/hs", "demo"));
        // Relies on the periods being consecutive numbers from kOnlineAll up to kOnlineDay. Each
        // gets an entry, so a count of 1 later means kept and 0 means emptied.
        for (int32_t period = kOnlineAll; period <= kOnlineDay; ++period) Client()->AddEntry(period, "m0", u"x", 1, 9);
        ASSERT_TRUE(Client()->Request(kOnlineChain));
        ASSERT_TRUE(WaitForChain());
        EXPECT_EQ(server.Count(), 4u) << "the chain goes on";
        EXPECT_EQ(signals_, 1);
        EXPECT_EQ(Client()->HasError(), c.error);
        for (int32_t period = kOnlineAll; period <= kOnlineDay; ++period) {
            EXPECT_EQ(Client()->GetEntryCount(period, "m0"), c.emptied ? 0 : 1) << period;
        }
        // One line per request of the chain says why its reply was not taken.
        std::vector<std::string> lines = LogLines(refused);
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(lines, c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>(4, c.refusal));
    }
}

TEST_F(OnlineChain, ANewRequestCancelsTheRunningChain) {
    StoreWithAnna();
    std::atomic<int> answered{0};
    Recorder server([&answered](size_t, const inet::HttpRequest&) {
        ++answered;
        return Reply200(ScrambledReply(ReplyDocument(kApplication)));
    });
    server.HoldAt({0});
    server.Install();
    ASSERT_TRUE(Client()->Configure("h", "/hs", "demo"));
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    // Without this wait the second Request could come before the first worker is in its exchange,
    // and index 0 might then belong to the new chain.
    ASSERT_TRUE(WaitFor([&server] { return server.waiting.load() == 1; }));
    // The first chain waits in its Day exchange; a new chain replaces it at once.
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    // The held Day request and the new chain's four make 5: the new chain reaches its last period
    // while the old exchange is still held.
    ASSERT_TRUE(WaitFor([&server] { return server.Count() == 5; }));
    server.Open();
    ASSERT_TRUE(WaitForChain());
    // Had the old chain gone on to Week, Month and All, there would be 8.
    EXPECT_EQ(server.Count(), 5u) << "the cancelled chain asked for nothing more";
    EXPECT_EQ(signals_, 1);
    EXPECT_FALSE(Client()->HasError()) << "a cancelled exchange is no error of the new chain";
}

TEST_F(OnlineChain, CloseLeavesARunningChainWithoutWaiting) {
    StoreWithAnna();
    Recorder server([](size_t, const inet::HttpRequest&) {
        return Reply200(ScrambledReply(ReplyDocument(kApplication, "5")));
    });
    server.HoldAt({0});
    server.Install();
    ASSERT_TRUE(Client()->Configure("h", "/hs", "demo"));
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    ASSERT_TRUE(WaitFor([&server] { return server.waiting.load() == 1; }));
    // Taken before Close: afterwards the client no longer reports the worker, and this counter
    // still shows when it ends.
    auto connection = Client()->GetConnection();
    // The exchange is held, so an Update that waited for it would hang here.
    for (int frame = 0; frame < 50; ++frame) Client()->Update();
    Client()->Close();  // returns while the exchange is still held
    EXPECT_FALSE(Client()->IsConfigured());
    EXPECT_FALSE(Client()->IsBusy());
    server.Open();
    // The worker must end before the recorder leaves scope, and before the checks that nothing
    // came of its reply.
    ASSERT_TRUE(WaitFor([&connection] { return connection->busy.load() == 0; }));
    for (int frame = 0; frame < 5; ++frame) Client()->Update();
    EXPECT_EQ(signals_, 0);
    EXPECT_EQ(server.Count(), 1u);
    // The reply carried 5, but Close came before it arrived. In the copy number test the reply had
    // been read first, so there the number is stored.
    EXPECT_EQ(Profile::GetCopyNumber(), 0) << "a cancelled exchange's reply is not read";
}

TEST_F(OnlineChain, ConfigureAndCloseMidChainRepeatedly) {
    StoreWithAnna();
    Recorder server([](size_t, const inet::HttpRequest&) { return Reply200(ScrambledReply(ReplyDocument(kApplication))); });
    server.Install();
    for (int round = 0; round < 100; ++round) {
        ASSERT_TRUE(Client()->Configure("h", "/hs", "demo"));
        ASSERT_TRUE(Client()->Request(kOnlineChain));
        // Odd rounds end in Close; even rounds leave the chain running for the next Configure to
        // replace. The last round, 99, is odd, so workers may still run that the client no longer
        // counts.
        if (round % 2) Client()->Close();
    }
    ASSERT_TRUE(WaitForChain());
    // Chains that Close left running may still be asking the transport: they
    // end here, while the recorder that answers them still lives (the
    // fixture's end comes after the recorder is gone).
    EndClient();
}

TEST_F(OnlineChain, RequestAnswersWhetherAWorkerStarted) {
    EXPECT_FALSE(Client()->Request(kOnlineChain)) << "not configured";
    // A path without a leading slash is refused; the same call with "/p" succeeds below.
    ASSERT_FALSE(Client()->Configure("h", "p", "demo"));
    EXPECT_FALSE(Client()->Request(kOnlineChain)) << "nowhere to send";
    EXPECT_FALSE(Client()->IsBusy());
    Recorder server([](size_t, const inet::HttpRequest&) { return Reply200(""); });
    server.Install();
    ASSERT_TRUE(Client()->Configure("h", "/p", "demo"));
    EXPECT_TRUE(Client()->Request(kOnlineDay));
    ASSERT_TRUE(WaitForChain());
    EXPECT_EQ(server.Count(), 1u);
}

}  // namespace
