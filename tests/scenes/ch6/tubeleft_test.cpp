// The nested chests (scenes.ch6.TubeLeft.*): what each entry shows by the
// chests opened, which item each chest takes (only the active one takes
// its own), the chain of openings with its clues and the cross given once,
// what a closed chest says, and the fire left burning by leaving early.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "scene/SpriteAnim.h"
#include "scenes/ch6/TubeLeft.h"
#include "tests/common/TempDir.h"
#include "tests/scenes/ch6/Ch6Fixture.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace ch6test {
namespace {

class TubeLeft : public Ch6Test {
protected:
    // Besides the chapter's fixture: the torch's smoke, a dense stream as
    // the kit makes a burst, and its fire, whose last flames outlive its
    // way up to the lock (so the fire's end comes after a scene left early).
    void LoadData() override {
        Ch6Test::LoadData();
        const std::string particles = data_.Write(
            "tubeleft_particles.xml",
            "<Particles><Particle name=\"lock_smokie\" limit=\"40\" intensity=\"400\" texture=\"data/tex/box.png\">"
            "<lifetime val=\"0.3\"/></Particle>"
            "<Particle name=\"lock_fire\" limit=\"20\" intensity=\"10\" texture=\"data/tex/box.png\">"
            "<lifetime val=\"2\"/></Particle></Particles>");
        ASSERT_TRUE(LoadDataFile(particles.c_str(), nullptr));
    }

    // The chests entered with those opened ("210": all three; 2 the outer).
    qhAdvCh6_TubeLeft* EnterWith(const std::string& opened) {
        LeaveScenes();
        Run(0.1f, 0.05f);
        for (int32_t i = 0; i < qhAdvCh6_TubeLeft::kChests; ++i) {
            const bool open = opened.find(static_cast<char>('0' + i)) != std::string::npos;
            SetFlagOf("TubeLeft", ("m_lock_opened" + std::to_string(i)).c_str(), open ? 1 : -1);
        }
        return Go<qhAdvCh6_TubeLeft>("TubeLeft");
    }
    // Per chest 2, 1, 0: c closed with its lock, o open, - nothing.
    static std::string Chests(qhAdventure* scene) {
        std::string shown;
        for (int32_t i = 2; i >= 0; --i) {
            const std::string n = std::to_string(i);
            const bool closed = Visible(scene, ("bg_close" + n).c_str());
            const bool lock = Visible(scene, ("bg_lock" + n).c_str());
            const bool open = Visible(scene, ("bg_open" + n).c_str());
            shown += closed && lock && !open ? 'c' : open && !closed ? 'o' : !closed && !lock ? '-' : '?';
        }
        return shown;
    }
    static bool LockPlays(qhAdventure* scene, const char* lock) {
        PanelControl* node = scene->FindNode(lock);
        auto* frames = node ? dynamic_cast<SpriteAnim*>(node->GetSprite(0)) : nullptr;
        return frames && frames->IsPlaying();
    }
    // The item put on the chests from the bar, as the pointer presses it;
    // the chests' other items leave the bar first, so the item is the one
    // taken from its first slot.
    void UseOnBox(qhAdventure* scene, const char* item) {
        for (const char* other : {"ch6alembic_full", "ch6Torch", "ch6Tuningfork", "ch6cross"})
            if (std::string(other) != item) Inv()->RemoveByName(other);
        ASSERT_NE(HoldFromBar(scene, item), nullptr) << item;
        ClickZone(scene, "zone_box");
    }
    // The particle effects still emitting.
    static size_t Emitting() {
        ParticleManager* particles = ParticleManager::Instance();
        size_t n = 0;
        for (size_t i = 0; i < particles->GetRunningCount(); ++i)
            n += particles->GetRunning(i)->GetIntensity() > 0.0f ? 1 : 0;
        return n;
    }

