// The fixture of chapter 1's scene tests: the chapter fixture
// (tests/game/chapter/ChapterFixture.h: a current player, sounds traced on
// the null output, the chapter tracks) without chapter loading, with the
// inventory's models, chapter 1's fixture panels and items
// (tests/fixtures/game/ch1_*.xml), the screws' "roll_screw" (the texts the
// scenes show are in the fixtures' table), and a stand-in for the lock-box minigame that records its
// hooks ("level lockbox ..."). Scenes are entered as the game enters them:
// behind the fade through black.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Timer.h"
#include "core/app/Application.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "platform/base/Crt.h"
#include "tests/game/chapter/ChapterFixture.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace ch1test {

class Ch1Test : public chaptertest::ChapterTest {
protected:
    void LoadData() override {
        ChapterTest::LoadData();
        manager_->SetChapterSwitching(false);
        ASSERT_TRUE(LoadModelsFile("inv_models.xml"));
        ASSERT_TRUE(LoadModelsFile("ch1_models.xml"));
        ASSERT_TRUE(LoadPanels("inv_panels.xml"));
        // After the game's panels: its "Inventory" is this one.
        ASSERT_TRUE(LoadPanels("ch1_panels.xml"));
        ASSERT_TRUE(LoadSplinesFile("roll_screw.xml"));
        // The minigame's own class may be linked in: the stand-in takes its place for the test.
        lockBoxMaker_ = FindMinigameClass("qhLockBox");
        UnregisterMinigameClass("qhLockBox");
        ASSERT_TRUE(RegisterMinigameClass("qhLockBox", &MakeLockBoxStandIn));
        Gfx::Instance()->ShowCursor();
    }
    void TearDown() override {
        UnregisterMinigameClass("qhLockBox");
        if (lockBoxMaker_) RegisterMinigameClass("qhLockBox", lockBoxMaker_);
        ChapterTest::TearDown();
    }

    static qhLevel* MakeLockBoxStandIn() { return new gametest::TestLevel("lockbox"); }

    // The scene entered behind the fade, as the game's ways enter it, and
    // past the lock the fade leaves (0.3 s each); null when the current
    // level is not of that class then.
    template <class T>
    T* Go(const char* scene) {
        manager_->StartAdventure(scene, 1, true);
        Run(0.8f, 0.02f);
        return dynamic_cast<T*>(app_->GetCurrentLevel());
    }
    // Frames that are drawn too: frame animations (the search's eraser) step
    // only when their sprites were drawn, as in the game's frame.
    void Play(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            Frame(dt);
            Timer::Instance()->SetDelta(dt);
            gfx_->Render();
            gfx_->UpdateAnimatedSprites();
        }
    }
    qhLevel* Current() const { return app_->GetCurrentLevel(); }
    std::string CurrentScene() const { return Current() ? Current()->GetSceneName() : std::string(); }

    // The current player's difficulty, set as the choice sets it.
    void Difficulty(int32_t difficulty) { manager_->SetDifficulty(difficulty); }

    static int32_t SceneFlag(const char* scene, const char* name) {
        SelectSceneFlags(scene, 1);
        return GetSceneFlag(name);
    }
    static void SetFlagOf(const char* scene, const char* name, int32_t value) {
        SelectSceneFlags(scene, 1);
        SetSceneFlag(name, value);
    }
    static int32_t Clue(int32_t n) { return qhDiary::Instance()->GetState().clues[static_cast<size_t>(n)]; }
    static qhInventory* Inv() { return qhInventory::Instance(); }
    static bool Has(const char* item) { return Inv()->FindRecord(item) != nullptr; }

    // The item put on the bar and taken from its first slot into the hand.
    TransformNode* HoldFromBar(qhAdventure* scene, const char* item) {
        if (!Has(item) && !Inv()->AddFromCenter(item, false)) return nullptr;
        Run(0.2f, 0.02f);
        PaneObject* bar = Inv()->GetPanel();
        Inv()->OnSlotClicked(bar ? bar->FindChild<PanelControl>("btn_0") : nullptr);
        Run(0.2f, 0.02f);
        return scene->GetHeldItem();
    }
    // A press inside the scene zone (the fixture's zones are 40 x 30 from their
    // top left corner), then frames past the 0.1 s lock that taking in hand sets.
    void ClickZone(qhAdventure* scene, const char* name) {
        PanelControl* zone = scene->FindNode(name);
        ASSERT_NE(zone, nullptr) << name;
        const math::vector2 at = zone->GetWorldPosition();
        Click(static_cast<int>(at.x) + 10, static_cast<int>(at.y) + 10);
        Run(0.2f, 0.02f);
    }
    static bool Visible(qhAdventure* scene, const char* name) {
        PanelControl* node = scene->FindNode(name);
        return node && node->IsOwnVisible();
    }
    // The number of nodes of that name anywhere below the scene root.
    static size_t NodesNamed(const char* name) {
        TransformNode* root = TransformNode::GetSceneRoot();
        size_t count = 0;
        if (root) {
            for (TransformNode* node : root->FindChildren<TransformNode>(name, true)) count += node ? 1 : 0;
        }
        return count;
    }
    static size_t Count(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }

    MinigameMaker lockBoxMaker_ = nullptr;
};

}  // namespace ch1test
