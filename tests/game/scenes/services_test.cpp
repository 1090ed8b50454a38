// The adventure scene's services on the kit scene (game.services.*): sounds,
// darkness, dialogs, panels, items, item help and the crazy cursor.
#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "core/Mouse.h"
#include "scene/SpriteAnim.h"
#include "tests/game/scenes/KitFixture.h"

namespace kittest {

namespace {

// The times (s, from the start) at which the named sound played within the frames run.
std::vector<float> PlayTimes(const std::vector<std::string>& record, const std::vector<float>& frameTimes,
                             const std::string& name) {
    // The two lists run in parallel: entry i of record was logged in the frame that ended at
    // frameTimes[i]. They must have the same length, as only record's size bounds the loop.
    std::vector<float> out;
    // A line counts only when it starts with the call and the full name. The space after the name
    // keeps "drip" from matching a longer name such as "drip2".
    for (size_t i = 0; i < record.size(); ++i)
        if (record[i].rfind("PlaySoundEffect " + name + " ", 0) == 0) out.push_back(frameTimes[i]);
    return out;
}

}  // namespace

// Each test enters the kit scene, calls one service and checks its effect on the scene and on the
// shared managers. Sound tests read the recorded calls through Listen, which empties that shared
// record, so anything logged earlier must be examined before Listen is called.
class services : public KitTest {
protected:
    // Runs seconds in 0.05 s frames; the times of the sound's plays.
    std::vector<float> Listen(const std::string& name, float seconds) {
        std::vector<std::string> record;
        std::vector<float> times;
        float t = 0.0f;
        // Calls left from the setup would otherwise be dated to the first frame.
        StandInCalls().clear();
        // Adding 0.5 rounds to the nearest whole frame, so a quotient just under 1200 for 60 s
        // still gives 1200 frames.
        for (int i = 0; i < static_cast<int>(seconds / 0.05f + 0.5f); ++i) {
            Frame(0.05f);
            // The clock moves on before the lines are stamped, so a play carries the time at the
            // end of its frame, up to 0.05 s late.
            t += 0.05f;
            for (const std::string& line : StandInCalls()) {
                record.push_back(line);
                times.push_back(t);
            }
            // Emptied after each frame, or a play would be counted again in all later frames.
            StandInCalls().clear();
        }
        return PlayTimes(record, times, name);
    }
};

TEST_F(services, AnAmbientSoundOfTheSameNameIsKeptOnceAndRepeatsWithinItsBounds) {
    KitScene* scene = EnterKit();
    scene->AddAmbientSound("drip", 5.0f, 10.0f, false, -1.0f);
    scene->AddAmbientSound("drip", 5.0f, 10.0f, false, -1.0f);
    ASSERT_EQ(scene->GetAmbientSounds().size(), 1u);
    // Read before any frame runs, so it is the whole wait until the first play.
    const float first = scene->GetAmbientSounds()[0].countdown;
    EXPECT_GE(first, 5.0f);
    EXPECT_LE(first, 10.0f);
    const std::vector<float> plays = Listen("drip", 60.0f);
    // With the longest gaps the plays fall at about 10, 20, 30, 40 and 50 s. A sixth at 60 s may
    // slip past the last frame, so only five are certain.
    ASSERT_GE(plays.size(), 5u);
    // The 0.06 s allowed here and below is one 0.05 s frame plus a little for the rounding of the
    // summed times.
    EXPECT_NEAR(plays[0], first, 0.06f);
    for (size_t i = 1; i < plays.size(); ++i) {
        EXPECT_GE(plays[i] - plays[i - 1], 5.0f - 0.06f);
        EXPECT_LE(plays[i] - plays[i - 1], 10.0f + 0.06f);
    }
}

TEST_F(services, APlayOnceSoundPlaysOnce) {
    KitScene* scene = EnterKit();
    scene->AddAmbientSound("knock", 1.0f, 2.0f, true, 0.5f);
    // The wait is 2 s at most, so 60 s leaves ample time for an unwanted second play to show.
    EXPECT_EQ(Listen("knock", 60.0f).size(), 1u);
}

TEST_F(services, ASoundEveryTenSecondsComesFirstWithinTwelveThenEveryEightToTwelve) {
    // The waits are random, so the bounds are tried on three different sequences. Seeding comes
    // before the sound is added, because the first wait is drawn from then on.
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        platform::Srand(seed);
        KitScene* scene = EnterKit();
        scene->AddAmbientSoundEvery("tick", 10.0f, false, -1.0f);
        const std::vector<float> plays = Listen("tick", 60.0f);
        // At the longest gap of 12 s the plays fall at 12, 24, 36 and 48 s, and one at 60 s may be
        // missed.
        ASSERT_GE(plays.size(), 4u);
        // The first play has an upper bound only; it may come sooner than the 8 s that separate
        // later plays.
        EXPECT_LE(plays[0], 12.0f + 0.06f);
        for (size_t i = 1; i < plays.size(); ++i) {
            EXPECT_GE(plays[i] - plays[i - 1], 8.0f - 0.06f);
            EXPECT_LE(plays[i] - plays[i - 1], 12.0f + 0.06f);
        }
        // Both of the kit's panels go, so that the next seed enters a new scene without the old
        // sound still counting down.
        Open("ch1_Kit")->Release();
        Open("Main_ch1_Kit")->Release();
        Frame();
    }
}

