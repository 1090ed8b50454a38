// The keyhole close up (scenes.ch2.LockZoom.*): the keyhole shines with the
// glow model until looked at; its three hints come in turn and again.
#include <gtest/gtest.h>

#include "scenes/ch2/LockZoom.h"
#include "tests/scenes/ch2/Ch2Fixture.h"

namespace ch2test {
namespace {

class LockZoom : public Ch2Test {};

TEST_F(LockZoom, TheKeyholeHintsInTurnAndStopsShiningOnceLookedAt) {
    Difficulty(1);
    auto* keyhole = Go<qhAdvCh2_LockZoom>("LockZoom");
    ASSERT_NE(keyhole, nullptr);
    const HighlightRecord* shine = HighlightOf(keyhole, "zone_lock");
    ASSERT_NE(shine, nullptr);
    EXPECT_TRUE(shine->useModel) << "the glow, not sparkles";
    EXPECT_FALSE(shine->forced);

    for (const char* hint : {"$ID_CH2_Keyhole_0", "$ID_CH2_Keyhole_1", "$ID_CH2_Keyhole_2", "$ID_CH2_Keyhole_0"}) {
        SCOPED_TRACE(hint);
        ClickZone(keyhole, "zone_lock");
        EXPECT_EQ(keyhole->GetShownText(), hint);
        EXPECT_EQ(HighlightOf(keyhole, "zone_lock"), nullptr);
        Run(5.0f, 0.05f);
    }

    ref<qhLevel> first(keyhole);
    keyhole = Go<qhAdvCh2_LockZoom>("LockZoom");
    ASSERT_NE(keyhole, nullptr);
    ASSERT_FALSE(first.IsValid()) << "a new visit";
    EXPECT_EQ(HighlightOf(keyhole, "zone_lock"), nullptr) << "looked at before";
}

}  // namespace
}  // namespace ch2test
