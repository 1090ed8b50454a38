// The score client's whole chains with the curl transport against servers on
// the loopback: the score server, broken and hostile servers, a held reply,
// a trickle, a closed port, and the score server as a program.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/Transports.h"
#include "platform/net/curl/CurlTransport.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "tests/common/TempDir.h"
#include "tests/player/ScoreServer.h"
#include "tests/player/online/OnlineFixture.h"

namespace {

namespace inet = platform::inet;
using platform::testing::HttpAnswer;
using platform::testing::HttpRecord;
using platform::testing::LoopbackHttpServer;
using testutil::ReplyDocument;
using testutil::ScoreServer;
using testutil::ScrambledReply;

// Fixture that runs the score client's real request chain over the curl transport. SetUp installs
// the transport before a test body configures a connection, and the two table helpers let a test
// tell a reply that was taken from one that was passed over.
class OnlineCurl : public testutil::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // The curl row of the transports' table, as the default would make it.
        std::unique_ptr<inet::ITransport> transport = inet::MakeTransport("curl");
        // The raw pointer has to be taken before the move below gives the object away. If the
        // table hands out another type, the cast yields null and the assert ends the set-up before
        // that transport is installed.
        curl_ = dynamic_cast<inet::CurlTransport*>(transport.get());
        ASSERT_NE(curl_, nullptr);
        inet::SetTransport(std::move(transport));
    }
    // Fills each downloaded table with one entry, to see whether a reply emptied it.
    void FillTables() {
        // Needs a configured connection, since entries added without one are dropped, and has to
        // run before Request so that the replies find something to empty.
        for (int32_t period = kOnlineAll; period <= kOnlineDay; ++period) Client()->AddEntry(period, "m0", u"x", 1, 9);
    }
    // After FillTables the sum is 4 when no reply touched the tables and 0 when the chain emptied
    // them all.
    int TablesKept() {
        int kept = 0;
        for (int32_t period = kOnlineAll; period <= kOnlineDay; ++period) kept += Client()->GetEntryCount(period, "m0");
        return kept;
    }
    // Not owned: the object was moved into SetTransport. It is kept so that a test can change the
    // timeouts.
    inet::CurlTransport* curl_ = nullptr;
};

// An empty text counts as a failure, so a body of just "dat=" does not pass as scrambled data.
bool IsUpperHex(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// One kOnlineChain request becomes four POSTs, sent in the order Day, Week, Month, All, with a
// single signal at the end.
TEST_F(OnlineCurl, AGoodServerHearsFourRequestsAndHandsOutTheCopyNumber) {
    StoreWithAnna();
    ScoreServer::Options options;
    options.copyNumber = "5";
    options.requests = 4;
    ScoreServer server(options);
    ASSERT_TRUE(server.Listening());
    ASSERT_TRUE(Client()->Configure(server.HostWithPort().c_str(), "/hs", "demo"));
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    ASSERT_TRUE(WaitForChain());

    const auto requests = server.Requests();
    // Fatal, because the loop below indexes periods, which has four names, by the position of the
    // request.
    ASSERT_EQ(requests.size(), 4u);
    const char* periods[] = {"Day", "Week", "Month", "All"};
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(periods[i]);
        const HttpRecord& http = requests[i].http;
        EXPECT_EQ(http.method, "POST");
        EXPECT_EQ(http.path, "/hs");
        // Fatal, because substr(4) on the next line throws when the body is shorter than four
        // characters.
        ASSERT_EQ(http.body.substr(0, 4), "dat=");
        EXPECT_TRUE(IsUpperHex(http.body.substr(4)));
        EXPECT_EQ(http.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0b; Windows NT 5.0; .NET CLR 1.0.2914)");
        EXPECT_EQ(http.Header("Content-Type"), "application/x-www-form-urlencoded");
        // libcurl can add "Expect: 100-continue" to a larger POST and then wait for the server's
        // go-ahead, so its absence is checked explicitly.
        EXPECT_FALSE(http.HasHeader("Expect"));
        // The fields below come from the server's reading of the document and mean nothing if that
        // reading failed.
        ASSERT_TRUE(requests[i].ok);
        EXPECT_EQ(requests[i].extracts, periods[i]);
        EXPECT_EQ(requests[i].senderName, "Anna");
        EXPECT_EQ(requests[i].modes, "1");
    }
    // After "dat=" come twelve hex digits, which stand for the first six bytes of the document.
    // The byte-exact request test in online_test.cpp expects the same prefix.
    EXPECT_EQ(requests[0].http.body.substr(0, 16), "dat=0101472D2D62");
    EXPECT_EQ(signals_, 1);
    EXPECT_FALSE(Client()->HasError());
    EXPECT_EQ(Profile::GetCopyNumber(), 5);
    // One save covers the whole chain, although four replies came in.
    EXPECT_EQ(testutil::OnlineTestCommon::s_saves, 1);
}

