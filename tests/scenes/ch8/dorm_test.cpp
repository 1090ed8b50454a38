// Chapter 8's dormitory (scenes.ch8.Dorm.*): the mattress's hint; the straw
// and the bucket picked up into the bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/GameFlags.h"
#include "scenes/ch8/Dorm.h"
#include "tests/scenes/ch8/Ch8Fixture.h"

namespace ch8test {
namespace {

// Enter() goes straight into the dormitory, and each test then works through the pointer it
// returns.
class Dorm : public Ch8Test {
protected:
    qhAdvCh8_Dorm* Enter() { return Go<qhAdvCh8_Dorm>("Dorm"); }
};

// The bare click is handled and shows the hint; the straw held over the same zone returns false,
// so the scene leaves that click to its base.
TEST_F(Dorm, TheMattressHintsAtTheStrawAndItemsGoToTheBase) {
    auto* dorm = Enter();
    ASSERT_NE(dorm, nullptr);
    EXPECT_TRUE(Click(dorm, "zone_matras"));
    EXPECT_EQ(dorm->GetShownText(), "$ID_CH8_Dorm_Straw_0");
    TransformNode* straw = HoldFromBar(dorm, ch8::kStraw);
    ASSERT_NE(straw, nullptr);
    EXPECT_FALSE(dorm->OnZoneClick(dorm->FindNode("zone_matras"), straw));
}

// The bar is checked a second after the pick-up, and a fresh entry then proves the item's node
// stays hidden.
TEST_F(Dorm, TheStrawAndTheBucketArePickedUp) {
    for (const char* item : {"ch8_straw", "ch8_bucket"}) {
        SCOPED_TRACE(item);
        auto* dorm = Enter();
        ASSERT_NE(dorm, nullptr);
        const std::string node = std::string("item_") + item;
        EXPECT_TRUE(dorm->PickUpItem(dorm->FindNode(node.c_str())));
        Run(1.0f, 0.05f);
        EXPECT_TRUE(Inv()->IsComplete(item));
        EXPECT_FALSE(Visible(Enter(), node.c_str())) << "taken for good";
    }
}

}  // namespace
}  // namespace ch8test