TEST_F(services, LoopSoundsPlayUntilThePanelGoes) {
    KitScene* scene = EnterKit();
    scene->PlayLoopSound("hum", -1.0f);
    scene->PlayLoopSound("", -1.0f);  // cannot play: kept with -1
    ASSERT_EQ(scene->GetLoopSounds().size(), 2u);
    EXPECT_EQ(scene->GetLoopSounds()[1].handle, -1);
    // The handle is copied out because the scene and its records must not be used after the
    // release below.
    const int32_t hum = scene->FindLoopSound("hum")->handle;
    EXPECT_TRUE(SoundManager::Instance()->IsPlaying(hum));
    EXPECT_FALSE(scene->StopLoopSound("never"));
    EXPECT_EQ(scene->FindLoopSound("never"), nullptr);
    Open("ch1_Kit")->Release();
    EXPECT_FALSE(SoundManager::Instance()->IsPlaying(hum));
}

// Unlike ambient sounds, loop sounds of one name are not merged: each call adds a record with its
// own handle, and a stop takes away just one.
TEST_F(services, StopLoopSoundStopsTheFirstOfThatName) {
    KitScene* scene = EnterKit();
    scene->PlayLoopSound("hum", -1.0f);
    scene->PlayLoopSound("hum", -1.0f);
    // Taken before the stop, since afterwards index 0 is the second sound.
    const int32_t first = scene->GetLoopSounds()[0].handle;
    EXPECT_TRUE(scene->StopLoopSound("hum"));
    EXPECT_FALSE(SoundManager::Instance()->IsPlaying(first));
    ASSERT_EQ(scene->GetLoopSounds().size(), 1u);
    EXPECT_TRUE(SoundManager::Instance()->IsPlaying(scene->GetLoopSounds()[0].handle));
}

TEST_F(services, DarknessRidesOnThePointerInBothLooks) {
    KitScene* scene = EnterKit();
    TransformNode* pointer = gfx_->GetCursorNode();
    scene->SetDarkness(true, false);
    auto* dark = pointer->GetChild<Model>("Black_Screen");
    ASSERT_NE(dark, nullptr);
    // The sprite count tells the looks apart: one sprite for plain darkness, two for the torch.
    EXPECT_EQ(dark->GetSpriteCount(), 1);
    scene->SetDarkness(true, true);  // the same model, the torch look
    EXPECT_EQ(pointer->GetChild<Model>("Black_Screen"), dark);
    EXPECT_EQ(dark->GetSpriteCount(), 2);
    scene->SetDarkness(false, false);
    EXPECT_EQ(pointer->GetChild<Model>("Black_Screen"), nullptr);
    scene->SetDarkness(false, true);  // off twice: nothing to do
    // Switched on again so that the release has something to remove. The pointer's node belongs to
    // the renderer and outlives the scene, so a model left there would darken whatever comes next.
    scene->SetDarkness(true, true);
    Open("ch1_Kit")->Release();
    EXPECT_EQ(pointer->GetChild<Model>("Black_Screen"), nullptr);
}

