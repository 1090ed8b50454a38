// The fixture of a chapter's scene tests (tests/scenes/ch<N>/): the chapter
// fixture (tests/game/chapter/ChapterFixture.h: a current player, sounds
// traced on the null output, the chapter tracks) without chapter loading,
// with the inventory's models and panels and the chapter's own hand-written
// fixture files (tests/fixtures/game/), and a stand-in for each minigame
// the chapter's scenes start, which records its hooks as a test level
// named after the minigame in lower case ("level lockbox enter LockBox 1
// LockBox"). Scenes are entered as the game enters them: behind the fade
// through black.
//
// A chapter's tests derive a fixture that names its setup:
//   class Ch2Test : public scenetest::ChapterSceneTest {
//   protected:
//       Ch2Test() : ChapterSceneTest({2, {"ch2_models.xml"}, {"ch2_panels.xml"}, {}, {"PaperCracked"}}) {}
//   };
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Functors.h"
#include "core/Timer.h"
#include "app/Application.h"
#include "game/GameCommand.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "game/SceneFactory.h"
#include "game/qhAdventure.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "platform/base/Crt.h"
#include "platform/base/Text.h"
#include "scene/SpriteText.h"
#include "tests/game/chapter/ChapterFixture.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace scenetest {

// What a chapter's scene tests load.
struct ChapterSetup {
    int32_t chapter = 1;
    // Hand-written fixture files of tests/fixtures/game/: models and panels
    // after the inventory's (a panel of the chapter's named "Inventory" is
    // the one the scenes get), then splines.
    std::vector<std::string> models;
    std::vector<std::string> panels;
    std::vector<std::string> splines;
    // The minigames (by the game's names: "LockBox") whose classes a
    // stand-in replaces for the test, linked in or not.
    std::vector<std::string> minigames;
};

class ChapterSceneTest : public chaptertest::ChapterTest {
protected:
    explicit ChapterSceneTest(ChapterSetup setup) : setup_(std::move(setup)) {}

