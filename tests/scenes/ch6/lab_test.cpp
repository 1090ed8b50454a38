// Chapter 6's laboratory (scenes.ch6.Lab.*): the stored states shown as
// layers; the whole chain (valve, bottle, tubes, alembic, two burnings,
// holy water) with the red tube first and with the green first; the items
// refused, kept in hand or sent back without a flag changing.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch6/Lab.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

// Puts the laboratory into a stored state, offers items to its zones and checks flags, layers,
// texts, sounds and the bar. The flags carry the progress and the layers mirror them, but during a
// burning the flags are stored at the press and the pictures follow later, so the order of checks
// and Run calls matters. Enter writes the flags before it starts the scene, and Offer empties the
// bar before it puts one item in hand, so a later look into the bar tells what became of that
// item. Tables of cases call ResetFlags before each one.
const char* const kLayers[] = {"bg_valve",      "bg_empt1",        "bg_green",      "bg_kolbaempt",
                               "bg_snt_whater", "bg_kolba-",       "bg_ritortared", "bg_ritortagreen",
                               "bg_ritortaful", "bg_ritortaempty", "bg_drova",      "bg_fire"};
// Flags() reads the values in this order, so two snapshots can be compared as whole vectors.
const char* const kFlags[] = {"m_valve_on",      "m_prob_state",   "m_bottle_state",
                              "m_alembic_state", "m_kamin_trunk",  "m_kamin_fire"};

// One scene flag to store before an entry. A case names just the flags that matter to it;
// ResetFlags has put the rest at -1.
struct Stored {
    const char* flag;
    int32_t value;
};

class Lab : public Ch6Test {
protected:
    // A table's next case starts from a lab never entered.
    void ResetFlags() {
        // Resets the scene flags, the second table search and the bar, and nothing else. It has to
        // come before Enter, which would otherwise start the lab from the last case's values.
        for (const char* flag : kFlags) SetFlagOf("Lab", flag, -1);
        SetGlobalFlag("ch6_TableHO2_unloked", -1);
        Inv()->Clear();
    }
    qhAdvCh6_Lab* Enter(const std::vector<Stored>& stored = {}) {
        // An item flying back to the bar blocks input for a moment, and a
        // start refused then would leave the last case's lab on show.
        Run(0.5f, 0.05f);
        // ADD_FAILURE records the failure and goes on; a fatal assertion would not compile here,
        // as it needs a function returning void.
        if (manager_->GetInputBlockTimer() > 0.0f) ADD_FAILURE() << "input still blocked: the lab would not be entered";
        // Written after the wait, so nothing the previous lab does during that half second can
        // overwrite them.
        for (const Stored& s : stored) SetFlagOf("Lab", s.flag, s.value);
        return Go<qhAdvCh6_Lab>("Lab");
    }
    // The item alone in the bar, taken in hand and pressed on the zone.
    void Offer(qhAdvCh6_Lab* scene, const char* item, const char* zone) {
        Inv()->Clear();
        Run(0.1f, 0.02f);
        // A fatal failure here leaves this helper but not the calling test, which goes on to its
        // own checks.
        ASSERT_NE(HoldFromBar(scene, item), nullptr) << item;
        ClickZone(scene, zone);
    }
    std::vector<int32_t> Flags() const {
        std::vector<int32_t> values;
        for (const char* flag : kFlags) values.push_back(SceneFlag("Lab", flag));
        return values;
    }
    // The full text is compared here, while the next helper checks just the start, enough to tell
    // the lab's own lines from others.
    static bool Shows(qhAdvCh6_Lab* scene, const std::string& text) { return scene->GetShownText() == text; }
    static bool ShowsALabText(qhAdvCh6_Lab* scene) { return scene->GetShownText().rfind("$ID_CH6_LAB", 0) == 0; }
};

