// Chapter 7's coffee table (scenes.ch7.Coffeetable.*): the lamp and wire
// parts waiting for the lamps and the live wire; the pillows moving only in
// their order; the magazines pushed aside, and lying aside on every later
// visit; zones whose numbers name no pillow or magazine changing nothing;
// the lamp close-up opened from here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "game/GameFlags.h"
#include "scenes/ch7/Coffeetable.h"
#include "tests/scenes/ch7/Ch7Fixture.h"

namespace ch7test {
namespace {

using Strings = std::vector<std::string>;

// Clicks the table's pillows and magazines and compares zones, parts, pictures and saved scene
// flags after each step. The lamp and wire flags are set before the entry, and from them follow
// which zones and parts are available. Moving a cover then hides its zone, records the move in a
// scene flag and may uncover a part. A second Enter() without touching the flags shows that the
// moves were kept, and the table pointer must be taken anew from it.
class Coffeetable : public Ch7Test {
protected:
    qhAdvCh7_Coffeetable* Enter() { return Go<qhAdvCh7_Coffeetable>("Coffeetable"); }
    // Both flags take 1 for on and -1 for off, and must be set before the scene is built, as the
    // tests read its zones right after the entry.
    qhAdvCh7_Coffeetable* EnterWith(int32_t lamps, int32_t wire) {
        SetGlobalFlag("ch7_lamps_on", lamps);
        SetGlobalFlag("ch7_wire_on", wire);
        return Enter();
    }
    // A missing node gives (-1, -1), so a comparison with a real resting place fails instead of
    // dereferencing null.
    static math::vector2 At(qhAdventure* scene, const std::string& name) {
        PanelControl* node = scene->FindNode(name.c_str());
        return node ? node->GetPosition() : math::vector2(-1.0f, -1.0f);
    }
};

TEST_F(Coffeetable, PartsWaitForTheLampsAndTheLiveWire) {
    // All four combinations, so that a part tied to the wrong flag shows up: with {1, -1} the lamp
    // part must read 1 and the wire part -1.
    const struct {
        int32_t lamps, wire;
    } cases[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lamps) + " " + std::to_string(c.wire));
        auto* table = EnterWith(c.lamps, c.wire);
        ASSERT_NE(table, nullptr);
        const bool lamps = c.lamps > 0, wire = c.wire > 0;
        EXPECT_EQ(ValueOf(table, "item_ch7_lamp_index2_5"), lamps ? 1 : -1);
        EXPECT_EQ(ValueOf(table, "item_ch7_wire_index3_5"), wire ? 1 : -1);
        // Stays -1 even with the wire live, because the magazine has to be moved as well.
        EXPECT_EQ(ValueOf(table, "item_ch7_wire_index4_5"), -1) << "under magazine 4";
        // The bottles wait for neither flag and read 1 in all four cases.
        for (const char* part : {"item_ch7_bottle_index4_5", "item_ch7_bottle_index5_5"})
            EXPECT_EQ(ValueOf(table, part), 1) << part;
        EXPECT_FALSE(Visible(table, "item_ch7_lamp_index1_5")) << "under pillow 2";
        EXPECT_FALSE(Visible(table, "item_ch7_lamp_index3_5")) << "under pillow 3";
        for (const char* part : {"item_ch7_lamp_index1_5", "item_ch7_lamp_index2_5", "item_ch7_lamp_index3_5",
                                 "item_ch7_wire_index3_5", "item_ch7_wire_index4_5", "item_ch7_bottle_index4_5",
                                 "item_ch7_bottle_index5_5"})
            EXPECT_EQ(HighlightOf(table, part), nullptr) << part;
        for (int32_t i = 1; i <= 4; ++i)
            EXPECT_EQ(Visible(table, ("zone_pillow_" + std::to_string(i)).c_str()), lamps) << i;
        for (int32_t i = 1; i <= 5; ++i)
            EXPECT_EQ(Visible(table, ("zone_magazine_" + std::to_string(i)).c_str()), wire) << i;
        EXPECT_EQ(HighlightOf(table, "zone_pillow_2") != nullptr, lamps);
        EXPECT_EQ(HighlightOf(table, "zone_magazine_1") != nullptr, wire);
        // Either flag is enough here: {1, -1} and {-1, 1} both light it, {-1, -1} does not.
        EXPECT_EQ(HighlightOf(table, "zone_gomini_Lamp") != nullptr, lamps || wire);
        EXPECT_TRUE(Looping(table, "ch7_fire"));
    }
}

