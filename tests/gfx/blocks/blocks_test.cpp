// Texture blocks on the device renderer with a fake clock: which textures a
// switch releases, keeps and queues, whose references it gives back, how many
// textures one loading step loads, and how the loading phase ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Loading.h"
#include "core/Ref.h"
#include "core/Timer.h"
#include "gfx/Gfx_DX8.h"
#include "gfx/ImageDecoders.h"
#include "gfx/LoadingBar.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Thread.h"
#include "platform/testing/Png.h"
#include "tests/common/DebugCapture.h"
#include "tests/common/RendererFixture.h"
#include "tests/common/TempDir.h"

namespace {

using platform::testing::Image;

// Loading a texture takes g_loadMs of the fake clock: the clock moves when the
// loading step looks a new name up.
double g_loadMs = 0.0;
platform::FakeClock* g_clock = nullptr;

// The threads that looked a name up while loading. With waitForHelper set,
// the main thread's next lookup waits until a helper has made one, so that a
// step's pictures are shared out for certain.
struct Lookups {
    std::mutex mutex;
    std::condition_variable helperCame;
    const std::thread::id main = std::this_thread::get_id();
    std::set<std::thread::id> threads;
    bool waitForHelper = false;

    void Note() {
        std::unique_lock<std::mutex> lock(mutex);
        const std::thread::id self = std::this_thread::get_id();
        threads.insert(self);
        if (self != main) {
            helperCame.notify_all();
        } else if (waitForHelper) {
            waitForHelper = false;
            // Bounded only against a pool that never runs a helper.
            helperCame.wait_for(lock, std::chrono::seconds(60), [this] { return HelperCame(); });
        }
    }
    bool HelperCame() const { return threads.size() > (threads.count(main) ? 1u : 0u); }
};
Lookups* g_lookups = nullptr;

class TimedGfx : public Gfx_DX8 {
public:
    int32_t FindTexture(const char* name) override {
        if (g_lookups) g_lookups->Note();
        if (g_clock && name && last_ != name) {
            last_ = name;
            g_clock->AdvanceMs(g_loadMs);
        }
        return Gfx_DX8::FindTexture(name);
    }
    void ForgetLastName() { last_.clear(); }

private:
    std::string last_;
};

// A loading bar that keeps the last value it was shown.
class FakeBar : public ref_object, public ILoadingBar {
public:
    void SetProgress(float value) override { progress_ = value; }
    ref_object* GetBarObject() override { return this; }
    float GetProgress() const { return progress_; }

private:
    float progress_ = -1.0f;
};

struct CallbackRecord {
    std::vector<int32_t> values;
};
void RecordCallback(void* receiver, int32_t value) { static_cast<CallbackRecord*>(receiver)->values.push_back(value); }

class BlocksTest : public gfxtest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        g_clock = &clock_.clock();
        g_loadMs = 0.0;
        ResetLoadingState();
        SetGfxFactory([]() -> Gfx* { return new TimedGfx(); });
        gfx_ = static_cast<TimedGfx*>(MakeRenderer());
    }
    void TearDown() override {
        RendererTest::TearDown();
        SetGfxFactory(nullptr);
        ResetLoadingState();
        g_clock = nullptr;
    }

    // A small picture file in the block of mask.
    std::string Block(const std::string& name, uint32_t mask) {
        const std::string path = pictures_ / name;
        EXPECT_TRUE(platform::testing::WritePng(path, Image(4, 4, 0xFF336699u)));
        if (mask) gfx_->AddTextureToBlocks(path.c_str(), mask);
        return path;
    }
    int32_t Count(int32_t handle) {
        gfx_->AddTextureRef(handle);
        return gfx_->ReleaseTexture(handle);
    }
    // Whether the name has a texture (the lookup's reference given back).
    bool Loaded(const std::string& name) {
        const int32_t handle = gfx_->FindTexture(name.c_str());
        if (handle == -1) return false;
        gfx_->ReleaseTexture(handle);
        return true;
    }
    int32_t HeldHandle(const std::string& name) const {
        for (const Gfx::LoadedBlock& b : gfx_->GetLoadedBlocks())
            if (b.name == name) return b.handle;
        return -2;  // no entry
    }
    bool Queued(const std::string& name) const {
        for (const std::string& q : gfx_->GetLoadingQueue())
            if (q == name) return true;
        return false;
    }

    platform::ScopedFakeClock clock_;
    testutil::TempDir pictures_;
    TimedGfx* gfx_ = nullptr;
    CallbackRecord record_;
};

