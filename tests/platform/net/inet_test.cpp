// The HTTP facade over a fake transport: what reaches the transport, the
// handle tree, the buffered reply and cancellation.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Inet.h"

namespace {

namespace inet = platform::inet;
using inet::Handle;
using inet::HttpReply;
using inet::HttpRequest;

TEST(InetHost, AcceptsNamesAndPortsOnly) {
    struct Case {
        std::string text;
        bool valid;
        std::string host;
        uint16_t port;  // 7 stands for "left alone"
    };
    // The valid rows sit on the limits: 253 characters and ports 1 and 65535. Among the refused
    // ports, 70000 would wrap to 4464 in 16 bits, and "+80" is a form that the C library's number
    // parsers accept. The row with a line break would put a header line of its own into the
    // request.
    const std::vector<Case> cases = {
        {"scores.example.org", true, "scores.example.org", 7},
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"Host-1:1", true, "Host-1", 1},
        {"h:65535", true, "h", 65535},
        {std::string(253, 'a'), true, std::string(253, 'a'), 7},
        {std::string(254, 'a'), false, "", 0},
        {"", false, "", 0},
        {"a b", false, "", 0},
        {"h@x", false, "", 0},
        {"x/y", false, "", 0},
        {"h_x", false, "", 0},
        {"h:70000", false, "", 0},
        {"h:0", false, "", 0},
        {"h:", false, "", 0},
        {":80", false, "", 0},
        {"h:+80", false, "", 0},
        {"h:80:81", false, "", 0},
        {"h:123456", false, "", 0},
        {"h\r\nX: y", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Values no case expects as a result show whether the outputs were written. On a refusal
        // neither may change, and a valid host without a port must leave the port alone, so the
        // caller's own choice survives.
        std::string host = "unchanged";
        uint16_t port = 7;
        EXPECT_EQ(inet::IsValidHost(c.text, &host, &port), c.valid);
        if (c.valid) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        } else {
            EXPECT_EQ(host, "unchanged");
            EXPECT_EQ(port, 7);
        }
    }
    // Both outputs are optional, for a caller that wants only the verdict.
    EXPECT_TRUE(inet::IsValidHost("h:80", nullptr, nullptr));
}

// A space would end the target in the request line and '#' starts a fragment, which HTTP does not
// send. Bytes outside printable ASCII must already be percent-encoded: "%20" passes, while the raw
// UTF-8 bytes \xc3\xa9 do not.
TEST(InetPath, AcceptsSlashThenPrintableAsciiWithoutSpaceOrHash) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"/", true},      {"/hs", true},     {"/scores/post.php?a=1&b=%20", true},
        {"", false},      {"p", false},      {"hs/", false},
        {"/a#b", false},  {"/a b", false},   {"/a\tb", false},
        {"/a\r\n", false}, {"/a\x7f", false}, {"/\xc3\xa9", false},
    };
    for (const auto& [path, valid] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(inet::IsValidPath(path), valid);
    }
}

// Installs a fake transport that records what it was asked and answers with
// a reply the test sets; the default transport comes back afterwards.
class InetFacade : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake calls back into this fixture through the captured pointer, so it must be
        // uninstalled before the fixture is destroyed. TearDown does that.
        inet::SetTransport(std::make_unique<inet::FakeTransport>([this](const HttpRequest& request) {
            // The request is recorded before the hook runs, so an exchange cancelled midway still
            // counts as having reached the transport. The answer is returned even then, which
            // leaves it to the facade to throw it away.
            seen.push_back(request);
            if (during) during();
            return answer;
        }));
        answer.ok = true;
        answer.status = 200;
    }
    void TearDown() override {
        // A test may have closed some of these already. Closing them again only returns false, and
        // since handles are not reused it cannot hit a newer one.
        for (Handle h : open) inet::CloseHandle(h);
        inet::SetTransport(nullptr);
    }

    // A session, a connection and a POST request for the path.
    Handle Request(const char* host = "scores.example.org", const char* path = "/hs") {
        // Each call opens a new session and overwrites the session and connection members. Earlier
        // sessions stay in the list and are closed by TearDown.
        session = inet::Open("Agent/1.0 (test)");
        open.push_back(session);
        connection = inet::Connect(session, host, 80);
        return connection ? inet::OpenRequest(connection, "POST", path) : nullptr;
    }
    // Sizes are passed explicitly, so zero bytes in a body are sent like all others.
    static bool Send(Handle request, const std::string& headers = "", const std::string& body = "") {
        return inet::SendRequest(request, headers.data(), static_cast<uint32_t>(headers.size()), body.data(),
                                 static_cast<uint32_t>(body.size()));
    }
    // The whole body as the score client reads it: 1023 bytes at a time
    // until a read fails or gives nothing; the sizes of the pieces.
    static std::string ReadAll(Handle request, std::vector<uint32_t>* pieces = nullptr) {
        std::string text;
        char buffer[1023];
        uint32_t read = 0;
        // Two different ends stop the loop: a read that fails because there is no reply, and a
        // successful read of 0 bytes at the end of one. The final empty read is not added to the
        // pieces.
        while (inet::ReadFile(request, buffer, sizeof buffer, &read) && read) {
            if (pieces) pieces->push_back(read);
            text.append(buffer, read);
        }
        return text;
    }

    HttpReply answer;
    std::vector<HttpRequest> seen;
    std::function<void()> during;
    std::vector<Handle> open;
    Handle session = nullptr, connection = nullptr;
};

