// The portrait close up (scenes.ch2.InsideZoom1.*): the face, the glass and
// the apple shine until each is looked at, then answer with their texts;
// the highlight looked at stays off on the next visit.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

#include "scenes/ch2/Inside_zoom1.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

class InsideZoom1 : public Ch2Test {
protected:
    qhAdvCh2_Portrait_zoom1* Enter() { return Go<qhAdvCh2_Portrait_zoom1>("Inside_zoom1"); }
};

TEST_F(InsideZoom1, EachZoneAnswersAndLosesItsHighlightForGood) {
    Difficulty(1);
    const struct {
        const char* zone;
        const char* first;
        const char* second;
    } cases[] = {
        {"zone_face", "$ID_CH2_Portrait_Face_0", "$ID_CH2_Portrait_Face_1"},
        {"zone_glass", "$ID_CH2_Portrait_Glass_0", "$ID_CH2_Portrait_Glass_1"},
        // One text, shown every time.
        {"zone_apple", "$ID_CH2_Portrait_Apple", "$ID_CH2_Portrait_Apple"},
    };
    auto* portrait = Enter();
    ASSERT_NE(portrait, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const HighlightRecord* shine = HighlightOf(portrait, c.zone);
        ASSERT_NE(shine, nullptr);
        EXPECT_EQ(shine->effect, "Highlight_object");
        EXPECT_FALSE(shine->forced);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].zone);
        ClickZone(portrait, cases[i].zone);
        EXPECT_EQ(portrait->GetShownText(), cases[i].first);
        EXPECT_EQ(HighlightOf(portrait, cases[i].zone), nullptr);
        // Each highlight goes with its own zone's click only.
        for (size_t later = i + 1; later < std::size(cases); ++later)
            EXPECT_NE(HighlightOf(portrait, cases[later].zone), nullptr) << cases[later].zone;
        Run(5.0f, 0.05f);
    }
    ref<qhLevel> first(portrait);
    auto* again = Enter();
    ASSERT_NE(again, nullptr);
    ASSERT_FALSE(first.IsValid()) << "a new visit";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(HighlightOf(again, c.zone), nullptr) << "looked at before";
        ClickZone(again, c.zone);
        EXPECT_EQ(again->GetShownText(), c.second);
        Run(5.0f, 0.05f);
    }
}

}  // namespace
}  // namespace ch2test
