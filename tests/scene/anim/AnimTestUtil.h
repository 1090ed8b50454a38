// Shared by the animation tests: recording nodes, a fixture with a fresh
// animation manager and update list per test, log capture and chain dumps.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Signal.h"
#include "core/Singleton.h"
#include "core/StandIn.h"
#include "core/Timer.h"
#include "core/Update.h"
#include "scene/Animation.h"
#include "scene/AnimationLoad.h"
#include "scene/AnimationManager.h"
#include "scene/Mover.h"
#include "scene/TransformNode.h"
#include "tests/common/AudioFixture.h"
#include "tests/common/Capture.h"
#include "tests/common/TempDir.h"

namespace animtest {

inline std::string Fixture(const std::string& name) { return std::string(QH_BINARY_DIR) + "/fixtures/anim/" + name; }

// A node that records the calls animations make on it (in the shared record,
// so they interleave with signals and the audio stand-in) and keeps a colour
// word the way a model does.
class RecNode : public TransformNode {
public:
    explicit RecNode(const char* name, TransformNode* parent = nullptr) {
        SetName(name);
        if (parent) parent->AddChild(this);
    }
    void SetColor(uint32_t argb, int32_t mode) override {
        Record("color", Hex(argb) + " " + std::to_string(mode));
        if (mode == 1) color = (color & 0xFF000000u) | (argb & 0x00FFFFFFu);
        else if (mode == 2) color = (color & 0x00FFFFFFu) | (argb & 0xFF000000u);
        else color = argb;
    }
    uint32_t GetColor() const override { return color; }
    void SetBlend(uint32_t blend) override { Record("blend", Hex(blend)); }
    void SetSort(int32_t sort, bool byLowest, bool recursive) override {
        Record("sort", std::to_string(sort) + (byLowest ? " low" : "") + (recursive ? " rec" : ""));
    }
    void BeginMorph(int32_t n) override { Record("morph begin", std::to_string(n)); }
    void SetMorphVertex(int32_t i, const math::vector2& v) override {
        Record("morph vertex", std::to_string(i) + " " + Num(v.x) + "," + Num(v.y));
    }
    void EndMorph() override { Record("morph end", ""); }
    void ApplySpecial(int32_t type, float value) override {
        Record("special", std::to_string(type) + " " + Num(value));
    }

    static std::string Hex(uint32_t v) {
        char b[16];
        std::snprintf(b, sizeof b, "%08X", v);
        return b;
    }
    static std::string Num(float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
        return b;
    }

    uint32_t color = 0xFFFFFFFFu;

private:
    void Record(const char* what, const std::string& detail) {
        StandInRecord(std::string(GetName()) + " " + what + (detail.empty() ? "" : " " + detail));
    }
};

inline void RecordDone(TransformNode* node) { StandInRecord(std::string("done ") + node->GetName()); }

// Fresh services per test; the calls recorded during the test read in order.
class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateList::SetCurrent(&updates_);
        root_ = new TransformNode();
        root_->SetName("root");
        TransformNode::SetSceneRoot(root_);
        StandInCalls().clear();
        events_.Connect(GetSignal(SIGNAL_ANIMATION_EVENT), &OnEvent);
        completions_.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), &OnComplete);
        AnimationManager::Instance()->SetEventTable(kEvents);
    }
    void TearDown() override {
        events_.Disconnect();
        completions_.Disconnect();
        if (root_) root_->Release();
        TransformNode::SetSceneRoot(nullptr);
        Singleton<AnimationManager>::Destroy();
        Singleton<SoundManager>::Destroy();
        UpdateList::SetCurrent(nullptr);
        StandInCalls().clear();
    }

    AnimationManager* Manager() { return AnimationManager::Instance(); }
    TransformNode* Root() { return root_; }

    // One frame in the shell's order with the timer showing dt.
    void Frame(float dt) {
        Timer::Instance()->SetDelta(dt);
        Timer::Instance()->SetRealDelta(dt);
        updates_.PreUpdatePass(dt);
        updates_.UpdatePass(dt);
        Manager()->Update();
    }
    // The recorded calls, cleared.
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        out.swap(StandInCalls());
        return out;
    }
    // Loads a fixture (XML, or its twin with ".xmlb"); fails the test when unreadable.
    void Load(const std::string& name) { ASSERT_TRUE(LoadSplinesFile(Fixture(name).c_str())) << name; }

    static void OnEvent(int32_t id) { StandInRecord("event " + std::to_string(id)); }
    static void OnComplete(ref<TransformNode> node) {
        StandInRecord(std::string("signal 7 ") + (node.IsValid() ? node.Get()->GetName() : "<gone>"));
    }

    static constexpr AnimationEvent kEvents[] = {{"null", 0}, {"event1", 1}, {"event2", 2}, {nullptr, 0}};

    UpdateList updates_;
    TransformNode* root_ = nullptr;
    Signal events_;
    Signal completions_;
    // The sounds the sound keys play, with their handles.
    testutil::AudioScope audio_;
};

using testutil::LogCapture;

// Every stored field of every member, keys with exact bits: chains built from
// XML, binary documents and the file map compare equal through this.
std::string DescribeChain(const Animation* head, bool withName = true);

}  // namespace animtest

using AnimTest = animtest::AnimFixture;