TEST_F(InetFacade, HandsTheExchangeToTheTransportByteForByte) {
    const Handle request = Request();
    ASSERT_NE(request, nullptr);
    const std::string headers = "Content-Type: application/x-www-form-urlencoded";
    // The literal is split because \xff01 would be read as a single hex escape. The length 9 (4 +
    // 1 + 1 + 1 + 2) is given because the text would otherwise end at its zero byte.
    const std::string body("dat=\0\x01\xff" "01", 9);
    ASSERT_TRUE(Send(request, headers, body));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].host, "scores.example.org");
    EXPECT_EQ(seen[0].port, 80);
    EXPECT_EQ(seen[0].verb, "POST");
    EXPECT_EQ(seen[0].path, "/hs");
    EXPECT_EQ(seen[0].agent, "Agent/1.0 (test)");
    EXPECT_EQ(seen[0].headers, headers);
    EXPECT_EQ(seen[0].body, body);
}

TEST_F(InetFacade, HostWithPortOverridesTheGivenPort) {
    struct Case {
        const char* host;
        uint16_t given;
        const char* name;
        uint16_t port;
    };
    // The last case shows the default: with no port in the text and 0 given, the request goes to
    // 80.
    for (const Case& c : {Case{"127.0.0.1:8080", 80, "127.0.0.1", 8080}, Case{"h.example", 8000, "h.example", 8000},
                          Case{"h.example:81", 8000, "h.example", 81}, Case{"h.example", 0, "h.example", 80}}) {
        SCOPED_TRACE(c.host);
        seen.clear();
        const Handle s = inet::Open("a");
        // The connection's handle is not kept, since closing the session below closes it too.
        const Handle request = inet::OpenRequest(inet::Connect(s, c.host, c.given), "GET", "/");
        ASSERT_TRUE(Send(request));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].host, c.name);
        EXPECT_EQ(seen[0].port, c.port);
        EXPECT_TRUE(inet::CloseHandle(s));
    }
}

TEST_F(InetFacade, ReadsTheBufferedReplyInPiecesThenNothing) {
    const Handle request = Request();
    EXPECT_EQ(inet::QueryStatus(request), 0);
    // Starts at a value other than 0 to show that a failing read also sets the count.
    uint32_t read = 99;
    char byte;
    EXPECT_FALSE(inet::ReadFile(request, &byte, 1, &read)) << "no reply yet";
    EXPECT_EQ(read, 0u);

    answer.status = 404;
    // As 7 is odd, the bytes run through all 256 values, zeros included, before repeating. The
    // read size of 1023 is no multiple of 256, so a piece delivered twice or out of place would
    // not match.
    for (int i = 0; i < 2500; ++i) answer.body += static_cast<char>(i * 7);
    ASSERT_TRUE(Send(request)) << "any status is a complete reply";
    EXPECT_EQ(inet::QueryStatus(request), 404);
    std::vector<uint32_t> pieces;
    EXPECT_EQ(ReadAll(request, &pieces), answer.body);
    EXPECT_EQ(pieces, (std::vector<uint32_t>{1023, 1023, 454}));
    // Reading at the end succeeds with 0 bytes, unlike the read before the send, which fails.
    // Callers can tell a finished reply from a missing one this way.
    EXPECT_TRUE(inet::ReadFile(request, &byte, 1, &read));
    EXPECT_EQ(read, 0u) << "the end stays the end";

    // Sending again replaces the reply.
    answer.status = 200;
    // The new reply must also be read from its start: the old position, 2500, lies far beyond
    // these 6 bytes.
    answer.body = "second";
    ASSERT_TRUE(Send(request));
    EXPECT_EQ(inet::QueryStatus(request), 200);
    EXPECT_EQ(ReadAll(request), "second");
}

