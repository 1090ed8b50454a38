// The effect tests' fixture: the scene fixture's headless 160 x 120 renderer,
// working in <build>/fixtures/fx, with an update list for morph controls, and
// every singleton a test makes destroyed at its end. Step runs one frame as
// the application does: the update list, the particle manager, the frame and
// the animated sprites' step, with dt as both the game and the measured time.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Loading.h"
#include "core/Update.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Image.h"
#include "platform/testing/Png.h"
#include "scene/ParticleManager.h"
#include "tests/common/SingletonScope.h"
#include "tests/scene/SceneFixture.h"

namespace fxtest {

inline bool UpdatingGoldens() {
    const char* v = std::getenv("QH_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

// A picture against a golden that may differ by up to tolerance per channel
// (the video encoder's output is not promised identical across machines).
// QH_UPDATE_GOLDEN=1 writes the golden instead.
inline void ExpectNearGolden(const platform::testing::Image& image, const std::string& relativePath, int tolerance) {
    const std::string path = std::string(QH_SOURCE_DIR) + "/" + relativePath;
    if (UpdatingGoldens()) {
        platform::testing::Image old;
        if (platform::testing::ReadPng(path, &old) && platform::testing::CompareImages(image, old).pixels == 0 &&
            !platform::testing::CompareImages(image, old).sizeDiffers)
            return;
        ASSERT_TRUE(platform::testing::WritePng(path, image)) << path;
        return;
    }
    platform::testing::Image expected;
    std::string error;
    ASSERT_TRUE(platform::testing::ReadPng(path, &expected, &error)) << relativePath << ": " << error;
    const platform::testing::ImageDiff d = platform::testing::CompareImages(image, expected);
    ASSERT_FALSE(d.sizeDiffers) << relativePath;
    EXPECT_LE(d.maxDelta, tolerance) << relativePath << ": " << d.pixels << " pixels differ";
}

// The data loader a running application installs, for the length of a scope:
// data files then go through it (and its "can't load data" line).
class ScopedDataLoader {
public:
    ScopedDataLoader() { SetDataLoader(&loader_); }
    ~ScopedDataLoader() { SetDataLoader(nullptr); }
    ScopedDataLoader(const ScopedDataLoader&) = delete;
    ScopedDataLoader& operator=(const ScopedDataLoader&) = delete;

private:
    DataLoader loader_;
};

inline std::string FxDir() { return std::string(QH_BINARY_DIR) + "/fixtures/fx"; }

class FxTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_TRUE(platform::SetWorkingDir(FxDir())) << FxDir();
        UpdateList::SetCurrent(&updates_);
    }

    void TearDown() override {
        singletons_.Reset();
        UpdateList::SetCurrent(nullptr);
        SceneTest::TearDown();
    }

    // One application frame of dt seconds.
    void Step(float dt) {
        Timer* timer = Timer::Instance();
        timer->SetPaused(false);
        timer->SetDelta(dt);
        timer->SetRealDelta(dt);
        updates_.PreUpdatePass(dt);
        updates_.UpdatePass(dt);
        if (ParticleManager::Exists()) ParticleManager::Instance()->Update(dt);
        gfx_->Render();
        gfx_->UpdateAnimatedSprites();
    }

    platform::testing::Image Shown() const { return gfx_->GetDevice()->LastPresented(); }

    testutil::SingletonScope singletons_;
    UpdateList updates_;
};

}  // namespace fxtest
