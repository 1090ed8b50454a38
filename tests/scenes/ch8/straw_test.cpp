// Chapter 8's base (scenes.ch8.Straw.*), in rooms of its own that are
// plain chapter-8 scenes: the straw catching fire at a lit torch and
// lighting an unlit one; its clock (10 s of play, one change of scene,
// the door close-up counting as one, the program's start past both
// limits, stopped by a torch being lit, still while paused); the clicks
// that go to the base; the flames out of sight while their torch is unlit.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "tests/scenes/ch8/Ch8Fixture.h"

namespace ch8test {
namespace {

qhAdventure* MakeRoom() { return new qhAdventureCh8(); }

SceneRegistration torchesRoom("Torches", 8, &MakeRoom);
SceneRegistration passageRoom("Passage", 8, &MakeRoom);
SceneRegistration farRoom("Far", 8, &MakeRoom);

class Straw : public Ch8Test {
protected:
    // "Torches" with torch 1 lit and torch 2 not (unless told).
    qhAdventureCh8* Torches(bool secondLit = false) {
        SetFlagOf("Torches", "fakel1_", 1);
        if (secondLit) SetFlagOf("Torches", "fakel2_", 1);
        return Go<qhAdventureCh8>("Torches");
    }
    // A plain straw held to the lit torch: the burning one in the bar.
    bool Kindle(qhAdventureCh8* scene) {
        TransformNode* held = HoldFromBar(scene, ch8::kStraw);
        if (!held || !scene->OnZoneClick(scene->FindNode("zone_fakel1"), held)) return false;
        Run(1.0f, 0.02f);
        return Inv()->IsComplete(ch8::kBurningStraw);
    }
    // The local positions of the room's flames, by name.
    using At = std::pair<float, float>;
    static std::map<std::string, At> Flames(qhAdventureCh8* scene) {
        std::map<std::string, At> at;
        for (PanelControl* node : scene->FindMainNodes("fakel"))
            at[node->GetName()] = {node->GetPosition().x, node->GetPosition().y};
        return at;
    }
    static At Aside(const At& at) { return {at.first - 5000.0f, at.second - 5000.0f}; }
};

TEST_F(Straw, APlainStrawCatchesFireAtALitTorchAndGoesOutOnTheSecondSceneEntered) {
    auto* room = Torches();
    ASSERT_NE(room, nullptr);
    Calls();
    ASSERT_TRUE(Kindle(room));
    EXPECT_EQ(Played(Calls(), "ch8_light_torch"), 1u);
    EXPECT_TRUE(room->IsStrawBurning());
    EXPECT_TRUE(Has(ch8::kStraw)) << "the plain straw went back to the bar";
    EXPECT_EQ(ch8::StrawSceneCount(), 0);

    auto* next = Go<qhAdventureCh8>("Passage");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsStrawBurning()) << "one change of scene";
    EXPECT_TRUE(Inv()->IsComplete(ch8::kBurningStraw));
    EXPECT_EQ(next->GetShownText(), "");

    auto* far = Go<qhAdventureCh8>("Far");
    ASSERT_NE(far, nullptr);
    EXPECT_FALSE(far->IsStrawBurning());
    EXPECT_FALSE(Has(ch8::kBurningStraw));
    EXPECT_TRUE(Has(ch8::kStraw)) << "fire can be fetched again";
    EXPECT_EQ(far->GetShownText(), "$ID_CH8_Straw_off_speed");
}

TEST_F(Straw, TheDoorCloseupCountsAsAScene) {
    auto* room = Torches();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(Kindle(room));
    SetFlagOf("Entrance", "$m_stage", 0);
    auto* entrance = Go<qhAdventureCh8>("Entrance");
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(entrance->IsStrawBurning());
    EXPECT_TRUE(entrance->OnZoneClick(entrance->FindNode("zone_gomini_EntranceDoor"), nullptr));
    Run(0.8f, 0.02f);
    auto* door = dynamic_cast<qhAdventureCh8*>(Current());
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetSceneName(), "EntranceDoor");
    EXPECT_FALSE(door->IsStrawBurning());
    EXPECT_FALSE(Has(ch8::kBurningStraw));
    EXPECT_EQ(door->GetShownText(), "$ID_CH8_Straw_off_speed");
}

TEST_F(Straw, TenSecondsOfPlayAreTheStrawsLifeAndTheNextFrameEndsIt) {
    auto* room = Torches();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(Kindle(room));
    ch8::SetStrawClock(0.0f, 0);
    Run(10.0f, 0.5f);
    EXPECT_TRUE(Inv()->IsComplete(ch8::kBurningStraw)) << "20 frames of 0.5 s: 10.0 s is not past the limit";
    EXPECT_EQ(room->GetShownText(), "");
    Frame(0.5f);
    EXPECT_FALSE(Has(ch8::kBurningStraw));
    EXPECT_FALSE(room->IsStrawBurning());
    EXPECT_EQ(room->GetShownText(), "$ID_CH8_Straw_off_time");
}

TEST_F(Straw, ATorchLitStopsTheClockInThatScene) {
    auto* room = Torches();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(Kindle(room));
    ch8::SetStrawClock(0.0f, 0);
    Run(5.0f, 0.5f);
    room->LightTorch(qhAdventureCh8::TorchPrefix(2), false);
    EXPECT_FALSE(room->IsStrawBurning());
    Run(10.0f, 0.5f);
    EXPECT_TRUE(Inv()->IsComplete(ch8::kBurningStraw));
    EXPECT_FLOAT_EQ(ch8::StrawBurnTime(), 5.0f);

    // The next scene's entry starts it again.
    auto* next = Go<qhAdventureCh8>("Passage");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsStrawBurning());
    EXPECT_GT(ch8::StrawBurnTime(), 5.0f);
}