TEST_F(InetFacade, FailedOrOversizedExchangesLeaveNoReply) {
    struct Case {
        const char* what;
        bool ok;
        size_t bodyBytes;
        bool sent;
    };
    // In the first case the transport reports failure yet supplies status 200 and 10 bytes, and
    // neither may show through. The other two test the facade's own cap, which holds for a fake
    // transport as well as for curl.
    for (const Case& c : {Case{"no reply", false, 10, false}, Case{"body at the cap", true, inet::kMaxReplyBytes, true},
                          Case{"body over the cap", true, inet::kMaxReplyBytes + 1, false}}) {
        SCOPED_TRACE(c.what);
        const Handle request = Request();
        answer.ok = c.ok;
        answer.status = 200;
        answer.body.assign(c.bodyBytes, 'b');
        EXPECT_EQ(Send(request), c.sent);
        EXPECT_EQ(inet::QueryStatus(request), c.sent ? 200 : 0);
        EXPECT_EQ(ReadAll(request).size(), c.sent ? c.bodyBytes : 0u);
    }
}

TEST_F(InetFacade, ASessionClosesWhatItHolds) {
    const Handle request = Request();
    const Handle otherSession = inet::Open("b");
    open.push_back(otherSession);
    const Handle otherRequest = inet::OpenRequest(inet::Connect(otherSession, "h", 80), "GET", "/");
    ASSERT_TRUE(Send(request));

    // Closing a request leaves its connection usable.
    EXPECT_TRUE(inet::CloseHandle(request));
    EXPECT_FALSE(inet::CloseHandle(request)) << "closed twice";
    const Handle again = inet::OpenRequest(connection, "POST", "/hs");
    ASSERT_NE(again, nullptr);
    // If handles were reused, a stale copy held by a caller could close or send on someone else's
    // request.
    EXPECT_NE(again, request) << "a handle is never reused";

    EXPECT_TRUE(inet::CloseHandle(session));
    // The session was the first handle recorded, so this removes the one just closed.
    open.erase(open.begin());
    // The request and connection were not closed by hand. They are refused because closing the
    // session took everything below it along.
    EXPECT_FALSE(Send(again));
    EXPECT_FALSE(inet::CloseHandle(again));
    EXPECT_FALSE(inet::CloseHandle(connection));
    EXPECT_EQ(inet::Connect(session, "h", 80), nullptr);
    EXPECT_EQ(inet::OpenRequest(connection, "GET", "/"), nullptr);
    // The other session is untouched.
    EXPECT_TRUE(Send(otherRequest));
}

TEST_F(InetFacade, HandlesOfTheWrongKindOrUnknownAreRefused) {
    const Handle request = Request();
    EXPECT_EQ(inet::Connect(request, "h", 80), nullptr);
    EXPECT_EQ(inet::OpenRequest(session, "GET", "/"), nullptr);
    EXPECT_EQ(inet::Connect(nullptr, "h", 80), nullptr);
    EXPECT_FALSE(Send(connection));
    EXPECT_FALSE(Send(nullptr));
    EXPECT_FALSE(inet::CloseHandle(nullptr));
    EXPECT_EQ(inet::QueryStatus(session), 0);
    inet::Cancel(nullptr);  // nothing to cancel: no effect
    // Refused sends stop in the facade, before the transport is asked.
    EXPECT_TRUE(seen.empty());
}