TEST_F(Lab, StoredStatesShowTheirLayers) {
    // The rows spell out the states. Alembic: 1 red, 2 green, 3 both, 4 distilled, 5 taken away.
    // Tube stand: 0 holds the green tube, 1 is empty after it. Bottle: 0 in place, 1 with holy
    // water, 2 taken, which shows no layer at all.
    const struct {
        std::vector<Stored> stored;
        std::set<std::string> shown;
    } cases[] = {
        {{}, {}},
        {{{"m_alembic_state", 1}}, {"bg_ritortared"}},
        {{{"m_alembic_state", 2}}, {"bg_ritortagreen"}},
        {{{"m_alembic_state", 3}}, {"bg_ritortaful"}},
        {{{"m_alembic_state", 4}}, {"bg_ritortaempty"}},
        {{{"m_alembic_state", 5}}, {"bg_kolba-"}},
        {{{"m_prob_state", 0}}, {"bg_green"}},
        {{{"m_prob_state", 1}}, {"bg_empt1"}},
        {{{"m_bottle_state", 0}}, {"bg_kolbaempt"}},
        {{{"m_bottle_state", 1}}, {"bg_kolbaempt", "bg_snt_whater"}},
        {{{"m_bottle_state", 2}}, {}},
        {{{"m_kamin_trunk", 1}, {"m_valve_on", 1}}, {"bg_drova", "bg_valve"}},
    };
    for (const auto& c : cases) {
        // The reference points into the table, so the difference of addresses is the row's index.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ResetFlags();
        auto* scene = Enter(c.stored);
        ASSERT_NE(scene, nullptr);
        // Goes through all the layers, not just the expected ones, so a layer wrongly on show
        // fails too.
        for (const char* layer : kLayers) EXPECT_EQ(Visible(scene, layer), c.shown.count(layer) > 0) << layer;
        // A fresh alembic is stored empty at once, not left absent.
        const int32_t alembic = SceneFlag("Lab", "m_alembic_state");
        EXPECT_GE(alembic, 0);
        // The ring belongs to state 4 alone, when there is something to take; a full alembic at 3
        // has none.
        EXPECT_EQ(HighlightOf(scene, "zone_alembic") != nullptr, alembic == 4);
    }
}

TEST_F(Lab, TheStandThatSaysItHoldsABottleTakesTheBottle) {
    ResetFlags();
    auto* scene = Enter();
    ASSERT_NE(scene, nullptr);
    // Before the valve is on the stand refuses it with the reason.
    Offer(scene, "ch6bottle_empty", "zone_whater");
    EXPECT_EQ(scene->GetShownText(), "$ID_CH6_LAB_Valve_wrong");
    // Still negative means the stand never took the bottle.
    EXPECT_LT(SceneFlag("Lab", "m_bottle_state"), 0);

    ResetFlags();
    scene = Enter({{"m_valve_on", 1}});
    ASSERT_NE(scene, nullptr);
    Offer(scene, "ch6bottle_empty", "zone_whater");
    EXPECT_EQ(SceneFlag("Lab", "m_bottle_state"), 0);
    EXPECT_TRUE(Visible(scene, "bg_kolbaempt"));
    EXPECT_FALSE(Has("ch6bottle_empty"));
}

