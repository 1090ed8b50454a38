// The curl transport through the facade, against the loopback server: what
// goes out on the wire, which replies count as complete, and how broken or
// hostile servers end an exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/Inet.h"
#include "platform/net/Transports.h"
#include "platform/net/curl/CurlTransport.h"
#include "platform/testing/LoopbackHttpServer.h"

namespace {

namespace inet = platform::inet;
using inet::Handle;
using platform::testing::HttpAnswer;
using platform::testing::HttpRecord;
using platform::testing::LoopbackHttpServer;

constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 6.0b; Windows NT 5.0; .NET CLR 1.0.2914)";
constexpr const char* kFormType = "Content-Type: application/x-www-form-urlencoded";

// The defaults double as the result of a request that could not be opened: not sent, status 0,
// empty body.
struct Outcome {
    bool sent = false;
    int status = 0;
    std::string body;
};

class CurlExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // The curl row of the transports' table, as the default would make it.
        std::unique_ptr<inet::ITransport> transport = inet::MakeTransport("curl");
        // The raw pointer is taken before the move below empties the unique_ptr. The cast gives
        // null both for an unknown name and for a transport of another class, so the assertion
        // catches either. The facade owns the object: curl_ may be used only while this transport
        // stays installed.
        curl_ = dynamic_cast<inet::CurlTransport*>(transport.get());
        ASSERT_NE(curl_, nullptr);
        inet::SetTransport(std::move(transport));
    }
    void TearDown() override { inet::SetTransport(nullptr); }

    // One exchange as the score client makes it: POST with the form header,
    // the reply read 1023 bytes at a time.
    static Outcome Post(const std::string& hostWithPort, const char* path, const std::string& body,
                        std::function<void(Handle session, Handle request)> opened = nullptr) {
        Outcome outcome;
        const Handle session = inet::Open(kAgent);
        const Handle connection = inet::Connect(session, hostWithPort.c_str(), 80);
        const Handle request = inet::OpenRequest(connection, "POST", path);
        if (!request) {
            // Closing the session is enough here, because it also closes a connection opened under
            // it.
            inet::CloseHandle(session);
            return outcome;
        }
        // The hook runs on the calling thread, after both handles exist and before SendRequest
        // blocks. A test that cancels from another thread needs exactly this moment to learn the
        // handles.
        if (opened) opened(session, request);
        outcome.sent = inet::SendRequest(request, kFormType, static_cast<uint32_t>(std::strlen(kFormType)),
                                         body.data(), static_cast<uint32_t>(body.size()));
        // Status and body are read even after a failed send, so that the tests can check that a
        // failure leaves 0 and nothing to read.
        outcome.status = inet::QueryStatus(request);
        char buffer[1023];
        uint32_t read = 0;
        while (inet::ReadFile(request, buffer, sizeof buffer, &read) && read) outcome.body.append(buffer, read);
        // The results of the closes are ignored on purpose: a test may have closed the session
        // from another thread by now, and then these handles are already gone and each close
        // returns false.
        inet::CloseHandle(request);
        inet::CloseHandle(connection);
        inet::CloseHandle(session);
        return outcome;
    }

    inet::CurlTransport* curl_ = nullptr;
};

// Changes only the number of requests a server takes and keeps the other limits at their defaults.
// Tests that end with WaitUntilStopped pass the exact number they send, so the server can finish
// by itself.
LoopbackHttpServer::Limits Answering(size_t requests) {
    LoopbackHttpServer::Limits limits;
    limits.requests = requests;
    return limits;
}