TEST_F(services, ADialogLocksTheSceneUntilItsEnd) {
    KitScene* scene = EnterKit();
    // A cursor other than 0, so that the check below shows the dialog changing it.
    manager_->SetCursor(3);
    Lines("");
    scene->StartDialog("KitDialog");
    EXPECT_TRUE(scene->IsInputLocked());
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(scene->GetTutorialNames(), (std::vector<std::string>{"KitDialog"}));
    // The items' glows go for the dialog and come back after it.
    ASSERT_EQ(scene->GetHighlights().size(), 2u);
    // The records themselves stay in the list; only their models are dropped, which lets the end
    // of the dialog build them again.
    for (const auto& record : scene->GetHighlights()) {
        EXPECT_FALSE(record->shown);
        EXPECT_FALSE(record->model.IsValid());
    }
    // Added by hand so that the end of the dialog has an area to clear.
    Mouse::Instance()->AddAllowedArea(math::rect(0.0f, 0.0f, 10.0f, 10.0f));
    // The dialog is ended by running its end action directly, without playing it through.
    Functors::Instance()->RunAction(Functors::Instance()->FindAction("OnDialogEnd"), nullptr);
    EXPECT_FALSE(scene->IsInputLocked());
    EXPECT_FALSE(Mouse::Instance()->HasAllowedAreas());
    for (const auto& record : scene->GetHighlights()) {
        EXPECT_TRUE(record->shown);
        EXPECT_TRUE(record->model.IsValid());
    }
}

TEST_F(services, OpenPanelHoldsOnePauseAndAnUnknownNameNone) {
    KitScene* scene = EnterKit();
    // The pause count is global, so the test compares with its starting value and not with zero.
    const int32_t before = GetGlobalPauseCount();
    scene->OpenPanel("KitModal");
    EXPECT_EQ(GetGlobalPauseCount(), before + 1);
    ASSERT_NE(Open("KitModal"), nullptr);
    Open("KitModal")->Release();
    EXPECT_EQ(GetGlobalPauseCount(), before);
    // A pause taken for a panel that never opened would have no release to give it back, and the
    // count would stay raised.
    scene->OpenPanel("NoSuchPanel");
    EXPECT_EQ(GetGlobalPauseCount(), before);
    EXPECT_NE(LogText().find("can't open panel:NoSuchPanel"), std::string::npos);
}

TEST_F(services, ItemsComeFromTheNodesBirthPointAndHelpFromTheTexts) {
    KitScene* scene = EnterKit();
    PanelControl* plug = Node(scene, "plug_Parts");
    const math::vector2 at = plug->GetWorldPosition();
    // The item starts its flight at the node's "ItemBorn" point.
    ASSERT_TRUE(LoadModelsFile("inv_models.xml"));
    ASSERT_TRUE(LoadPanels("inv_panels.xml"));
    ASSERT_NE(Panels()->AddPanel("InvBar", nullptr), nullptr);
    EXPECT_TRUE(scene->GiveItemFromNode("i0", plug, 1.5f));
    qhItem* item = qhInventory::Instance()->FindItemNode("i0");
    ASSERT_NE(item, nullptr);
    // The birth point lies 3 right and 4 down in the node's own space, so a node at (100, 50)
    // would start its item at (103, 54).
    EXPECT_FLOAT_EQ(item->GetWorldPosition().x, at.x + 3.0f);
    EXPECT_FLOAT_EQ(item->GetWorldPosition().y, at.y + 4.0f);
    scene->GiveInventoryItem("Key", true);
    scene->GiveInventoryItem("Cog", false);
    EXPECT_NE(qhInventory::Instance()->FindRecord("Key"), nullptr);
    EXPECT_NE(qhInventory::Instance()->FindRecord("Cog"), nullptr);
    // The shown text is the prefix "$ID_ITEMHELP_" plus the item's name. "Cog" has no such text,
    // so its help is refused although the item is held.
    EXPECT_TRUE(scene->ShowItemHelp("Key"));
    EXPECT_EQ(scene->GetShownText(), "$ID_ITEMHELP_Key");
    EXPECT_FALSE(scene->ShowItemHelp("Cog"));
}