TEST_F(BlocksTest, SwitchReleasesOnlyDroppedBlocksAndKeepsShared) {
    const std::string one = Block("one.png", 0b001);
    const std::string two = Block("two.png", 0b010);
    const std::string three = Block("three.png", 0b100);
    const std::string loose = Block("loose.png", 0);
    const int32_t looseHandle = gfx_->LoadTexture(loose.c_str());

    gfx_->LoadTextureBlocks(0b011);
    const int32_t oneHandle = HeldHandle(one);
    const int32_t twoHandle = HeldHandle(two);
    ASSERT_NE(oneHandle, -1);
    ASSERT_NE(twoHandle, -1);
    EXPECT_EQ(HeldHandle(three), -2);

    gfx_->LoadTextureBlocks(0b110);
    EXPECT_FALSE(Loaded(one)) << "block 1 only: destroyed";
    EXPECT_EQ(HeldHandle(one), -2);
    EXPECT_EQ(HeldHandle(two), twoHandle) << "block 2 stays, not loaded again";
    EXPECT_EQ(Count(twoHandle), 1);
    EXPECT_NE(HeldHandle(three), -1) << "block 3 only: queued and loaded by the frame";
    EXPECT_EQ(Count(looseHandle), 1) << "a texture in no block is never released";

    gfx_->LoadTextureBlocks(0);
    EXPECT_TRUE(gfx_->GetLoadedBlocks().empty());
    EXPECT_EQ(Count(looseHandle), 1);
}

TEST_F(BlocksTest, ReferencesTakenByOthersSurviveASwitch) {
    g_loadMs = 200.0;  // one texture per step
    const std::string first = Block("first.png", 1);
    const std::string queued = Block("queued.png", 1);
    const std::string missing = pictures_ / "missing.png";
    gfx_->AddTextureToBlocks(missing.c_str(), 1);
    const std::string other = Block("other.png", 2);

    gfx_->LoadTextureBlocks(1);
    // The table's order is by name: first.png goes in the first step.
    ASSERT_EQ(gfx_->GetLoadingQueue().size(), 2u);
    // A sprite loads a name that is still queued.
    const int32_t spriteHandle = gfx_->LoadTexture(queued.c_str());
    gfx_->ForgetLastName();
    gfx_->Render();  // missing.png fails
    EXPECT_EQ(HeldHandle(missing), -1);
    ASSERT_TRUE(Queued(queued));

    // Switched away while loading: nothing held is over-released, the
    // dropped names leave the queue, the new block is queued.
    gfx_->LoadTextureBlocks(2);
    EXPECT_FALSE(Queued(queued));
    EXPECT_EQ(Count(spriteHandle), 1) << "the sprite keeps its texture";
    EXPECT_FALSE(Loaded(first));
    EXPECT_EQ(gfx_->GetLoadedBlocks().size(), 1u);
    EXPECT_EQ(gfx_->GetLoadedBlocks()[0].name, other);
    EXPECT_EQ(gfx_->ReleaseTexture(spriteHandle), 0);
}

TEST_F(BlocksTest, ANameLoadedOutsideTheBlocksGainsTheBlockReference) {
    const std::string name = Block("shared.png", 4);
    const int32_t outside = gfx_->LoadTexture(name.c_str());
    gfx_->LoadTextureBlocks(4);
    EXPECT_EQ(HeldHandle(name), outside) << "not decoded again";
    EXPECT_EQ(Count(outside), 2);
    gfx_->LoadTextureBlocks(0);
    EXPECT_EQ(Count(outside), 1);
}

TEST_F(BlocksTest, StepStopsOnceTheTimeSumReachesTheBudget) {
    struct Case {
        double loadMs;
        size_t loadedByFirstStep;
    };
    // 0.03 + 0.06 + 0.09 passes 0.1 after the third; a slow texture still loads alone.
    for (const Case c : {Case{30.0, 3}, Case{200.0, 1}, Case{0.0, 5}}) {
        SCOPED_TRACE(c.loadMs);
        gfx_->LoadTextureBlocks(0);
        g_loadMs = c.loadMs;
        for (int i = 0; i < 5; ++i) Block("t" + std::to_string(i) + ".png", 8);
        gfx_->LoadTextureBlocks(8);  // its frame runs the first step
        EXPECT_EQ(5u - gfx_->GetLoadingQueue().size(), c.loadedByFirstStep);
    }
}

TEST_F(BlocksTest, EmptyQueueEndsThePhaseOnceWithoutThreads) {
    const std::string name = Block("a.png", 1);
    gfx_->LoadTextureBlocks(1);
    const int32_t handle = HeldHandle(name);
    SetLoadingThreadCount(0);
    Timer::Instance()->SetRealDelta(0.5);

    // Everything of the mask is loaded already: nothing is queued and the
    // switch's own frame ends the phase.
    gfx_->BeginLoading(1, nullptr, nullptr, &RecordCallback, &record_);
    EXPECT_EQ(gfx_->GetLoadingTotal(), 0);
    EXPECT_EQ(HeldHandle(name), handle);
    EXPECT_EQ(record_.values, std::vector<int32_t>{0});
    EXPECT_EQ(gfx_->GetLoadingState(), 0);
    EXPECT_EQ(GetLoadingThreadCount(), -1);
    EXPECT_FLOAT_EQ(Timer::Instance()->GetRealDelta(), 0.01f);

    gfx_->Render();
    EXPECT_EQ(record_.values.size(), 1u) << "the callback is forgotten";
}

