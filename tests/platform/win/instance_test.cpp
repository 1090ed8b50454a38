#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/win/Instance.h"

namespace {

using namespace platform::win;
using ::testing::ElementsAre;

// A display name of our own, so no running program and no parallel test shares the socket.
std::string TestDisplay() { return "test-" + std::to_string(std::random_device{}()); }

TEST(SingleInstance, TheSecondProbeFindsTheFirstAndItsRequestArrives) {
    const std::string display = TestDisplay();
    const std::string name = InstanceName("Quillhart", "Quillhart", display);
    auto first = InstanceListener::Listen(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(InstanceListener::Listen(name), nullptr) << "one listener per name";

    auto second = InstancePeer::Connect(name);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->Send("show"));
    EXPECT_THAT(first->Poll(), ElementsAre("show"));
    EXPECT_TRUE(first->Poll().empty()) << "a request arrives once";

    // A peer that says nothing and leaves costs nothing.
    InstancePeer::Connect(name).reset();
    EXPECT_TRUE(first->Poll().empty());

    first.reset();
    EXPECT_EQ(InstancePeer::Connect(name), nullptr) << "nobody listens once the window is gone";
}

TEST(SingleInstance, AnotherNameDoesNotFindIt) {
    const std::string display = TestDisplay();
    auto first = InstanceListener::Listen(InstanceName("Quillhart", "Quillhart", display));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(InstancePeer::Connect(InstanceName("Quillhart", "Other", display)), nullptr);
    EXPECT_EQ(InstancePeer::Connect(InstanceName("Other", "Quillhart", display)), nullptr);
    EXPECT_EQ(InstancePeer::Connect(InstanceName("Quillhart", "Quillhart", display + "x")), nullptr);
}

// Damaged requests: each case's peers send their bytes in turn, the
// listener polled after each; a peer that oversteps the cap is dropped
// with what it still had to say, and the listener serves on.
TEST(SingleInstance, DamagedRequests) {
    struct Case {
        const char* name;
        std::vector<std::string> sends;  // one peer each, in order
        std::vector<std::string> expected;
    };
    const std::string longest(64, 'x');
    const Case cases[] = {
        {"a partial line waits for its end", {"sho"}, {}},
        {"the longest request", {longest + "\n"}, {longest}},
        {"a line over the cap, in one piece", {longest + "y\n", "show\n"}, {"show"}},
        {"a line over the cap after a good one", {"show\n" + longest + longest + "\nshow\n"}, {"show"}},
        {"no line end past the cap", {longest + longest, "show\n"}, {"show"}},
        {"another request arrives as it is", {"hide\n", "show\n"}, {"hide", "show"}},
        {"an empty line", {"\n"}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = InstanceName("Quillhart", "Quillhart", TestDisplay());
        auto listener = InstanceListener::Listen(name);
        ASSERT_NE(listener, nullptr);
        std::vector<std::unique_ptr<InstancePeer>> peers;
        std::vector<std::string> got;
        for (const std::string& bytes : c.sends) {
            peers.push_back(InstancePeer::Connect(name));
            ASSERT_NE(peers.back(), nullptr);
            ASSERT_TRUE(peers.back()->SendBytes(bytes));
            for (std::string& request : listener->Poll()) got.push_back(std::move(request));
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(SingleInstance, APartialLineArrivesWhenItEnds) {
    const std::string name = InstanceName("Quillhart", "Quillhart", TestDisplay());
    auto listener = InstanceListener::Listen(name);
    ASSERT_NE(listener, nullptr);
    auto peer = InstancePeer::Connect(name);
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(peer->SendBytes("sh"));
    EXPECT_TRUE(listener->Poll().empty());
    ASSERT_TRUE(peer->SendBytes("ow\nsho"));
    EXPECT_THAT(listener->Poll(), ElementsAre("show"));
    peer.reset();  // leaving mid-line: the piece is dropped
    EXPECT_TRUE(listener->Poll().empty());
}

// Eight peers are served at once; the ninth is closed unheard, and once one
// leaves a newcomer is served again.
TEST(SingleInstance, TooManyPeers) {
    const std::string name = InstanceName("Quillhart", "Quillhart", TestDisplay());
    auto listener = InstanceListener::Listen(name);
    ASSERT_NE(listener, nullptr);
    std::vector<std::unique_ptr<InstancePeer>> peers;
    for (int i = 0; i < 8; ++i) {
        peers.push_back(InstancePeer::Connect(name));
        ASSERT_NE(peers.back(), nullptr);
        EXPECT_TRUE(listener->Poll().empty());
    }
    auto ninth = InstancePeer::Connect(name);
    ASSERT_NE(ninth, nullptr);
    ninth->SendBytes("show\n");
    EXPECT_TRUE(listener->Poll().empty()) << "the ninth peer is not heard";
    for (auto& peer : peers) peer->SendBytes("show\n");
    EXPECT_EQ(listener->Poll().size(), 8u);
    peers.pop_back();
    EXPECT_TRUE(listener->Poll().empty());
    auto newcomer = InstancePeer::Connect(name);
    ASSERT_NE(newcomer, nullptr);
    newcomer->SendBytes("show\n");
    EXPECT_THAT(listener->Poll(), ElementsAre("show"));
}

}  // namespace