TEST_F(services, SixQuickWrongClicksInASearchStartTheCrazyCursor) {
    ASSERT_TRUE(LoadSplinesFile("crazy.xml"));
    KitScene* scene = EnterKit();
    scene->SetListSearch(true);
    gfx_->SetSystemCursor(false);
    Lines("");
    for (int i = 0; i < 6; ++i) {
        Click(300, 120);
        Run(0.05f);  // with the click's three frames, 0.1 s apart
    }
    EXPECT_EQ(Lines("PlaySoundEffect ho_wrong").size(), 6u);
    auto* crazy = TransformNode::GetSceneRoot()->GetChild<CrazyCursor>("*");
    ASSERT_NE(crazy, nullptr);
    // The raw pointer dangles once the cursor object is destroyed; this reference turns invalid
    // instead and can be asked afterwards.
    ref<CrazyCursor> alive(crazy);
    EXPECT_VEC2(crazy->GetPosition(), 300, 120);
    EXPECT_VEC2(crazy->GetStartPoint(), 300, 120);
    EXPECT_EQ(crazy->GetSort(true, true), 1000000);
    EXPECT_FALSE(gfx_->IsCursorShown());
    EXPECT_TRUE(Mouse::Instance()->HasAllowedAreas());
    EXPECT_TRUE(scene->IsInputLocked());
    // Locked for the animation's 0.5 s from the sixth press on.
    EXPECT_GT(scene->GetUnlockCountdown(), 0.4f);
    // The lower bound leaves room for the frames already run since the sixth press.
    EXPECT_LE(scene->GetUnlockCountdown(), 0.5f);
    // The count starts afresh, so the next crazy cursor needs a full run of clicks again.
    EXPECT_EQ(scene->GetWrongClicks(), 0.0f);
    // Longer than the 0.5 s animation, so the object has ended and must have undone its cursor,
    // area and pointer changes.
    Run(0.6f);
    EXPECT_FALSE(alive.IsValid());
    EXPECT_FALSE(Mouse::Instance()->HasAllowedAreas());
    EXPECT_TRUE(gfx_->IsCursorShown());
    EXPECT_VEC2(Mouse::Instance()->GetRawPosition(), 300, 120);
}

TEST_F(services, SlowWrongClicksStartNothing) {
    KitScene* scene = EnterKit();
    scene->SetListSearch(true);
    // Eight clicks are more than the six that suffice when quick, so only the 4 s pauses can keep
    // the count low.
    for (int i = 0; i < 8; ++i) {
        Click(300, 120);
        Run(4.0f);
    }
    EXPECT_EQ(TransformNode::GetSceneRoot()->GetChild<CrazyCursor>("*"), nullptr);
    EXPECT_LT(scene->GetWrongClicks(), 2.0f);
}

TEST_F(services, WithoutTheCrazyAnimationTheCursorEndsAtOnce) {
    KitScene* scene = EnterKit();
    (new CrazyCursor(scene))->Start();
    // This test does not load crazy.xml, so Start has no animation to run. The object must remove
    // itself and leave the cursor shown and the pointer free, or the player would be stuck.
    EXPECT_EQ(TransformNode::GetSceneRoot()->GetChild<CrazyCursor>("*"), nullptr);
    EXPECT_TRUE(gfx_->IsCursorShown());
    EXPECT_FALSE(Mouse::Instance()->HasAllowedAreas());
}

TEST_F(services, RandomPhasesComeFromTheSeededGenerator) {
    PaneObject* pane = Panels()->AddPanel("Flickers", nullptr);
    ASSERT_NE(pane, nullptr);
    RandomizeAnimationPhases(nullptr, "fire_*");  // nothing to do
    // The times the generator gives after seeding with 7: (rand() % 1000) / 1000.
    platform::Srand(7);
    // The expected values are drawn first, then the same seed is set again so that the function
    // sees the same sequence. For example, a draw of 12345 gives 0.345. Any other draw between the
    // seeding and the call would shift the values.
    std::vector<float> expected;
    for (int i = 0; i < 2; ++i) expected.push_back(static_cast<float>(platform::Rand() % 1000) / 1000.0f);
    platform::Srand(7);
    RandomizeAnimationPhases(pane, "fire_*");
    std::vector<float> times;
    for (const char* name : {"fire_1", "fire_2", "smoke"}) {
        auto* anim = dynamic_cast<SpriteAnim*>(pane->FindChild<PanelControl>(name)->GetSprite(0));
        ASSERT_NE(anim, nullptr) << name;
        times.push_back(anim->GetTime());
    }
    // Tree order, all depths; "smoke" does not match and keeps its start.
    EXPECT_FLOAT_EQ(times[0], expected[0]);
    EXPECT_FLOAT_EQ(times[1], expected[1]);
    EXPECT_FLOAT_EQ(times[2], 0.0f);
    // Were the two values equal, the checks above could not tell the order in which the nodes were
    // visited.
    EXPECT_NE(expected[0], expected[1]);
}

}  // namespace kittest