TEST_F(BlocksTest, RunningThreadKeepsThePhaseOpen) {
    Block("a.png", 1);
    SetLoadingThreadCount(1);
    gfx_->BeginLoading(1, nullptr, nullptr, &RecordCallback, &record_);
    gfx_->Render();
    EXPECT_TRUE(record_.values.empty());
    EXPECT_EQ(gfx_->GetLoadingState(), 1);

    SetLoadingThreadCount(0);
    gfx_->Render();
    EXPECT_EQ(record_.values, std::vector<int32_t>{0});
    EXPECT_EQ(GetLoadingThreadCount(), -1);
}

TEST_F(BlocksTest, SetLoadingProgressStopsLoadingAndDrawsAFrame) {
    Block("a.png", 1);
    Block("b.png", 1);
    g_loadMs = 200.0;
    gfx_->BeginLoading(1, nullptr, nullptr, &RecordCallback, &record_);
    ASSERT_EQ(gfx_->GetLoadingQueue().size(), 1u);
    int frames = 0;
    platform::d3d::SetPresentCallback([&frames](auto...) { ++frames; });
    gfx_->SetLoadingProgress(0.7f);
    EXPECT_EQ(frames, 1);
    EXPECT_FLOAT_EQ(gfx_->GetLoadingValue(), 0.7f);
    EXPECT_EQ(gfx_->GetLoadingState(), 0);
    gfx_->Render();
    EXPECT_EQ(gfx_->GetLoadingQueue().size(), 1u) << "no step runs while stopped";
    EXPECT_TRUE(record_.values.empty());
}

TEST_F(BlocksTest, ReleaseBlockTexturesCountsTheNewBlocks) {
    const std::string a = Block("a.png", 0b01);
    Block("b.png", 0b10);
    Block("c.png", 0b11);
    gfx_->LoadTextureBlocks(0b01);
    EXPECT_EQ(gfx_->ReleaseBlockTextures(0b01, 0b01), 0);
    EXPECT_EQ(gfx_->ReleaseBlockTextures(0b01, 0b10), 1) << "b only; c is in both";
    EXPECT_TRUE(Loaded(a)) << "a non-zero b releases nothing";
    EXPECT_EQ(gfx_->ReleaseBlockTextures(0b01, 0), 0);
    EXPECT_FALSE(Loaded(a)) << "released with b 0";
    EXPECT_TRUE(gfx_->GetLoadedBlocks().empty());
}

// The data loader an application installs, with its thread list.
class ScopedDataLoader {
public:
    ScopedDataLoader() { SetDataLoader(&loader_); }
    ~ScopedDataLoader() { SetDataLoader(nullptr); }
    DataLoader* operator->() { return &loader_; }

private:
    DataLoader loader_;
};

TEST_F(BlocksTest, BarSharesTexturesAndThreadsHalfEach) {
    ScopedDataLoader loader;
    loader->AddLoadingFile("threaded.xml", 2);
    loader->LoadDocument("absent.xml", nullptr, false);  // takes the total (2) from the list
    AdvanceLoadingProgress();    // the thread is half done
    SetLoadingThreadCount(1);
    g_loadMs = 200.0;  // one texture per frame
    for (int i = 0; i < 4; ++i) Block("b" + std::to_string(i) + ".png", 1);
    auto bar = std::make_unique<FakeBar>();

    gfx_->BeginLoading(1, nullptr, bar.get(), &RecordCallback, &record_);
    EXPECT_FLOAT_EQ(bar->GetProgress(), (0.5f + 0.25f) / 2.0f);
    gfx_->Render();
    EXPECT_FLOAT_EQ(bar->GetProgress(), (0.5f + 0.5f) / 2.0f) << "queue half done";
    gfx_->Render();
    gfx_->Render();
    EXPECT_TRUE(gfx_->GetLoadingQueue().empty());
    gfx_->Render();
    EXPECT_FLOAT_EQ(bar->GetProgress(), (0.5f + 1.0f) / 2.0f) << "queue empty, the thread running";
    EXPECT_TRUE(record_.values.empty());

    SetLoadingThreadCount(0);
    gfx_->Render();
    EXPECT_EQ(record_.values.size(), 1u);
    EXPECT_EQ(gfx_->GetLoadingBar(), nullptr);
    gfx_->SetLoadingBar(bar.get());
    gfx_->SetLoadingProgress(0.7f);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.7f);
}

