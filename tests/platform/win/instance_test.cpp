#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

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

}  // namespace
