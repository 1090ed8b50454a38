// The scene tests' fixture: a headless device renderer of 160 x 120 whose
// working folder is <build>/fixtures/scene (models.xml, its .xmlb twin and the
// textures), the log captured in a file, and a fresh renderer, clock and
// animation manager for every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Singleton.h"
#include "core/StandIn.h"
#include "core/Timer.h"
#include "gfx/Gfx_DX8.h"
#include "gfx/ModelRegistry.h"
#include "platform/sys/Fs.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "gfx/ModelDescriptor.h"
#include "scene/ModelLoad.h"
#include "tests/common/TempDir.h"

namespace scenetest {

inline std::string FixtureDir() { return std::string(QH_BINARY_DIR) + "/fixtures/scene"; }

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandInCalls().clear();
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        SetLogPath(log_ / "scene_log.txt");
        startDir_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(FixtureDir())) << FixtureDir();
        gfx_ = static_cast<Gfx_DX8*>(Gfx::Instance());
        ASSERT_TRUE(gfx_->Init(160, 120, true, 32, false, true));
        root_ = gfx_->GetRootNode();
    }

    // The singletons a test may have made; the loader registry, made before
    // main, stays for the next test.
    static void DestroyServices() {
        Singleton<Gfx>::Destroy();
        Singleton<AnimationManager>::Destroy();
        Singleton<Mouse>::Destroy();
        Singleton<Timer>::Destroy();
    }

    void TearDown() override {
        DestroyServices();
        SetLogPath("");
        platform::SetWorkingDir(startDir_);
        platform::win::ResetForTests();
        StandInCalls().clear();
    }

    bool LoadModels(const char* file = "models.xml") { return LoadModelsFile(file); }
    ModelRegistry& Registry() { return *gfx_->GetModelRegistry(); }

    // A model of the registry placed under the root.
    Model* Place(const char* model, float x = 0.0f, float y = 0.0f) {
        Model* m = Model::Create(root_);
        m->SetName(model);
        m->Load(model);
        m->SetPosition(math::vector2(x, y));
        return m;
    }

    // One frame with the game delta dt (0: the timer paused), and the frame
    // animations' step after it, as the shell runs them.
    void Frame(float dt = 0.0f) {
        Timer* timer = Timer::Instance();
        timer->SetPaused(dt == 0.0f);
        timer->SetDelta(dt);
        gfx_->Render();
        gfx_->UpdateAnimatedSprites();
    }

    std::string LogText() const { return testutil::ReadFile(log_ / "scene_log.txt"); }
    void ClearLog() const { std::filesystem::remove(log_ / "scene_log.txt"); }

    testutil::TempDir log_;
    std::string startDir_;
    Gfx_DX8* gfx_ = nullptr;
    TransformNode* root_ = nullptr;
};

}  // namespace scenetest