TEST_F(Coffeetable, PillowsMoveOnlyInTheirOrder) {
    auto* table = EnterWith(1, -1);
    ASSERT_NE(table, nullptr);
    // A pillow held down says what holds it (empty: it moves).
    auto move = [&](int32_t k, bool moves, const char* line = "") {
        SCOPED_TRACE(k);
        // Clears the line left by an earlier refusal; otherwise a pillow that moves would fail the
        // check for empty text.
        table->CloseTutorialText();
        const std::string zone = "zone_pillow_" + std::to_string(k);
        // The result is dropped on purpose, so that the later count covers this click alone.
        Calls();
        // The zone takes the click whether or not the pillow moves; only the state checked below
        // tells the two apart.
        EXPECT_TRUE(Click(table, zone.c_str()));
        EXPECT_EQ(table->IsPillowOff(k), moves);
        EXPECT_EQ(SceneFlag("Coffeetable", ("m_pillow_off_" + std::to_string(k)).c_str()), moves ? 1 : -1);
        EXPECT_EQ(Visible(table, zone.c_str()), !moves);
        EXPECT_EQ(Played(Calls(), "ch7_pillow"), moves ? 1u : 0u);
        EXPECT_EQ(table->GetShownText(), line);
        const std::string picture = "bg_Pillow_" + std::to_string(k);
        // Read after the click but before the frames run, so a held pillow must keep exactly this
        // alpha, while a moved one must drop below 16.
        const uint32_t before = Alpha(table, picture.c_str());
        Run(0.6f, 0.05f);
        if (moves)
            EXPECT_LT(Alpha(table, picture.c_str()), 0x10u) << "faded out";
        else
            EXPECT_EQ(Alpha(table, picture.c_str()), before);
    };
    move(3, false, "$ID_CH7_Coffeetable_Pillow3");  // it lies on pillow 1
    move(4, false, "$ID_CH7_Coffeetable_Pillow4");  // on pillow 2
    // Pillow 3 was refused a moment ago, so its move right after this one shows that pillow 1 was
    // what held it.
    move(1, true);
    move(3, true);
    EXPECT_TRUE(Visible(table, "item_ch7_lamp_index3_5"));
    move(2, true);
    EXPECT_TRUE(Visible(table, "item_ch7_lamp_index1_5"));
    EXPECT_EQ(SceneFlag("Coffeetable", "zone_pillow_2_highlight"), 1);
    move(4, false, "$ID_CH7_Coffeetable_Pillow4_Part");  // on the lamp part pillow 2 uncovered
    // Pillow 4 is held twice over, first by pillow 2 and then by this part. The frames that follow
    // let the part reach the inventory before pillow 4 is tried again.
    ClickZone(table, "item_ch7_lamp_index1_5");
    Run(2.0f, 0.05f);
    EXPECT_TRUE(Has("ch7_lamp"));
    move(4, true);

    // Entered with the flags as they are, so the pillows' state can only come from what the first
    // visit saved.
    table = Enter();
    ASSERT_NE(table, nullptr);
    for (int32_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(table->IsPillowOff(i));
        EXPECT_FALSE(Visible(table, ("bg_Pillow_" + std::to_string(i)).c_str()));
        EXPECT_FALSE(Visible(table, ("zone_pillow_" + std::to_string(i)).c_str()));
    }
    // This part was uncovered but not taken, so it must still be on show.
    EXPECT_TRUE(Visible(table, "item_ch7_lamp_index3_5"));
}