// The same answer is given to all four requests of a chain. A failed transfer or HTTP status sets
// the error and keeps the tables; a body that is not scrambled text keeps them without an error; a
// body that unscrambles empties them, even when its document is then turned down.
TEST_F(OnlineCurl, BrokenAndHostileServersCostAtMostAFailedChain) {
    StoreWithAnna();
    const std::string good = ScrambledReply(ReplyDocument(kApplication, "5"));
    std::string lower = good;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string nested = "<HighestScores application=\"Quillhart\" copy_number=\"5\">";
    // Left open, the elements add 120000 bytes to a root tag of 55, so the reply has 240110 hex
    // digits and stays below the 262144 limit. Closing tags would push it over, and the length
    // check would answer instead of the depth check.
    for (int i = 0; i < 40000; ++i) nested += "<a>";

    // Takes the answer by value, applies one change and returns it, so that a row of the table can
    // alter a single field in place.
    auto with = [](HttpAnswer answer, auto change) {
        change(answer);
        return answer;
    };
    // No row has both error and read set. Both false means that the reply was ignored without
    // counting as a failure.
    struct Case {
        const char* what;
        HttpAnswer answer;
        bool error;
        bool read;      // the tables were emptied
        int32_t stored;  // the copy number afterwards
    };
    // The 404 and 500 rows carry the good body to show that the status alone decides. The NUL row
    // replaces the character at index 6, so the length stays the same. A bad copy number does not
    // stop the tables from being emptied; it just leaves the stored number at 0.
    const Case cases[] = {
        {"good", HttpAnswer::Ok(good), false, true, 5},
        {"404 with a valid body", HttpAnswer::WithStatus(404, good), true, false, 0},
        {"500 with a valid body", HttpAnswer::WithStatus(500, good), true, false, 0},
        {"HTML", HttpAnswer::Ok("<html><body>maintenance</body></html>", "text/html"), false, false, 0},
        {"the request's prefix", HttpAnswer::Ok("dat=" + good), false, false, 0},
        {"a NUL", HttpAnswer::Ok(good.substr(0, 6) + std::string(1, '\0') + good.substr(7)), false, false, 0},
        {"lower-case hex", HttpAnswer::Ok(lower), false, true, 5},
        {"odd length", HttpAnswer::Ok(good + "F"), false, true, 5},
        {"not XML", HttpAnswer::Ok(ScrambledReply("no document here")), false, true, 0},
        {"another root", HttpAnswer::Ok(ScrambledReply("<Scores application=\"Quillhart\" copy_number=\"5\"/>")), false,
         true, 0},
        {"another application", HttpAnswer::Ok(ScrambledReply(ReplyDocument("Other", "5"))), false, true, 0},
        {"Content-Length 1000 then 10 bytes", with(HttpAnswer::Ok("0123456789"), [](HttpAnswer& a) { a.claimedLength = 1000; }),
         true, false, 0},
        {"garbage status line", with(HttpAnswer::Ok(good), [](HttpAnswer& a) { a.statusLine = "HELLO THERE"; }), true, false,
         0},
        {"1 MiB of headers", with(HttpAnswer::Ok(good), [](HttpAnswer& a) { a.paddingHeaderBytes = 1024 * 1024; }), true,
         false, 0},
        {"20 MiB chunked", with(HttpAnswer::Ok(""), [](HttpAnswer& a) { a.chunkedBytes = 20 * 1024 * 1024; }), true,
         false, 0},
        {"40000 nested elements", HttpAnswer::Ok(ScrambledReply(nested)), false, true, 0},
        {"copy number abc", HttpAnswer::Ok(ScrambledReply(ReplyDocument(kApplication, "abc"))), false, true, 0},
        {"copy number 5x", HttpAnswer::Ok(ScrambledReply(ReplyDocument(kApplication, "5x"))), false, true, 0},
        {"copy number 99999999999", HttpAnswer::Ok(ScrambledReply(ReplyDocument(kApplication, "99999999999"))), false,
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, the 5 stored by the first row would still be there for the rows that
        // expect 0.
        Profile::ResetStoredValues();
        Profile::SetVersion(22);
        signals_ = 0;
        LoopbackHttpServer server([&c](const HttpRecord&) { return c.answer; });
        ASSERT_TRUE(server.Listening());
        ASSERT_TRUE(Client()->Configure(server.HostWithPort().c_str(), "/hs", "demo"));
        // Comes after Configure, because a new connection starts with empty tables.
        FillTables();
        ASSERT_TRUE(Client()->Request(kOnlineChain));
        ASSERT_TRUE(WaitForChain());
        // A failed request does not cut the chain short: the remaining periods are still asked
        // for.
        EXPECT_EQ(server.Requests().size(), 4u) << "the chain goes on";
        EXPECT_EQ(signals_, 1);
        EXPECT_EQ(Client()->HasError(), c.error);
        EXPECT_EQ(TablesKept(), c.read ? 0 : 4);
        EXPECT_EQ(Profile::GetCopyNumber(), c.stored);
        Client()->Close();
    }
}

// Close is called while a worker waits inside an exchange. It must return at once, cancel that
// exchange and let nothing of the reply through.
TEST_F(OnlineCurl, CloseReturnsWhileTheReplyIsHeld) {
    StoreWithAnna();
    HttpAnswer held = HttpAnswer::Ok(ScrambledReply(ReplyDocument(kApplication, "5")));
    held.hold = true;
    LoopbackHttpServer server([&held](const HttpRecord&) { return held; });
    ASSERT_TRUE(server.Listening());
    ASSERT_TRUE(Client()->Configure(server.HostWithPort().c_str(), "/hs", "demo"));
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    // Makes sure that the exchange has really begun; otherwise Close could come before the worker
    // has anything to cancel.
    ASSERT_TRUE(server.WaitForRequests(1));
    // Fetched before Close, after which the client is no longer configured, so that the worker's
    // busy count can still be watched.
    auto connection = Client()->GetConnection();
    for (int frame = 0; frame < 50; ++frame) {
        Client()->Update();
        EXPECT_TRUE(Client()->IsBusy());
    }
    EXPECT_EQ(signals_, 0);
    Client()->Close();  // the reply is still held: Close did not wait for it
    EXPECT_FALSE(Client()->IsConfigured());
    // This wait has to come before Release: it shows that the cancel ended the exchange and not
    // the arriving reply.
    ASSERT_TRUE(WaitFor([&connection] { return connection->busy.load() == 0; })) << "the cancel ends the exchange";
    server.Release();
    // These polls would deliver a late result if one had been kept. No signal, no second request
    // and no copy number may follow, although the held reply carries a 5.
    for (int frame = 0; frame < 5; ++frame) Client()->Update();
    EXPECT_EQ(signals_, 0);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Profile::GetCopyNumber(), 0);
}