TEST_F(BlocksTest, ABarThatDiesIsForgotten) {
    Block("a.png", 1);
    Block("b.png", 1);
    g_loadMs = 200.0;
    auto bar = std::make_unique<FakeBar>();
    gfx_->BeginLoading(1, nullptr, bar.get(), nullptr, nullptr);
    ASSERT_EQ(gfx_->GetLoadingBar(), bar.get());
    bar.reset();
    EXPECT_EQ(gfx_->GetLoadingBar(), nullptr);
    gfx_->Render();  // the next step has no bar to move
    EXPECT_TRUE(gfx_->GetLoadingQueue().empty());
}

}  // namespace

// Loading with helpers: each picture's entry holds the texture of its own
// picture, decoded once, whichever thread loaded it; a picture that does not
// decode leaves its entry at -1. Returns the entries' handles.
class LoadingHelpersTest : public BlocksTest {
protected:
    void SetUp() override {
        BlocksTest::SetUp();
        g_clock = nullptr;  // the names are looked up on several threads at once
        g_lookups = &lookups_;
    }
    void TearDown() override {
        g_lookups = nullptr;
        platform::SetThreadStartHook(nullptr);
        Gfx::SetLoadingHelpers(0);
        BlocksTest::TearDown();
    }
    // count pictures of their own colours and sizes, and one file that is no
    // picture, in block 1; loaded by the steps of a few frames.
    void LoadPictures(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string path = pictures_ / ("p" + std::to_string(i) + ".png");
            colours_.push_back(0xFF000000u | (static_cast<uint32_t>(i) * 0x110F07u));
            ASSERT_TRUE(platform::testing::WritePng(path, Image(3 + i, 5, colours_.back())));
            gfx_->AddTextureToBlocks(path.c_str(), 0b1);
            names_.push_back(path);
        }
        broken_ = pictures_.Write("broken.png", "not a picture");
        gfx_->AddTextureToBlocks(broken_.c_str(), 0b1);
        gfx_->LoadTextureBlocks(0b1);
        for (int frame = 0; frame < 20 && !gfx_->GetLoadingQueue().empty(); ++frame) gfx_->Render();
        ASSERT_TRUE(gfx_->GetLoadingQueue().empty());
    }
    void ExpectEachEntryHoldsItsPicture() {
        std::vector<int32_t> handles;
        for (size_t i = 0; i < names_.size(); ++i) {
            SCOPED_TRACE(names_[i]);
            const int32_t handle = HeldHandle(names_[i]);
            ASSERT_GE(handle, 0);
            handles.push_back(handle);
            EXPECT_EQ(gfx_->GetDecodeCount(names_[i].c_str()), 1);
            EXPECT_EQ(gfx_->GetTextureSize(handle).x,
                      static_cast<float>(RoundUpToPowerOfTwo(3 + static_cast<int>(i))));
            int32_t pitch = 0;
            const auto* texels = static_cast<const uint32_t*>(gfx_->LockTexture(handle, &pitch));
            ASSERT_NE(texels, nullptr);
            EXPECT_EQ(texels[0], colours_[i]);
            gfx_->UnlockTexture(handle);
        }
        std::sort(handles.begin(), handles.end());
        EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
        EXPECT_EQ(HeldHandle(broken_), -1) << "no picture";
    }

    Lookups lookups_;
    std::vector<std::string> names_;
    std::vector<uint32_t> colours_;
    std::string broken_;
};

// With loading helpers a step's pictures are decoded beside the main thread:
// a helper loads some of them.
TEST_F(LoadingHelpersTest, LoadEachPictureIntoItsOwnEntry) {
    Gfx::SetLoadingHelpers(3);
    lookups_.waitForHelper = true;
    LoadPictures(14);
    ExpectEachEntryHoldsItsPicture();
    std::lock_guard<std::mutex> lock(lookups_.mutex);
    EXPECT_TRUE(lookups_.HelperCame()) << "no helper loaded a picture";
}

// Helpers the system will not start leave their shares to the main thread:
// every picture loads there, the refusal is logged once, and no step throws.
TEST_F(LoadingHelpersTest, ThatCannotStartLeaveEveryPictureToTheMainThread) {
    static std::atomic<int> asked{0};
    asked = 0;
    platform::SetThreadStartHook([](const char*) {
        ++asked;
        return false;
    });
    Gfx::SetLoadingHelpers(3);
    testutil::DebugCapture debug;
    LoadPictures(9);
    ExpectEachEntryHoldsItsPicture();
    EXPECT_EQ(lookups_.threads, std::set<std::thread::id>{lookups_.main});
    EXPECT_EQ(asked.load(), 1) << "a refused start is not asked again";
    EXPECT_EQ(debug.Count("\"texture loading\" 1 could not start"), 1) << debug.Text();
}
