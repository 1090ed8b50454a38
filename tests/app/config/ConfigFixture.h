// The configuration tests' fixture: a test application, a headless device
// renderer, a temporary working folder for small configuration files, and
// recording loaders:
//   <Rec id="..."/>    records its id, its thread, its walk's background flag
//                      and whether the walk is the full configuration pass;
//   <Block/>           waits until the test releases it (a loading thread
//                      held at a known point).
// Loading threads are waited for before the application goes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "app/Config.h"
#include "core/Document.h"
#include "core/LoadData.h"
#include "core/Log.h"
#include "platform/sys/Fs.h"
#include "tests/common/RendererFixture.h"
#include "tests/common/TempDir.h"
#include "tests/data/DataTestUtil.h"

namespace configtest {

// A record element of the fixtures' documents.
inline std::string Rec(const std::string& id) { return "<Rec id=\"" + id + "\"/>"; }

struct Visit {
    std::string id;
    bool mainThread;
    bool background;
    bool fullPass;
    std::string fileName;  // the walk's AnimationNameData, when it has one
};

// Shared by the loaders (loading threads write too).
struct Recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Visit> visits;
    std::thread::id mainThread;
    bool blockEntered = false;
    bool released = false;

    void Reset() {
        std::lock_guard<std::mutex> hold(lock);
        visits.clear();
        blockEntered = false;
        released = false;
        mainThread = std::this_thread::get_id();
    }
    // Waits (at most 20 s, so a broken build fails instead of hanging) until pred holds.
    template <class Pred>
    bool WaitUntil(Pred pred) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(20), pred);
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }
    std::vector<Visit> Visits() {
        std::lock_guard<std::mutex> hold(lock);
        return visits;
    }
    std::vector<std::string> Ids() {
        std::vector<std::string> ids;
        for (const Visit& v : Visits()) ids.push_back(v.id);
        return ids;
    }
};

inline Recorder& Record() {
    static Recorder recorder;
    return recorder;
}

class RecLoad : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad* element) override {
        IDocumentLoad* document = element->GetDocument();
        const bool fullPass = document && dynamic_cast<NoLogo*>(document->GetData());
        const auto* name = document ? dynamic_cast<AnimationNameData*>(document->GetData()) : nullptr;
        Recorder& r = Record();
        std::lock_guard<std::mutex> hold(r.lock);
        r.visits.push_back(Visit{element->Attribute("id").AsStdString(), std::this_thread::get_id() == r.mainThread,
                                 element->IsBackgroundLoad(), fullPass, name ? name->GetName() : ""});
        r.changed.notify_all();
    }
};

class BlockLoad : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override {
        Recorder& r = Record();
        std::unique_lock<std::mutex> hold(r.lock);
        r.blockEntered = true;
        r.changed.notify_all();
        r.changed.wait_for(hold, std::chrono::seconds(20), [&r] { return r.released; });
    }
};

// The application under test: named like the game, counting the end of the loading phase.
class ConfigApp : public Application {
public:
    ConfigApp() { name_ = "Quillhart"; }
    void OnClose() override {}
    void OnLoadingFinished() override {
        ++finished;
        Application::OnLoadingFinished();
    }
    int finished = 0;
};

class ConfigTest : public gfxtest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ResetLoadingState();
        ResetConfigVersion();
        Record().Reset();
        startDir_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(work_.str()));
        app_ = std::make_unique<ConfigApp>();
        gfx_ = MakeRenderer();
    }
    void TearDown() override {
        Record().Release();
        WaitForThreads();
        app_.reset();
        RendererTest::TearDown();
        platform::SetWorkingDir(startDir_);
        ResetLoadingState();
        ResetConfigVersion();
    }

    // Writes a file into the working folder; returns its name.
    std::string Write(const std::string& name, const std::string& text) const {
        work_.Write(name, text);
        return name;
    }
    // A configuration file of the given elements under a "Config" root.
    std::string Config(const std::string& elements, const std::string& name = "config.xml") const {
        return Write(name, "<Config>" + elements + "</Config>");
    }

    // Every loading thread has ended (the count falls to 0 or below).
    static void WaitForThreads() {
        while (GetLoadingThreadCount() > 0) std::this_thread::yield();
    }

    std::string Log() const { return LogText(); }
    static size_t Occurrences(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    testutil::TempDir work_;
    std::string startDir_;
    std::unique_ptr<ConfigApp> app_;
    Gfx_DX8* gfx_ = nullptr;
    datatest::ScopedLoader rec_{"Rec", &LoaderRegistration<RecLoad>::Make};
    datatest::ScopedLoader block_{"Block", &LoaderRegistration<BlockLoad>::Make};
};

}  // namespace configtest