TEST_F(Straw, PausedFramesBurnNothing) {
    auto* room = Torches();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(Kindle(room));
    ch8::SetStrawClock(0.0f, 0);
    SetGlobalPause(true);
    Run(20.0f, 0.5f);
    SetGlobalPause(false);
    EXPECT_FLOAT_EQ(ch8::StrawBurnTime(), 0.0f);
    EXPECT_TRUE(Inv()->IsComplete(ch8::kBurningStraw));
}

TEST_F(Straw, ABurningStrawOfALoadedGameGoesOutInTheFirstScene) {
    // The straw comes with the game loaded in a scene: the clock is as the
    // program started it.
    ASSERT_NE(Go<qhAdventureCh8>("Passage"), nullptr);
    ASSERT_TRUE(Inv()->AddFromCenter(ch8::kBurningStraw, false));
    Run(1.0f, 0.05f);
    auto* room = Go<qhAdventureCh8>("Far");
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(Has(ch8::kBurningStraw));
    EXPECT_FALSE(room->IsStrawBurning());
    EXPECT_EQ(room->GetShownText(), "$ID_CH8_Straw_off_speed");
}

TEST_F(Straw, TheBurningStrawLightsAnUnlitTorchAndItsFlamesComeBackOnce) {
    auto* before = Torches(true);
    ASSERT_NE(before, nullptr);
    const std::map<std::string, At> lit = Flames(before);
    ASSERT_EQ(lit.size(), 3u);

    // Entered with torch 2 unlit: its flames are out of sight.
    SetFlagOf("Torches", "fakel2_", -1);
    auto* room = Torches();
    ASSERT_NE(room, nullptr);
    std::map<std::string, At> now = Flames(room);
    EXPECT_EQ(now["fakel1_flame"], lit.at("fakel1_flame"));
    for (const char* flame : {"fakel2_flame", "fakel2_glow"})
        EXPECT_EQ(now[flame], Aside(lit.at(flame))) << flame;

    ASSERT_TRUE(Kindle(room));
    Inv()->RemoveByName(ch8::kStraw);  // the burning straw in the first slot
    TransformNode* held = HoldFromBar(room, ch8::kBurningStraw);
    ASSERT_NE(held, nullptr);
    Calls();
    EXPECT_TRUE(room->OnZoneClick(room->FindNode("zone_fakel2"), held));
    Run(0.5f, 0.02f);
    EXPECT_EQ(Played(Calls(), "ch8_light_torch"), 1u);
    EXPECT_FALSE(Has(ch8::kBurningStraw)) << "used up";
    EXPECT_EQ(SceneFlag("Torches", "fakel2_"), 1);
    EXPECT_FALSE(room->IsStrawBurning());
    room->LightTorch(qhAdventureCh8::TorchPrefix(2), true);
    now = Flames(room);
    for (const char* flame : {"fakel2_flame", "fakel2_glow"}) EXPECT_EQ(now[flame], lit.at(flame)) << flame;
    EXPECT_TRUE(Looping(room, "ch6_torch"));
    size_t loops = 0;
    for (const auto& loop : room->GetLoopSounds()) loops += loop.name == "ch6_torch" ? 1 : 0;
    EXPECT_EQ(loops, 1u) << "one loop however many torches burn";
}

TEST_F(Straw, StrawsThatLightNothingGoToTheBase) {
    const struct {
        const char* item;
        const char* zone;
        bool burningInBar;
    } cases[] = {
        {ch8::kStraw, "zone_fakel1", true},          // no second burning straw
        {ch8::kStraw, "zone_fakel2", false},         // nothing to catch fire from
        {ch8::kBurningStraw, "zone_fakel1", false},  // lit already
        {ch8::kStraw, "zone_fakelX", false},         // no torch number: no torch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " on " + c.zone);
        Inv()->Clear();
        SetFlagOf("Torches", "fakel2_", -1);
        auto* room = Torches();
        ASSERT_NE(room, nullptr);
        const float burnt = ch8::StrawBurnTime();
        TransformNode* held = HoldFromBar(room, c.item);
        ASSERT_NE(held, nullptr);
        if (c.burningInBar) { ASSERT_TRUE(Inv()->AddFromCenter(ch8::kBurningStraw, false)); }
        Calls();
        EXPECT_FALSE(room->OnZoneClick(room->FindNode(c.zone), held));
        Run(0.5f, 0.02f);
        EXPECT_EQ(Played(Calls(), "ch8_light_torch"), 0u);
        EXPECT_EQ(SceneFlag("Torches", "fakel2_"), -1);
        EXPECT_TRUE(Has(c.item)) << "put back";
        EXPECT_EQ(Has(ch8::kBurningStraw), c.burningInBar || std::string(c.item) == ch8::kBurningStraw);
        EXPECT_FLOAT_EQ(ch8::StrawBurnTime(), burnt) << "the clock was not started again";
    }
}

TEST_F(Straw, BareHandsAtATorchGetItsHint) {
    const struct {
        const char* zone;
        const char* hint;
    } cases[] = {{"zone_fakel1", "$ID_CH8_Reliq_BurningTorch_0"}, {"zone_fakel2", "$ID_CH8_Reliq_Torch_0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        auto* room = Torches();
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(Click(room, c.zone));
        EXPECT_EQ(room->GetShownText(), c.hint);
    }
}

}  // namespace
}  // namespace ch8test