TEST_F(OnlineCurl, ATrickleTimesOut) {
    StoreWithAnna();
    // Set before Request, so that the short limits already hold for the first exchange of the
    // chain.
    curl_->SetTimeoutsForTest(200, 1000);
    HttpAnswer slow = HttpAnswer::Ok(ScrambledReply(ReplyDocument(kApplication)));
    slow.trickleMs = 1000;
    LoopbackHttpServer server([&slow](const HttpRecord&) { return slow; });
    ASSERT_TRUE(server.Listening());
    ASSERT_TRUE(Client()->Configure(server.HostWithPort().c_str(), "/hs", "demo"));
    FillTables();
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    ASSERT_TRUE(WaitForChain());
    EXPECT_EQ(signals_, 1);
    EXPECT_TRUE(Client()->HasError());
    // A reply that was cut off by the timeout is not read, so the entries stay.
    EXPECT_EQ(TablesKept(), 4);
}

TEST_F(OnlineCurl, AClosedPortEndsTheChainWithTheError) {
    StoreWithAnna();
    std::string host;
    {
        // The inner scope obtains a port that was just in use and closes it again; the address is
        // copied out before the server is destroyed.
        LoopbackHttpServer gone([](const HttpRecord&) { return HttpAnswer::Ok(""); });
        ASSERT_TRUE(gone.Listening());
        host = gone.HostWithPort();
    }
    ASSERT_TRUE(Client()->Configure(host.c_str(), "/hs", "demo"));
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    ASSERT_TRUE(WaitForChain());
    EXPECT_EQ(signals_, 1);
    EXPECT_TRUE(Client()->HasError());
}

