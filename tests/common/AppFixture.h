// A test application and a fixture that gives every test fresh singletons,
// the initial pause state and an empty record of placeholder calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "core/Singleton.h"
#include "core/StandIn.h"
#include "tests/common/SingletonScope.h"

namespace testutil {

class TestApp : public Application {
public:
    void OnClose() override { StandInRecord("OnClose"); }
    void OnKeyDown(int8_t key) override { StandInRecord("OnKeyDown " + std::to_string(key)); }
    void OnKeyUp(int8_t key) override { StandInRecord("OnKeyUp " + std::to_string(key)); }
    void SetActiveForTest(bool active) { active_ = active; }
    void SetWindowedForTest(bool windowed) { windowed_ = windowed; }
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobalPause();
        StandInCalls().clear();
    }
    void TearDown() override {
        singletons_.Reset();
        ResetGlobalPause();
        StandInCalls().clear();
    }
    std::vector<std::string>& Calls() { return StandInCalls(); }
    SingletonScope singletons_;
};

}  // namespace testutil