    testutil::TempDir data_;
};

TEST_F(TubeLeft, EachEntryShowsOnlyTheNextChestClosedWithItsLock) {
    const struct {
        const char* opened;
        const char* chests;
        int32_t active;
    } cases[] = {{"", "c--", 2}, {"2", "-c-", 1}, {"21", "--c", 0}, {"210", "--o", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("opened ") + c.opened);
        auto* tube = EnterWith(c.opened);
        ASSERT_NE(tube, nullptr);
        EXPECT_EQ(Chests(tube), c.chests);
        EXPECT_EQ(tube->GetActiveChest(), c.active);
        const bool all = std::string(c.opened) == "210";
        // Only the inner chest shown open plays its lock (which stays hidden);
        // a lock waiting for its item stands still.
        EXPECT_EQ(Visible(tube, "bg_lock0"), c.active == 0 && !all);
        EXPECT_EQ(LockPlays(tube, ("bg_lock" + std::to_string(c.active)).c_str()), all);
        EXPECT_EQ(Clue(3), kOpen) << "every entry opens the first clue";
    }
}

TEST_F(TubeLeft, OnlyTheActiveChestTakesItsOwnItem) {
    const char* items[] = {"ch6alembic_full", "ch6Torch", "ch6Tuningfork"};
    const struct {
        const char* opened;
        int32_t chest;  // the one that opens: the chest of items[2 - chest]
    } states[] = {{"", 2}, {"2", 1}, {"21", 0}};
    for (const auto& s : states) {
        for (int32_t held = 0; held < 3; ++held) {
            const char* item = items[held];
            const bool fits = held == 2 - s.chest;
            SCOPED_TRACE(std::string("opened ") + s.opened + ", " + item);
            auto* tube = EnterWith(s.opened);
            ASSERT_NE(tube, nullptr);
            StandInCalls().clear();
            UseOnBox(tube, item);
            const std::string flag = "m_lock_opened" + std::to_string(s.chest);
            EXPECT_EQ(SceneFlag("TubeLeft", flag.c_str()) > 0, fits);
            EXPECT_EQ(tube->IsOpened(s.chest), fits);
            EXPECT_EQ(HeldName(tube), "");
            // The torch is kept; the alembic and the fork are used up.
            const bool usedUp = fits && held != 1;
            EXPECT_EQ(Has(item), !usedUp);
            EXPECT_EQ(tube->IsInputLocked(), fits);
            const char* sounds[] = {"ch6_metal_melt", "ch6_wood_burn", "ch6_brilliant_crack"};
            EXPECT_EQ(Played(Calls(), sounds[held]), fits ? 1u : 0u);
            Play(1.6f);
        }
    }
}

TEST_F(TubeLeft, TheChestsOpenInTurnAndTheInnerOneGivesTheCrossOnce) {
    SetGlobalFlag("ch6_legend_read", 1);
    auto* tube = EnterWith("");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->GetShownText(), "$ID_CH6_TubeL_1Chest_0");

    UseOnBox(tube, "ch6alembic_full");
    EXPECT_TRUE(Visible(tube, "bg_lock2"));
    EXPECT_TRUE(LockPlays(tube, "bg_lock2"));
    Play(1.1f);
    EXPECT_FALSE(Visible(tube, "bg_lock2")) << "the lock's opening ends with the lock gone";
    EXPECT_TRUE(Visible(tube, "bg_open2"));
    EXPECT_EQ(tube->GetShownText(), "$ID_CH6_TubeL_2Chest_0");
    EXPECT_EQ(Clue(3), kSettled);
    EXPECT_EQ(Clue(4), kOpen);
    Play(0.5f);

    // The open chest put aside shows the middle one.
    StandInCalls().clear();
    EXPECT_TRUE(Click(tube, "zone_box"));
    EXPECT_EQ(tube->GetActiveChest(), 1);
    EXPECT_TRUE(Visible(tube, "bg_close1"));
    EXPECT_TRUE(Visible(tube, "bg_lock1"));
    EXPECT_EQ(Played(Calls(), "ch6_box_swap"), 1u);
    Play(0.6f);