TEST_F(OnlineCurl, MalformedAddressesEndTheChainWithTheError) {
    // The hosts fail on a space, a user part, a slash and a port above 65535; the paths on a
    // missing leading slash and a fragment.
    const std::pair<const char*, const char*> addresses[] = {
        {"a b", "/hs"}, {"h@x", "/hs"}, {"x/y", "/hs"}, {"h:70000", "/hs"}, {"127.0.0.1", "p"}, {"127.0.0.1", "/a#b"},
    };
    for (const auto& [host, path] : addresses) {
        SCOPED_TRACE(std::string(host) + " " + path);
        signals_ = 0;
        EXPECT_FALSE(Client()->Configure(host, path, "demo"));
        EXPECT_FALSE(Client()->Request(kOnlineChain));
        // One Update is enough here: no worker was started, so the chain has already ended when
        // Request returns false.
        Client()->Update();
        EXPECT_EQ(signals_, 1);
        EXPECT_TRUE(Client()->HasError());
    }
}

TEST_F(OnlineCurl, CloseAndConfigureMidChainRepeatedly) {
    StoreWithAnna();
    ScoreServer server(ScoreServer::Options{});
    ASSERT_TRUE(server.Listening());
    for (int round = 0; round < 100; ++round) {
        ASSERT_TRUE(Client()->Configure(server.HostWithPort().c_str(), "/hs", "demo"));
        ASSERT_TRUE(Client()->Request(kOnlineChain));
        // The remainder by 4 polls for 0 to 3 frames, and the remainder by 3 chooses between Close
        // and letting the next Configure replace a running chain. Any twelve rounds in a row cover
        // all the combinations; round 4, for instance, polls no frame and does not close.
        for (int frame = 0; frame < round % 4; ++frame) Client()->Update();
        if (round % 3 == 0) Client()->Close();
    }
    ASSERT_TRUE(WaitForChain());
    EXPECT_FALSE(Client()->HasError());
    // Workers of closed connections may still run: the client's end joins them.
}

TEST_F(OnlineCurl, TheServerProgramRecordsEachRequest) {
    StoreWithAnna();
    testutil::TempDir dir;
    const std::string portFile = dir / "port";
    const std::string record = dir / "req.tsv";
    platform::testing::ChildProcess program;
    ASSERT_TRUE(program.Start({std::string(QH_BINARY_DIR) + "/tests/player/qh_scoreserver", "--port-file", portFile,
                               "--record", record, "--requests", "4"}));
    std::string port;
    // The program reports its port through the file, which may not exist yet or may still be
    // empty, so it is opened afresh on each try.
    ASSERT_TRUE(WaitFor([&] {
        std::ifstream in(portFile);
        return static_cast<bool>(std::getline(in, port)) && !port.empty();
    }));
    ASSERT_TRUE(Client()->Configure(("127.0.0.1:" + port).c_str(), "/hs", "demo"));
    ASSERT_TRUE(Client()->Request(kOnlineChain));
    ASSERT_TRUE(WaitForChain());
    EXPECT_FALSE(Client()->HasError());
    // The program ends by itself after its four requests. Waiting for that first means the record
    // is complete when it is read below.
    const auto status = program.Wait();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    std::ifstream in(record);
    std::stringstream lines;
    lines << in.rdbuf();
    EXPECT_EQ(lines.str(), "Day\tAnna\t1\nWeek\tAnna\t1\nMonth\tAnna\t1\nAll\tAnna\t1\n");
}

}  // namespace