    void LoadData() override {
        ChapterTest::LoadData();
        manager_->SetChapterSwitching(false);
        ASSERT_TRUE(LoadModelsFile("inv_models.xml"));
        for (const std::string& file : setup_.models) ASSERT_TRUE(LoadModelsFile(file.c_str())) << file;
        ASSERT_TRUE(LoadPanels("inv_panels.xml"));
        for (const std::string& file : setup_.panels) ASSERT_TRUE(LoadPanels(file.c_str())) << file;
        for (const std::string& file : setup_.splines) ASSERT_TRUE(LoadSplinesFile(file.c_str())) << file;
        ASSERT_LE(setup_.minigames.size(), kStandInSlots) << "more minigames than stand-in slots";
        for (size_t i = 0; i < setup_.minigames.size(); ++i) {
            const std::string& name = setup_.minigames[i];
            const std::string className = MinigameClassFor(name);
            ASSERT_FALSE(className.empty()) << "no minigame " << name;
            std::string label = name;
            std::transform(label.begin(), label.end(), label.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            StandInLabels()[i] = label;
            replaced_.push_back({className, FindMinigameClass(className)});
            UnregisterMinigameClass(className.c_str());
            ASSERT_TRUE(RegisterMinigameClass(className.c_str(), StandInMaker(i))) << className;
        }
        Gfx::Instance()->ShowCursor();
    }
    void TearDown() override {
        // The minigames' own classes come back for the next test.
        for (const auto& [className, maker] : replaced_) {
            UnregisterMinigameClass(className.c_str());
            if (maker) RegisterMinigameClass(className.c_str(), maker);
        }
        replaced_.clear();
        qhGameManager::SetCommandTrace(nullptr);
        ChapterTest::TearDown();
    }

    int32_t Chapter() const { return setup_.chapter; }

    // The scene of the chapter entered behind the fade, as the game's ways
    // enter it, and past the lock the fade leaves (0.3 s each); null when
    // the current level is not of that class then.
    // The first of the draws of seeds 1..200 (each a fresh first visit that
    // fresh(seed) makes) that the test wants; null when none is.
    template <class T, class Fresh>
    static T* FirstDrawWhere(Fresh&& fresh, const std::function<bool(T*)>& wanted) {
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            T* search = fresh(seed);
            if (search && wanted(search)) return search;
        }
        return nullptr;
    }
    template <class T>
    T* Go(const char* scene) {
        manager_->StartAdventure(scene, setup_.chapter, true);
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

    // A flag of a scene of the chapter.
    int32_t SceneFlag(const char* scene, const char* name) const {
        SelectSceneFlags(scene, setup_.chapter);
        return GetSceneFlag(name);
    }
    void SetFlagOf(const char* scene, const char* name, int32_t value) const {
        SelectSceneFlags(scene, setup_.chapter);
        SetSceneFlag(name, value);
    }
    // The diary's clue n of the current chapter.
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
    // A press inside the scene zone (the fixtures' zones are 40 x 30 from their
    // top left corner), then frames past the 0.1 s lock that taking in hand sets.
    void ClickZone(qhAdventure* scene, const char* name) {
        PanelControl* zone = scene->FindNode(name);
        ASSERT_NE(zone, nullptr) << name;
        const math::vector2 at = zone->GetWorldPosition();
        Click(static_cast<int>(at.x) + 10, static_cast<int>(at.y) + 10);
        Run(0.2f, 0.02f);
    }
    // The pointer put over the scene zone, as ClickZone presses it, and
    // frames for the cursor to follow.
    void HoverZone(qhAdventure* scene, const char* name) {
        PanelControl* zone = scene->FindNode(name);
        ASSERT_NE(zone, nullptr) << name;
        const math::vector2 at = zone->GetWorldPosition();
        Hover(static_cast<int>(at.x) + 10, static_cast<int>(at.y) + 10);
        Run(0.2f, 0.02f);
    }
    // A click on the scene zone handed to the scene itself, with nothing in
    // hand: whether the scene took it. Pointer clicks stay as the kit has them.
    using chaptertest::ChapterTest::Click;
    static bool Click(qhAdventure* scene, const char* zone) {
        return scene->OnZoneClick(scene->FindNode(zone), nullptr);
    }
    static bool Visible(qhAdventure* scene, const char* name) {
        PanelControl* node = scene->FindNode(name);
        return node && node->IsOwnVisible();
    }
    // The dialog on show ended, as its last line's close ends it.
    static void EndDialog() {
        Functors::Instance()->RunAction(Functors::Instance()->FindAction("OnDialogEnd"), nullptr);
    }
    // A node's value; -100 when the scene has no such node.
    static int32_t ValueOf(qhAdventure* scene, const char* name) {
        PanelControl* node = scene->FindNode(name);
        return node ? node->GetValue() : -100;
    }
    // A node's alpha; 0x100 (no alpha at all) when the scene has no such node.
    static uint32_t Alpha(qhAdventure* scene, const char* name) {
        PanelControl* node = scene->FindNode(name);
        return node ? node->GetColor() >> 24 : 0x100u;
    }
    // The highlight the scene keeps on the node; null when none or no node.
    static HighlightRecord* HighlightOf(qhAdventure* scene, const char* name) {
        TransformNode* node = scene->FindNode(name);
        for (const auto& record : scene->GetHighlights())
            if (node && record->target.Get() == node) return record.get();
        return nullptr;
    }
    // The position of the key's entry in the search's list; -1 when none.
    static int32_t EntryOf(qhAdventure* scene, const char* key) {
        const auto& entries = scene->GetEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].key == key) return static_cast<int32_t>(i);
        return -1;
    }
    // Whether the key's entry waits for a deed before it can be found.
    static bool NeedsAction(qhAdventure* search, const char* key) {
        const int32_t at = EntryOf(search, key);
        return at >= 0 && search->GetEntries()[static_cast<size_t>(at)].needsAction;
    }
    // The names of the nodes the key's entry points its hint at.
    static std::set<std::string> TargetsOf(qhAdventure* search, const char* key) {
        std::set<std::string> names;
        const int32_t at = EntryOf(search, key);
        if (at < 0) return names;
        for (const auto& target : search->GetEntries()[static_cast<size_t>(at)].actionTargets)
            if (TransformNode* node = target.Get()) names.insert(node->GetName());
        return names;
    }
    // The name of the item in hand; empty when none.
    static std::string HeldName(qhAdventure* scene) {
        TransformNode* held = scene->GetHeldItem();
        return held ? held->GetName() : "";
    }
    // The objects of the silhouettes the search keeps.
    static std::set<std::string> ActiveShapes(qhAdventure* search) {
        std::set<std::string> names;
        for (const auto* shape : search->GetActiveShapes())
            if (TransformNode* object = shape->object.Get()) names.insert(object->GetName());
        return names;
    }
    // Whether the key's entry holds one of the labels on show.
    static bool OnShow(qhAdventure* scene, const char* key) {
        const int32_t at = EntryOf(scene, key);
        return at >= 0 && static_cast<size_t>(at) < scene->GetLabelSlots().size();
    }
    // The call record since the last call (then cleared).
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls = StandInCalls();
        StandInCalls().clear();
        return calls;
    }
    // How often the record shows the sound started.
    static size_t Played(const std::vector<std::string>& calls, const std::string& sound) {
        size_t n = 0;
        for (const std::string& line : calls) n += line.rfind("PlaySoundEffect " + sound + " ", 0) == 0 ? 1 : 0;
        return n;
    }
    // Finds every findable object of the list search, one at a time, until
    // the search ends or nothing is findable; each find is followed by its
    // flight and eraser.
    void FindEveryListEntry(qhAdventure* search) {
        ref<qhLevel> alive(search);
        for (int guard = 0; guard < 40 && alive.IsValid() && search->IsListSearchOn(); ++guard) {
            TransformNode* next = nullptr;
            for (const auto& object : search->GetListObjects())
                if (TransformNode* node = object.Get(); node && node->GetValue() == 1) next = node;
            if (!next) break;
            search->FindObject(next, false, true);
            Play(2.0f);
        }
    }
    // Every findable silhouette's object found, one at a time, until the
    // silhouette search ends or nothing is findable.
    void FindEveryShape(qhAdventure* search) {
        ref<qhLevel> alive(search);
        for (int guard = 0; guard < 10 && alive.IsValid() && search->IsShapeSearchOn(); ++guard) {
            TransformNode* next = nullptr;
            for (const auto* shape : search->GetActiveShapes())
                if (TransformNode* node = shape->object.Get(); node && node->GetValue() == 1) next = node;
            if (!next) break;
            search->FindObject(next, true, true);
            Play(2.0f);
        }
    }
    // The text the search HUD's label shows ("<none>" without one).
    static std::string Label(const char* name) {
        PaneObject* hud = PanelManager::Instance()->FindPanel("Gameplay");
        auto* label = hud ? hud->FindChild<Model>(name) : nullptr;
        SpriteText* text = label ? label->FindTextSprite() : nullptr;
        if (!text) return "<none>";
        const std::vector<char16_t>& codes = text->GetCharCodes();
        return platform::ToUtf8(std::u16string(codes.begin(), codes.end()));
    }
    // Frames until the list search ends (2 s at most): the last find's
    // eraser may still be wiping its label.
    void PlayWhileListSearchOn(qhAdventure* search) {
        ref<qhLevel> alive(search);
        for (int frame = 0; frame < 40 && alive.IsValid() && search->IsListSearchOn(); ++frame) Play(0.05f);
    }
    // Every findable object found, then frames until the search ends.
    void FindAll(qhAdventure* search) {
        FindEveryListEntry(search);
        PlayWhileListSearchOn(search);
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
    // Degrees as radians, the unit of a node's rotation.
    static float Radians(int32_t degrees) { return static_cast<float>(degrees) * 3.1415927f / 180.0f; }
    // A node's rotation; -100 when the scene has no such node.
    static float Rotation(qhAdventure* scene, const char* name) {
        PanelControl* node = scene->FindNode(name);
        return node ? node->GetRotation() : -100.0f;
    }
    // Whether the scene keeps the sound looping.
    static bool Looping(qhAdventure* scene, const std::string& sound) {
        for (const auto& loop : scene->GetLoopSounds())
            if (loop.name == sound) return true;
        return false;
    }
    static size_t Count(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    // The current player's stored location as "Scene/chapter" ("" without a
    // player).
    std::string Location() const {
        const qhUnique* player = qhUnique::Current();
        return player ? player->GetLocationScene() + "/" + std::to_string(player->GetLocationChapter()) : "";
    }
    // The command behind the fade through black as "name argument chapter
    // second" ("" while none waits).
    std::string FadeCommand() const {
        const GameCommand* fade = manager_->GetFadeCommand();
        return fade ? fade->name + " " + fade->argument + " " + std::to_string(fade->chapter) + " " + fade->second
                    : "";
    }
    // From now on the game manager's commands are written down as they go
    // ahead, so a start of a scene whose class is not the test's is seen.
    void RecordCommands() {
        qhGameManager::SetCommandTrace([this](const std::string& line) { commands_.push_back(line); });
    }
    bool Started(const std::string& line) const {
        return std::find(commands_.begin(), commands_.end(), line) != commands_.end();
    }
    void ClearCommands() { commands_.clear(); }

private:
    std::vector<std::string> commands_;
    // The factory keeps plain makers: a slot's maker makes the test level
    // of the label its slot holds.
    static constexpr size_t kStandInSlots = 4;
    static std::vector<std::string>& StandInLabels() {
        static std::vector<std::string> labels(kStandInSlots);
        return labels;
    }
    template <size_t Slot>
    static qhLevel* MakeStandIn() {
        return new gametest::TestLevel(StandInLabels()[Slot]);
    }
    static MinigameMaker StandInMaker(size_t slot) {
        static const MinigameMaker makers[kStandInSlots] = {&MakeStandIn<0>, &MakeStandIn<1>, &MakeStandIn<2>,
                                                            &MakeStandIn<3>};
        return makers[slot];
    }

    ChapterSetup setup_;
    std::vector<std::pair<std::string, MinigameMaker>> replaced_;
};

}  // namespace scenetest