TEST_F(CurlExchange, SendsTheAgentTheFormAndTheBodyExactly) {
    LoopbackHttpServer server([](const HttpRecord&) { return HttpAnswer::Ok("4142"); }, Answering(1));
    ASSERT_TRUE(server.Listening());
    // Long enough that a client left to itself would ask "Expect: 100-continue".
    std::string body = "dat=";
    // Since 7 and 16 share no factor, the digits run through all sixteen before repeating (0, 7,
    // E, 5, ...), so a lost or shifted piece would show in the comparison. The body is 4 + 3000 =
    // 3004 bytes.
    for (int i = 0; i < 3000; ++i) body += "0123456789ABCDEF"[(i * 7) % 16];
    const Outcome outcome = Post(server.HostWithPort(), "/scores/post.php?v=1", body);
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, "4142");

    const std::vector<HttpRecord> requests = server.Requests();
    // Must be an ASSERT, because the next line indexes the first record.
    ASSERT_EQ(requests.size(), 1u);
    const HttpRecord& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/scores/post.php?v=1");
    EXPECT_EQ(r.Header("User-Agent"), kAgent);
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The Host header has to carry the port as well, since the loopback server does not listen on
    // HTTP's default port.
    EXPECT_EQ(r.Header("Host"), server.HostWithPort());
    EXPECT_FALSE(r.HasHeader("Expect"));
    EXPECT_EQ(r.body, body);
    EXPECT_TRUE(server.WaitUntilStopped());
}

// With curl built, the table's default row is curl's: an exchange without a
// transport installed reaches the server (not the transport that fails all).
TEST_F(CurlExchange, TheDefaultTransportIsCurl) {
    // This drops the transport that SetUp installed, so curl_ must not be used in the rest of this
    // test.
    inet::SetTransport(nullptr);
    LoopbackHttpServer server([](const HttpRecord&) { return HttpAnswer::Ok("4142"); }, Answering(1));
    ASSERT_TRUE(server.Listening());
    const Outcome outcome = Post(server.HostWithPort(), "/scores/post.php", "dat=1");
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, "4142");
    // An unknown name gives null instead of quietly falling back to the default row. The null
    // check in SetUp relies on that.
    EXPECT_EQ(inet::MakeTransport("no such transport"), nullptr);
    EXPECT_TRUE(server.WaitUntilStopped());
}

TEST_F(CurlExchange, AnErrorStatusIsStillACompleteReply) {
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        // The handler captures the loop's status by reference. That holds because the server is
        // declared inside the loop body and is gone before the status changes.
        LoopbackHttpServer server([&](const HttpRecord&) { return HttpAnswer::WithStatus(status, "3D3E3F"); },
                                  Answering(1));
        const Outcome outcome = Post(server.HostWithPort(), "/hs", "dat=00");
        EXPECT_TRUE(outcome.sent);
        EXPECT_EQ(outcome.status, status);
        EXPECT_EQ(outcome.body, "3D3E3F");
    }
}

