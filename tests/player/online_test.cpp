// The online score client joins the application's frame: it is polled once
// per frame, but only once it exists.
#include <gtest/gtest.h>

#include <algorithm>

#include "player/OnlineScores.h"
#include "tests/common/AppFixture.h"

namespace {

using testutil::TestApp;

class OnlineScoresTest : public testutil::AppTest {};

TEST_F(OnlineScoresTest, TheFramePollsTheClientOnceItExists) {
    TestApp app;
    app.Update();
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "OnlineScores::Update"), 0) << "no client yet";
    EXPECT_FALSE(OnlineScores::Exists()) << "the frame makes none";
    OnlineScores::Instance();
    Calls().clear();
    app.Update();
    EXPECT_EQ(Calls().back(), "OnlineScores::Update");
}

}  // namespace