TEST_F(Coffeetable, MovedMagazinesLieAsideAndStayThere) {
    auto* table = EnterWith(-1, 1);
    ASSERT_NE(table, nullptr);
    // Noted before any click, as the reference for a magazine that is never touched.
    const math::vector2 unmoved = At(table, "bg_magazine_2");
    EXPECT_TRUE(Click(table, "zone_magazine_4"));
    EXPECT_TRUE(table->IsMagazineOff(4));
    EXPECT_EQ(SceneFlag("Coffeetable", "m_magazine_off_4"), 1);
    EXPECT_FALSE(Visible(table, "zone_magazine_4"));
    EXPECT_EQ(ValueOf(table, "item_ch7_wire_index4_5"), 1) << "uncovered";
    // Gives the slide time to end; the position is then compared exactly.
    Run(0.3f, 0.02f);
    EXPECT_EQ(At(table, "bg_magazine_4").x, 372.0f);
    EXPECT_EQ(At(table, "bg_magazine_4").y, 396.0f);
    EXPECT_TRUE(Click(table, "zone_magazine_1"));
    EXPECT_EQ(SceneFlag("Coffeetable", "zone_magazine_1_highlight"), 1);
    EXPECT_TRUE(Click(table, "zone_magazine_4")) << "moved already: taken, nothing more";

    table = Enter();
    ASSERT_NE(table, nullptr);
    const struct {
        int32_t k;
        float x, y;
    } aside[] = {{1, 581.0f, 446.0f}, {4, 372.0f, 396.0f}};
    // Magazine 1's resting place is checked only here, magazine 4's for the second time.
    for (const auto& m : aside) {
        SCOPED_TRACE(m.k);
        const math::vector2 at = At(table, "bg_magazine_" + std::to_string(m.k));
        EXPECT_EQ(at.x, m.x) << "aside at once";
        EXPECT_EQ(at.y, m.y);
        EXPECT_FALSE(Visible(table, ("zone_magazine_" + std::to_string(m.k)).c_str()));
    }
    EXPECT_EQ(At(table, "bg_magazine_2").x, unmoved.x);
    EXPECT_EQ(At(table, "bg_magazine_2").y, unmoved.y);
    EXPECT_TRUE(Visible(table, "zone_magazine_2"));
    EXPECT_EQ(ValueOf(table, "item_ch7_wire_index4_5"), 1);
}

// A zone whose number lies outside the pillows' 1..4 or the magazines' 1..5
// is taken, changes nothing and says why in the log.
TEST_F(Coffeetable, ZonesNamingNoPillowOrMagazineChangeNothing) {
    // Both flags are on, so neither click can be put down to lamps or wire being off.
    auto* table = EnterWith(1, 1);
    ASSERT_NE(table, nullptr);
    const struct {
        const char* zone;
        const char* logged;
    } cases[] = {{"zone_pillow_7", "no pillow"}, {"zone_magazine_9", "no magazine"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // Emptied for each case, so the message found must come from this click.
        ClearLog();
        EXPECT_TRUE(Click(table, c.zone));
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
        // Runs to 5 for the magazines, which also asks for a pillow 5 that does not exist and
        // expects false.
        for (int32_t i = 1; i <= 5; ++i) {
            EXPECT_FALSE(table->IsPillowOff(i));
            EXPECT_FALSE(table->IsMagazineOff(i));
            EXPECT_EQ(SceneFlag("Coffeetable", ("m_pillow_off_" + std::to_string(i)).c_str()), -1);
            EXPECT_EQ(SceneFlag("Coffeetable", ("m_magazine_off_" + std::to_string(i)).c_str()), -1);
        }
        // A real move hides its zone, so a zone still visible is a further sign that nothing
        // moved.
        EXPECT_TRUE(Visible(table, c.zone));
    }
}

TEST_F(Coffeetable, TheLampsWayOpensTheCloseUpAndStopsShining) {
    auto* table = EnterWith(1, -1);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(HighlightOf(table, "zone_gomini_Lamp"), nullptr);
    EXPECT_TRUE(Click(table, "zone_gomini_Lamp"));
    // Checked before any frame runs: the highlight goes with the click itself, not with the change
    // of scene.
    EXPECT_EQ(HighlightOf(table, "zone_gomini_Lamp"), nullptr);
    EXPECT_EQ(SceneFlag("Coffeetable", "zone_gomini_Lamp_highlight"), 1);
    // The scene changes during these frames, so only the current scene's name is read afterwards,
    // not the table.
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Lamp");
}

}  // namespace
}  // namespace ch7test
