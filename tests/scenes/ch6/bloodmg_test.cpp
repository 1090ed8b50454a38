// Chapter 6's blood letters (scenes.ch6.BloodMG.*): the wheels refuse to
// turn before the translation; after it they start at their marked letters
// (the second when unmarked, lower-case names as well), wrap round, ignore
// a zone that names no wheel, and every wheel at its first letter solves
// the puzzle, shows the solved panel and leads back to the guard; a stored
// all-first entry solves at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Application.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "scenes/ch6/BloodMG.h"
#include "tests/scenes/ch6/Ch6Fixture.h"

namespace ch6test {
namespace {

using Letters = std::vector<int32_t>;

constexpr const char* kReturn = "StartAdventure VampireGuard 6";
constexpr const char* kSolvedPanel = "Main_ch6_puzzle-base-mini-game";

class BloodMG : public Ch6Test {
protected:
    void SetUp() override {
        Ch6Test::SetUp();
        // The guard's own scene is another's: its start is seen as it goes ahead.
        RecordCommands();
    }
    qhAdvCh3_BloodMG* Enter(int32_t translated) {
        SetGlobalFlag("ch6_Blood_Translated", translated);
        return Go<qhAdvCh3_BloodMG>("BloodMG");
    }
};

TEST_F(BloodMG, BeforeTheTranslationTheWheelsStayAndTheWritingAsksForIt) {
    for (int32_t translated : {-1, 0}) {
        SCOPED_TRACE(translated);
        auto* scene = Enter(translated);
        ASSERT_NE(scene, nullptr);
        EXPECT_FALSE(Visible(scene, "bg_list"));
        const Letters start = scene->GetLetters();
        EXPECT_TRUE(Click(scene, "zone_l0"));
        EXPECT_EQ(scene->GetShownText(), "$ID_CH6_Blood_Before_Translate");
        EXPECT_EQ(scene->GetLetters(), start);
        Run(1.0f, 0.05f);  // the text on show ignores the next one
        EXPECT_TRUE(Click(scene, "zone_text"));
        EXPECT_EQ(scene->GetShownText().rfind("$ID_CH6_Blood_Text_click", 0), 0u) << scene->GetShownText();
        EXPECT_EQ(GetGlobalFlag("ch6_vampire_puzzle_complete"), -1);
    }
}

TEST_F(BloodMG, TheWheelsStartAtTheirMarksWrapAndAllFirstSolvesAndLeadsBack) {
    auto* scene = Enter(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(Visible(scene, "bg_list"));
    // The marked third, the unmarked lower-case wheel's second, the marked
    // second, and the letterless fourth wheel at its first.
    EXPECT_EQ(scene->GetLetters(), (Letters{2, 1, 1, 0}));
    for (const char* node : {"Letter_1_3_s", "letter_2_2", "Letter_3_2_s"}) EXPECT_TRUE(Visible(scene, node)) << node;
    for (const char* node : {"Letter_1_1", "Letter_1_2", "letter_2_1", "letter_2_3", "Letter_3_1"})
        EXPECT_FALSE(Visible(scene, node)) << node;
    EXPECT_FALSE(Click(scene, "zone_text")) << "translated: the base's";

    const struct {
        const char* zone;
        Letters letters;
        const char* shown;
    } steps[] = {
        {"zone_l7", {2, 1, 1, 0}, "Letter_1_3_s"},  // names no wheel of four
        {"zone_l0", {0, 1, 1, 0}, "Letter_1_1"},    // wraps past its third
        {"zone_l1", {0, 2, 1, 0}, "letter_2_3"},
        {"zone_l1", {0, 0, 1, 0}, "letter_2_1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.zone);
        EXPECT_TRUE(Click(scene, s.zone));
        EXPECT_EQ(scene->GetLetters(), s.letters);
        EXPECT_TRUE(Visible(scene, s.shown));
    }
    EXPECT_EQ(SceneFlag("BloodMG", "zone_l1_highlight"), 1);
    EXPECT_EQ(GetGlobalFlag("ch6_vampire_puzzle_complete"), -1);

    ClearCommands();
    EXPECT_TRUE(Click(scene, "zone_l2"));
    EXPECT_EQ(scene->GetLetters(), (Letters{0, 0, 0, 0}));
    EXPECT_EQ(GetGlobalFlag("ch6_vampire_puzzle_complete"), 1);
    EXPECT_GT(manager_->GetInputBlockTimer(), 2.0f);
    Run(0.4f, 0.05f);
    EXPECT_EQ(Open(kSolvedPanel), nullptr) << "not before 0.5 s";
    Run(0.2f, 0.05f);
    EXPECT_NE(Open(kSolvedPanel), nullptr);
    EXPECT_LT(Alpha(scene, "bg_list"), 0x10u) << "faded out";
    EXPECT_FALSE(Started(kReturn));
    // At 2.0 s the block (2.1 s) would refuse the start, had it not ended;
    // the start itself goes ahead behind its fade.
    Run(2.0f, 0.05f);
    EXPECT_TRUE(Started(kReturn)) << "1.5 s after the panel";
    EXPECT_LE(manager_->GetInputBlockTimer(), 0.0f);
}

TEST_F(BloodMG, EnteringWithEveryWheelStoredAtItsFirstLetterSolvesAtOnce) {
    for (int32_t wheel = 0; wheel < 4; ++wheel)
        SetFlagOf("BloodMG", ("m_letter" + std::to_string(wheel)).c_str(), 0);
    auto* scene = Enter(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLetters(), (Letters{0, 0, 0, 0}));
    EXPECT_EQ(GetGlobalFlag("ch6_vampire_puzzle_complete"), 1);
}

}  // namespace
}  // namespace ch6test