TEST_F(InetFacade, RefusesBadHostsPathsVerbsAndHeaders) {
    const Handle s = inet::Open("a");
    open.push_back(s);
    for (const char* host : {"a b", "h@x", "x/y", "h:70000", ""}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(inet::Connect(s, host, 80), nullptr);
    }
    EXPECT_EQ(inet::Connect(s, nullptr, 80), nullptr);
    const Handle c = inet::Connect(s, "h", 80);
    for (const char* path : {"p", "/a#b", "/a b", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(inet::OpenRequest(c, "POST", path), nullptr);
    }
    EXPECT_EQ(inet::OpenRequest(c, "POST", nullptr), nullptr);
    // Verbs are compared exactly: "post" is refused although "POST" is accepted.
    EXPECT_EQ(inet::OpenRequest(c, "DELETE", "/"), nullptr);
    EXPECT_EQ(inet::OpenRequest(c, "post", "/"), nullptr);
    // A line break in the agent would otherwise start a new header line in each request of the
    // session.
    EXPECT_EQ(inet::Open("agent\r\nX-Injected: 1"), nullptr);

    const Handle request = inet::OpenRequest(c, "POST", "/");
    // In order: a bare line feed between lines, a second line without a colon, a control character
    // in a name, an empty name, and a carriage return without its line feed.
    for (const char* headers : {"A: 1\nB: 2", "A: 1\r\nB", "A\x01: 1", ": 1", "A: \r"}) {
        SCOPED_TRACE(headers);
        EXPECT_FALSE(Send(request, headers));
    }
    // A null pointer is refused as soon as its length is not 0, for the headers and the body
    // alike.
    EXPECT_FALSE(inet::SendRequest(request, nullptr, 4, nullptr, 0));
    EXPECT_FALSE(inet::SendRequest(request, nullptr, 0, nullptr, 4));
    EXPECT_TRUE(seen.empty());
    // The same request still works after all the refusals, and a line break after the last header
    // is allowed but not required.
    EXPECT_TRUE(Send(request, "A: 1\r\nB: two words\r\n"));
}

TEST_F(InetFacade, CancelBeforeTheSendFailsItAndEveryLaterOne) {
    struct Case {
        const char* what;
        int target;  // 0 session, 1 connection, 2 request
    };
    for (const Case& c : {Case{"session", 0}, Case{"connection", 1}, Case{"request", 2}}) {
        SCOPED_TRACE(c.what);
        seen.clear();
        const Handle request = Request();
        // The sibling is opened before the cancel and the later request after it. Cancelling the
        // session or connection stops both. Cancelling only the request stops neither, so exactly
        // those 2 sends reach the transport.
        const Handle sibling = inet::OpenRequest(connection, "POST", "/hs");
        inet::Cancel(c.target == 0 ? session : c.target == 1 ? connection : request);
        EXPECT_FALSE(Send(request));
        EXPECT_FALSE(Send(request)) << "still cancelled";
        // What was opened under a cancelled handle starts cancelled.
        const Handle later = inet::OpenRequest(connection, "POST", "/hs");
        EXPECT_EQ(Send(later), c.target == 2);
        EXPECT_EQ(Send(sibling), c.target == 2) << "a request's cancel is its own";
        EXPECT_EQ(seen.size(), c.target == 2 ? 2u : 0u) << "a cancelled send never reaches the transport";
    }
    // Another session never hears of it.
    seen.clear();
    EXPECT_TRUE(Send(Request()));
}

TEST_F(InetFacade, CancelOrCloseDuringTheExchangeFailsIt) {
    for (int closeInstead = 0; closeInstead < 2; ++closeInstead) {
        SCOPED_TRACE(closeInstead ? "closed" : "cancelled");
        const Handle request = Request();
        answer.body = "a reply that came anyway";
        // The hook runs inside SendRequest on the same thread, so the facade must not hold a plain
        // lock during the exchange that Cancel or CloseHandle also takes, or this would deadlock.
        // The cast to void is needed because both branches of the conditional must have the same
        // type.
        during = [&] { closeInstead ? (void)inet::CloseHandle(session) : inet::Cancel(session); };
        EXPECT_FALSE(Send(request));
        during = nullptr;
        // After a cancel the handle still exists but has no reply; after a close it is gone. Both
        // look the same to the caller.
        EXPECT_EQ(inet::QueryStatus(request), 0);
        EXPECT_EQ(ReadAll(request), "");
        // One call, in contrast to a cancel before the send, which keeps the request from the
        // transport altogether.
        EXPECT_EQ(seen.size(), 1u);
        seen.clear();
    }
}

TEST(InetTransport, FakeTransportHonoursTheCancelFlag) {
    int calls = 0;
    inet::FakeTransport fake([&](const HttpRequest&) {
        ++calls;
        HttpReply reply;
        reply.ok = true;
        return reply;
    });
    // The test drives the transport directly and keeps the flag itself. Set beforehand, it must
    // stop the handler from being called at all; once cleared, the same transport works again.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(fake.Exchange({}, cancel).ok);
    EXPECT_EQ(calls, 0);
    cancel = false;
    EXPECT_TRUE(fake.Exchange({}, cancel).ok);
    EXPECT_EQ(calls, 1);
}

#if !QH_WITH_CURL
TEST(InetTransport, WithoutCurlTheDefaultTransportFailsEveryExchange) {
    inet::SetTransport(nullptr);
    const Handle session = inet::Open("a");
    const Handle request = inet::OpenRequest(inet::Connect(session, "127.0.0.1:9", 80), "GET", "/");
    // Opening handles needs no working transport. The failure shows only in the send, so callers
    // have to check that result.
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(inet::SendRequest(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(inet::QueryStatus(request), 0);
    EXPECT_TRUE(inet::CloseHandle(session));
}
#endif

}  // namespace