TEST_F(CurlExchange, BrokenOrHostileRepliesFailTheSend) {
    // Each case starts from a plain 200 answer that shape then spoils or fills. The expected
    // status and body size are derived from sent alone, so a new case with sent true must have a
    // body of exactly the cap, or the size check below needs a field of its own.
    struct Case {
        const char* what;
        std::function<void(HttpAnswer&)> shape;
        bool sent;
    };
    const size_t cap = inet::kMaxReplyBytes;
    // The cap is tested from both sides, with a plain body and with a chunked one. A chunked reply
    // announces no total length, so the transport can notice the excess only by counting what
    // arrives. The 20 MiB case (20 << 20 = 20971520 bytes) goes far past the limit instead of one
    // byte.
    const std::vector<Case> cases = {
        {"Content-Length 1000, then 10 bytes and close",
         [](HttpAnswer& a) { a.body = "0123456789", a.claimedLength = 1000; }, false},
        {"garbage status line", [](HttpAnswer& a) { a.statusLine = "HTXP/9 what"; }, false},
        {"status line without a number", [](HttpAnswer& a) { a.statusLine = "HTTP/1.1 abc OK"; }, false},
        {"1 MiB of header lines", [](HttpAnswer& a) { a.paddingHeaderBytes = 1 << 20; }, false},
        {"one header line of 1 MiB",
         [](HttpAnswer& a) { a.paddingHeaderBytes = 1 << 20, a.paddingLineBytes = 1 << 20; }, false},
        {"20 MiB chunked", [](HttpAnswer& a) { a.chunkedBytes = 20 << 20; }, false},
        {"chunked up to the cap", [=](HttpAnswer& a) { a.chunkedBytes = cap; }, true},
        {"chunked one byte over the cap", [=](HttpAnswer& a) { a.chunkedBytes = cap + 1; }, false},
        {"body at the cap", [=](HttpAnswer& a) { a.body.assign(cap, 'x'); }, true},
        {"body one byte over the cap", [=](HttpAnswer& a) { a.body.assign(cap + 1, 'x'); }, false},
        {"closed without an answer", [](HttpAnswer& a) { a.closeWithoutAnswer = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server(
            [&](const HttpRecord&) {
                HttpAnswer answer = HttpAnswer::Ok("");
                c.shape(answer);
                return answer;
            },
            Answering(1));
        const Outcome outcome = Post(server.HostWithPort(), "/hs", "dat=00");
        EXPECT_EQ(outcome.sent, c.sent);
        // Some failing cases do begin with a valid 200 status line, such as the one that closes
        // after 10 of 1000 bytes. The status must still be 0: a partial reply is not shown to the
        // caller.
        EXPECT_EQ(outcome.status, c.sent ? 200 : 0);
        EXPECT_EQ(outcome.body.size(), c.sent ? cap : 0u);
        // One request for each case, failures included: a transport that silently tried again
        // would post the form twice.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

TEST_F(CurlExchange, ATrickledReplyRunsIntoTheTotalTimeout) {
    // The second value limits the whole exchange. The answer's 53 bytes come one at a time, a
    // second apart, so only a limit that does not start afresh with each byte is sure to end it
    // early.
    curl_->SetTimeoutsForTest(200, 1000);
    LoopbackHttpServer server(
        [](const HttpRecord&) {
            HttpAnswer answer = HttpAnswer::Ok("a reply that takes half a minute at one byte a second");
            answer.trickleMs = 1000;
            return answer;
        },
        Answering(1));
    const Outcome outcome = Post(server.HostWithPort(), "/hs", "dat=00");
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(CurlExchange, AClosedPortFailsTheSend) {
    uint16_t port = 0;
    {
        // Starting and stopping a server yields a port number that was just free and now has no
        // listener. No request reaches this server, so it needs no handler.
        LoopbackHttpServer server(nullptr);
        port = server.Port();
        server.Stop();
    }
    // Port 0 would make the host text invalid, and the send would then fail without a connection
    // being tried, proving nothing about closed ports.
    ASSERT_NE(port, 0);
    const Outcome outcome = Post("127.0.0.1:" + std::to_string(port), "/hs", "dat=00");
    EXPECT_FALSE(outcome.sent);
}

TEST_F(CurlExchange, FollowsUpToThreeHttpRedirectsOnly) {
    struct Case {
        const char* what;
        std::string location;  // where "/0" points; "/N" points to "/N+1" below "/hops"
        int hops;              // redirects before the answer
        bool sent;
    };
    const std::vector<Case> cases = {
        {"307 to another path", "/1", 1, true},
        {"three redirects", "/1", 3, true},
        {"four redirects", "/1", 4, false},
        {"to file:", "file:///etc/hostname", 1, false},
        {"to https:", "https://127.0.0.1/", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No request limit here, because the number of requests depends on the case.
        LoopbackHttpServer server([&](const HttpRecord& r) {
            // The path is the state of the chain: "/2" gives 2. With three hops the requests are
            // /0, /1, /2 and /3, and the last one is answered because 3 >= 3.
            const int at = std::atoi(r.path.c_str() + 1);
            if (at >= c.hops) return HttpAnswer::Ok("arrived at " + r.path);
            return HttpAnswer::Redirect(307, at == 0 ? c.location : "/" + std::to_string(at + 1));
        });
        const Outcome outcome = Post(server.HostWithPort(), "/0", "dat=A1B2");
        EXPECT_EQ(outcome.sent, c.sent);
        const std::vector<HttpRecord> requests = server.Requests();
        if (c.sent) {
            // The body names the path that answered, which shows that the chain was followed to
            // its end and not cut short.
            EXPECT_EQ(outcome.body, "arrived at /" + std::to_string(c.hops));
            ASSERT_EQ(requests.size(), static_cast<size_t>(c.hops + 1));
            // 307 keeps the verb and the body.
            EXPECT_EQ(requests.back().method, "POST");
            EXPECT_EQ(requests.back().body, "dat=A1B2");
            EXPECT_EQ(requests.back().Header("User-Agent"), kAgent);
        } else {
            // With four hops, /0 to /3 are each answered by a redirect and the fourth redirect is
            // not followed, which makes 4 requests. The file: and https: cases stop after the
            // single request that returned the location.
            EXPECT_EQ(requests.size(), static_cast<size_t>(std::min(c.hops, 4))) << "nothing beyond http";
        }
    }
}

// An environment proxy serves other hosts as the desktop's settings would;
// a loopback server is always reached directly.
TEST_F(CurlExchange, TheEnvironmentProxyIsNeverUsedForLoopback) {
    // The optional tells a variable that was unset from one set to an empty text, so that each can
    // be put back as it was.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : {"http_proxy", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        // The value is copied at once, since the pointer from getenv may not survive later changes
        // to the environment.
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        // A no_proxy list left over from the machine could name the loopback hosts itself and make
        // the test pass without the transport's own rule.
        unsetenv(name);
    }
    LoopbackHttpServer proxy([](const HttpRecord&) { return HttpAnswer::Ok("via the proxy"); });
    LoopbackHttpServer direct([](const HttpRecord&) { return HttpAnswer::Ok("direct"); });
    setenv("http_proxy", ("http://" + proxy.HostWithPort()).c_str(), 1);

    // This name need not resolve: with an HTTP proxy the client connects to the proxy and passes
    // the name on in the request line.
    const Outcome other = Post("scores.example.org:8080", "/hs", "dat=00");
    const Outcome loopback = Post(direct.HostWithPort(), "/hs", "dat=00");
    const Outcome named = Post("localhost:" + std::to_string(direct.Port()), "/hs", "dat=00");
    // The environment belongs to the whole process, so it is restored before the checks: the
    // ASSERT below may leave the test early.
    for (const auto& [name, value] : saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    EXPECT_EQ(other.body, "via the proxy");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // A proxy receives the full URL in the request line, where a direct server receives only the
    // path.
    EXPECT_EQ(proxy.Requests()[0].path, "http://scores.example.org:8080/hs");
    EXPECT_EQ(loopback.body, "direct");
    EXPECT_EQ(named.body, "direct");
    EXPECT_EQ(direct.Requests().size(), 2u);
}

// The score client's worker waits in SendRequest while the main thread
// cancels or closes: the send fails long before the server would let go.
TEST_F(CurlExchange, CancelFromAnotherThreadEndsAHeldExchange) {
    // Nothing but the cancel can end the exchange before the server's safety
    // limit: had the cancel no effect, the server would be found stopped.
    curl_->SetTimeoutsForTest(10000, 600000);
    for (int how = 0; how < 3; ++how) {
        const char* names[] = {"cancel the session", "cancel the request", "close the session"};
        SCOPED_TRACE(names[how]);
        LoopbackHttpServer::Limits limits = Answering(1);
        // Two minutes, well below the client's own limit of 600000. If a cancel did nothing, the
        // server would give up first and the test would fail instead of hanging for the longer
        // time.
        limits.safetyMs = 120000;
        LoopbackHttpServer server([](const HttpRecord&) {
            HttpAnswer answer = HttpAnswer::Ok("too late");
            answer.hold = true;
            return answer;
        }, limits);
        // The worker writes these and the main thread reads them, so they are atomic. The outcome
        // needs no such care, as it is read only after join.
        std::atomic<Handle> session{nullptr}, request{nullptr};
        Outcome outcome;
        std::thread worker([&] {
            outcome = Post(server.HostWithPort(), "/hs", "dat=00", [&](Handle s, Handle r) {
                session = s;
                request = r;
            });
        });
        // Once the request has reached the server, the hook has surely run, so both handles are
        // set and the worker is inside the exchange. Cancelling earlier could hit a null handle or
        // test a cancel before the send.
        ASSERT_TRUE(server.WaitForRequests(1));
        if (how == 0) inet::Cancel(session);
        if (how == 1) inet::Cancel(request);
        if (how == 2) inet::CloseHandle(session);
        worker.join();
        EXPECT_FALSE(outcome.sent);
        EXPECT_EQ(outcome.body, "");
        // Asks without waiting. A server that is still running proves that the client ended the
        // exchange, not the safety limit.
        EXPECT_FALSE(server.WaitUntilStopped(0)) << "the server still held its reply";
        server.Release();
    }
}

}  // namespace