TEST_F(Lab, TheChainMakesHolyWaterAndDistilsTheAlembicEitherTubeFirst) {
    for (const char* first : {"ch6probirka_red", "ch6probirka_green"}) {
        SCOPED_TRACE(first);
        ResetFlags();
        auto* scene = Enter();
        ASSERT_NE(scene, nullptr);

        Offer(scene, "ch6valve", "zone_valve");
        EXPECT_EQ(SceneFlag("Lab", "m_valve_on"), 1);
        EXPECT_TRUE(Visible(scene, "bg_valve"));
        EXPECT_FALSE(Has("ch6valve")) << "used up";
        // The bottle is offered to the valve here and to the stand in the test above; both lead to
        // bottle state 0.
        Offer(scene, "ch6bottle_empty", "zone_valve");
        EXPECT_EQ(SceneFlag("Lab", "m_bottle_state"), 0);
        EXPECT_TRUE(Visible(scene, "bg_kolbaempt"));
        EXPECT_FALSE(Has("ch6bottle_empty"));

        Offer(scene, "ch6probirka_yellow", "zone_prob");
        EXPECT_EQ(SceneFlag("Lab", "m_prob_state"), 0);
        EXPECT_TRUE(Visible(scene, "bg_green"));
        // Empties hand and bar, so the click is a bare one and the green tube found afterwards
        // must come from the stand.
        Inv()->Clear();
        ClickZone(scene, "zone_prob");
        Run(1.5f, 0.05f);
        EXPECT_TRUE(Has("ch6probirka_green"));
        EXPECT_EQ(SceneFlag("Lab", "m_prob_state"), 1);
        EXPECT_TRUE(Visible(scene, "bg_empt1"));

        // Red first goes 0, 1, 3 and green first 0, 2, 3, so both orders meet in the same full
        // alembic.
        const bool redFirst = std::string(first) == "ch6probirka_red";
        Offer(scene, first, "zone_alembic");
        EXPECT_EQ(SceneFlag("Lab", "m_alembic_state"), redFirst ? 1 : 2);
        EXPECT_TRUE(Visible(scene, redFirst ? "bg_ritortared" : "bg_ritortagreen"));
        Offer(scene, redFirst ? "ch6probirka_green" : "ch6probirka_red", "zone_alembic");
        EXPECT_EQ(SceneFlag("Lab", "m_alembic_state"), 3);
        EXPECT_TRUE(Visible(scene, "bg_ritortaful"));
        EXPECT_FALSE(Has("ch6probirka_red"));
        EXPECT_FALSE(Has("ch6probirka_green"));

        // The first burning: the second table search opens, the alembic stays.
        Offer(scene, "ch6wood", "zone_kamin");
        EXPECT_EQ(SceneFlag("Lab", "m_kamin_trunk"), 1);
        // Drops earlier sounds, the wood's among them, so the burning is counted from the torch
        // alone.
        Calls();
        Offer(scene, "ch6Torch", "zone_kamin");
        // Fire at 0 means burned once, unlike -1 for never. The wood goes back to 0, which is why
        // a second log is needed below.
        EXPECT_EQ(SceneFlag("Lab", "m_kamin_fire"), 0);
        EXPECT_EQ(SceneFlag("Lab", "m_kamin_trunk"), 0);
        EXPECT_EQ(SceneFlag("Lab", "m_alembic_state"), 3);
        EXPECT_EQ(GetGlobalFlag("ch6_TableHO2_unloked"), 1);
        // The block should have 1.3 s left here: 0.2 s of it have run by the time Offer returns.
        EXPECT_NEAR(manager_->GetInputBlockTimer(), 1.5f - 0.2f, 0.05f) << "1.5 s from the press";
        EXPECT_EQ(Played(Calls(), "ch6_wood_burn"), 1u);
        EXPECT_TRUE(Visible(scene, "bg_fire"));
        // About 0.7 s after the press: the torch is back but the text is not due. The next second
        // brings it to 1.7 s, past the 1.5 s mark.
        Run(0.5f, 0.05f);
        EXPECT_TRUE(Has("ch6Torch")) << "the torch goes back";
        EXPECT_EQ(HeldName(scene), "");
        EXPECT_FALSE(Shows(scene, "$ID_CH6_LAB_Drova")) << "not before 1.5 s";
        Run(1.0f, 0.05f);
        EXPECT_TRUE(Shows(scene, "$ID_CH6_LAB_Drova")) << scene->GetShownText();
        EXPECT_TRUE(Visible(scene, "bg_ritortaful"));
        EXPECT_FALSE(Visible(scene, "bg_ritortaempty"));
        EXPECT_EQ(HighlightOf(scene, "zone_alembic"), nullptr) << "nothing to take from the alembic yet";

        // The second burning distils the alembic, stored at the press.
        Offer(scene, "ch6wood", "zone_kamin");
        Offer(scene, "ch6Torch", "zone_kamin");
        EXPECT_EQ(SceneFlag("Lab", "m_kamin_fire"), 1);
        // The flag is already at 4 while the picture still shows the full alembic, so for the next
        // 2.5 s the stored state runs ahead of the layers.
        EXPECT_EQ(SceneFlag("Lab", "m_alembic_state"), 4);
        EXPECT_NEAR(manager_->GetInputBlockTimer(), 2.6f - 0.2f, 0.05f);
        // Counted from the press this is 2.2 s, the next step 2.7 s and the one after 3.2 s, which
        // puts the checks before the change, just after it and after the fade.
        Run(2.0f, 0.05f);
        EXPECT_FALSE(Visible(scene, "bg_ritortaempty")) << "not before 2.5 s";
        Run(0.5f, 0.05f);
        EXPECT_TRUE(Visible(scene, "bg_ritortaempty"));
        EXPECT_NE(HighlightOf(scene, "zone_alembic"), nullptr);
        Run(0.5f, 0.05f);
        for (const char* gone : {"bg_fire", "bg_drova", "bg_ritortaful"})
            EXPECT_FALSE(Visible(scene, gone)) << gone << " faded out";
        EXPECT_TRUE(Has("ch6Torch"));
        // The torch is back in the bar; clearing it leaves a bare hand for taking the alembic.
        Inv()->Clear();
        ClickZone(scene, "zone_alembic");
        Run(1.5f, 0.05f);
        EXPECT_TRUE(Has("ch6alembic_full"));
        EXPECT_EQ(SceneFlag("Lab", "m_alembic_state"), 5);
        EXPECT_TRUE(Visible(scene, "bg_kolba-"));
        EXPECT_EQ(HighlightOf(scene, "zone_alembic"), nullptr) << "no ring on the empty stand";

        // The cross in the water, and the holy water taken once.
        Offer(scene, "ch6cross", "zone_whater");
        // Needs the bottle in place with its water, state 0; without a bottle the cross is
        // refused, as the table of refusals shows.
        EXPECT_EQ(SceneFlag("Lab", "m_bottle_state"), 1);
        EXPECT_TRUE(Visible(scene, "bg_snt_whater"));
        EXPECT_FALSE(Has("ch6cross"));
        Inv()->Clear();
        ClickZone(scene, "zone_whater");
        Run(1.5f, 0.05f);
        EXPECT_TRUE(Has("ch6bottle_full"));
        EXPECT_EQ(SceneFlag("Lab", "m_bottle_state"), 2);
        EXPECT_FALSE(Visible(scene, "bg_kolbaempt"));
        EXPECT_FALSE(Visible(scene, "bg_snt_whater")) << "the holy water went with its bottle";
        // No ring on what is left: the empty stands act no more.
        for (const char* stand : {"zone_whater", "zone_alembic"})
            EXPECT_EQ(HighlightOf(scene, stand), nullptr) << stand;
        // Takes the first bottle out of the bar, so finding one after the next click would mean it
        // was given again.
        Inv()->Clear();
        ClickZone(scene, "zone_whater");
        Run(1.5f, 0.05f);
        EXPECT_FALSE(Has("ch6bottle_full")) << "given once";
    }
}