    UseOnBox(tube, "ch6Torch");
    ParticleEmitter* fire = tube->GetFireEmitter();
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetParent(), TransformNode::GetSceneRoot());
    EXPECT_FALSE(Visible(tube, "bg_open1")) << "the fire is on its way";
    EXPECT_EQ(Emitting(), 2u) << "the smoke and the fire";
    Play(1.0f);
    EXPECT_EQ(tube->GetFireEmitter(), nullptr);
    EXPECT_EQ(Emitting(), 0u) << "arrived, the fire and its smoke go out";
    EXPECT_TRUE(Visible(tube, "bg_open1"));
    EXPECT_EQ(tube->GetShownText(), "$ID_CH6_TubeL_3Chest_0");
    EXPECT_EQ(Clue(4), kSettled);
    EXPECT_EQ(Clue(5), kOpen);
    EXPECT_TRUE(Has("ch6Torch"));
    Play(0.6f);

    EXPECT_TRUE(Click(tube, "zone_box"));
    EXPECT_EQ(tube->GetActiveChest(), 0);
    Play(0.6f);
    UseOnBox(tube, "ch6Tuningfork");
    Play(1.1f);
    EXPECT_TRUE(Visible(tube, "bg_open0"));
    EXPECT_EQ(Clue(5), kSettled);
    Play(0.5f);

    EXPECT_TRUE(Click(tube, "zone_box"));
    EXPECT_TRUE(tube->IsCrossTaken());
    EXPECT_EQ(SceneFlag("TubeLeft", "m_cross_taken"), 1);
    Play(3.0f);
    EXPECT_TRUE(Has("ch6cross"));
    Inv()->RemoveByName("ch6cross");
    EXPECT_FALSE(Click(tube, "zone_box")) << "taken, the cross is given once";
    Play(3.0f);
    EXPECT_FALSE(Has("ch6cross"));

    // All open, the next entry shows the inner chest open.
    tube = EnterWith("210");
    ASSERT_NE(tube, nullptr);
    EXPECT_TRUE(tube->IsCrossTaken());
    EXPECT_EQ(Chests(tube), "--o");
}

TEST_F(TubeLeft, AClosedChestSaysWhatItWantsAndTheClickGoesOn) {
    const struct {
        const char* opened;
        bool legend;
        const char* hint;
    } cases[] = {{"", false, "$ID_CH6_TubeL_BeforeRead_0"},
                 {"", true, "$ID_CH6_TubeL_1Lock_0"},
                 {"2", true, "$ID_CH6_TubeL_2Lock_0"},
                 {"21", true, "$ID_CH6_TubeL_3Lock_0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("opened ") + c.opened);
        SetGlobalFlag("ch6_legend_read", c.legend ? 1 : -1);
        auto* tube = EnterWith(c.opened);
        ASSERT_NE(tube, nullptr);
        tube->CloseTutorialText();
        EXPECT_FALSE(Click(tube, "zone_box"));
        EXPECT_EQ(tube->GetShownText(), c.hint);
    }
}

TEST_F(TubeLeft, TheLegendIsToldOnceAfterTheScrollWasRead) {
    auto* tube = EnterWith("");
    ASSERT_NE(tube, nullptr);
    EXPECT_FALSE(tube->IsLegendRead());
    EXPECT_EQ(tube->GetShownText(), "");
    EXPECT_EQ(SceneFlag("TubeLeft", "m_legend_read"), -1);

    SetGlobalFlag("ch6_legend_read", 1);
    for (const char* shown : {"$ID_CH6_TubeL_1Chest_0", ""}) {
        tube = EnterWith("");
        ASSERT_NE(tube, nullptr);
        EXPECT_TRUE(tube->IsLegendRead());
        EXPECT_EQ(tube->GetShownText(), shown);
        EXPECT_EQ(SceneFlag("TubeLeft", "m_legend_read"), 1);
    }
}

TEST_F(TubeLeft, LeftBeforeTheFireArrivesNothingBurnsOn) {
    auto* tube = EnterWith("2");
    ASSERT_NE(tube, nullptr);
    UseOnBox(tube, "ch6Torch");
    ASSERT_NE(tube->GetFireEmitter(), nullptr);
    EXPECT_EQ(Emitting(), 2u) << "the smoke and the fire";
    Run(0.3f, 0.05f);
    Panels()->NewPanel("MainMenu", nullptr);
    Run(2.0f, 0.05f);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Emitting(), 0u) << "no fire over the menu";
    EXPECT_TRUE(Has("ch6Torch"));

    tube = Go<qhAdvCh6_TubeLeft>("TubeLeft");
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(Chests(tube), "--c");
    EXPECT_EQ(tube->GetActiveChest(), 0);
    EXPECT_FALSE(tube->IsInputLocked());
}

}  // namespace
}  // namespace ch6test