TEST_F(Lab, RefusedItemsChangeNoFlag) {
    // The torch is refused without wood, after the second burning, and with an alembic that is not
    // full. The last row has wood but only the red tube in, state 1, so nothing burns.
    const struct {
        std::vector<Stored> stored;
        const char* item;
        const char* zone;
        const char* text;  // null: back to the bar without a text of the lab's
    } cases[] = {
        {{}, "ch6bottle_empty", "zone_valve", "$ID_CH6_LAB_Valve_wrong"},
        {{}, "ch6probirka_yellow", "zone_alembic", "$ID_CH6_LAB_Alembik_wrong"},
        {{{"m_alembic_state", 3}}, "ch6probirka_red", "zone_alembic", nullptr},
        {{}, "ch6cross", "zone_whater", nullptr},
        {{{"m_kamin_trunk", 1}}, "ch6wood", "zone_kamin", nullptr},
        {{{"m_alembic_state", 3}}, "ch6Torch", "zone_kamin", nullptr},
        {{{"m_alembic_state", 3}, {"m_kamin_trunk", 1}, {"m_kamin_fire", 1}}, "ch6Torch", "zone_kamin", nullptr},
        {{{"m_alembic_state", 1}, {"m_kamin_trunk", 1}}, "ch6Torch", "zone_kamin", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " " << c.item << " on " << c.zone);
        ResetFlags();
        auto* scene = Enter(c.stored);
        ASSERT_NE(scene, nullptr);
        // Taken after the entry, because the entry itself stores a fresh alembic as 0; a snapshot
        // from before would differ without any item being offered.
        const std::vector<int32_t> before = Flags();
        Calls();
        Offer(scene, c.item, c.zone);
        EXPECT_EQ(Flags(), before);
        EXPECT_EQ(GetGlobalFlag("ch6_TableHO2_unloked"), -1);
        EXPECT_EQ(Played(Calls(), "ch6_wood_burn"), 0u);
        EXPECT_FALSE(Visible(scene, "bg_fire"));
        EXPECT_TRUE(Has(c.item));
        // A refusal with a text leaves the item in hand, one without sends it back; in both cases
        // it is still owned, as checked above.
        if (c.text) {
            EXPECT_TRUE(Shows(scene, c.text)) << scene->GetShownText();
            EXPECT_EQ(HeldName(scene), c.item) << "stays in hand";
        } else {
            EXPECT_FALSE(ShowsALabText(scene)) << scene->GetShownText();
            EXPECT_EQ(HeldName(scene), "") << "back to the bar";
        }
    }
}

TEST_F(Lab, TheTorchOnARedAlembicResetsNothingSoGreenStillMakesViolet) {
    // Were the torch to reset the alembic to 0, the green tube would give 2 instead of the 3
    // expected at the end.
    auto* scene = Enter({{"m_alembic_state", 1}, {"m_kamin_trunk", 1}});
    ASSERT_NE(scene, nullptr);
    Offer(scene, "ch6Torch", "zone_kamin");
    EXPECT_EQ(scene->GetAlembicState(), 1);
    Offer(scene, "ch6probirka_green", "zone_alembic");
    EXPECT_EQ(SceneFlag("Lab", "m_alembic_state"), 3);
    EXPECT_TRUE(Visible(scene, "bg_ritortaful"));
    EXPECT_FALSE(Has("ch6probirka_green"));
}

TEST_F(Lab, BareClicksExplainWhatIsMissing) {
    // With wood laid, the fireplace's answer depends on the alembic: a full one gets the plain
    // line, any other here the warning. Burned once and empty, it has a line of its own.
    const struct {
        std::vector<Stored> stored;
        const char* zone;
        const char* text;
    } cases[] = {
        {{}, "zone_whater", "$ID_CH6_LAB_Flask"},
        {{{"m_bottle_state", 0}}, "zone_whater", "$ID_CH6_LAB_Flask_Whater"},
        {{}, "zone_prob", "$ID_CH6_LAB_Blue_tube"},
        {{{"m_alembic_state", 3}}, "zone_alembic", "$ID_CH6_LAB_Alembik_violet"},
        {{{"m_alembic_state", 2}}, "zone_alembic", "$ID_CH6_LAB_Alembik_0"},
        {{}, "zone_valve", "$ID_CH6_LAB_Valve_off"},
        {{{"m_valve_on", 1}}, "zone_valve", "$ID_CH6_LAB_Valve_0"},
        {{{"m_kamin_trunk", 1}}, "zone_kamin", "$ID_CH6_LAB_Kamin_WoodWrong"},
        {{{"m_kamin_trunk", 1}, {"m_alembic_state", 3}}, "zone_kamin", "$ID_CH6_LAB_Kamin_Wood"},
        {{}, "zone_kamin", "$ID_CH6_LAB_Kamin"},
        {{{"m_kamin_fire", 0}}, "zone_kamin", "$ID_CH6_LAB_KaminSecond_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " " << c.zone);
        ResetFlags();
        auto* scene = Enter(c.stored);
        ASSERT_NE(scene, nullptr);
        const std::vector<int32_t> before = Flags();
        EXPECT_TRUE(Click(scene, c.zone));
        EXPECT_TRUE(Shows(scene, c.text)) << scene->GetShownText();
        // A bare click on these states only speaks; nothing is taken or moved on.
        EXPECT_EQ(Flags(), before);
    }
}

}  // namespace
}  // namespace ch6test
