// The storage room (scenes.ch4.Storage.*): the cover lifted by hand, the
// empty-handed hole then asking for the magnet, the magnet fishing the key
// out (used up), the hole highlighted until then, and the oil can to pick up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhInventory.h"
#include "scenes/ch4/Storage.h"
#include "tests/scenes/ch4/Ch4Fixture.h"

namespace ch4test {
namespace {

class Storage : public Ch4Test {
protected:
    qhAdvCh4_Storage* Enter() { return Go<qhAdvCh4_Storage>("Storage"); }
};

TEST_F(Storage, TheCoverComesOffThenTheHoleAsksForTheMagnetWhichFishesTheKeyOut) {
    Difficulty(1);
    auto* storage = Enter();
    ASSERT_NE(storage, nullptr);
    EXPECT_TRUE(Visible(storage, "bg_Cover_off"));
    ASSERT_NE(HighlightOf(storage, "zone_hole"), nullptr);

    // The magnet on the covered hole goes back; the cover stays.
    ASSERT_NE(HoldFromBar(storage, "ch4magnet"), nullptr);
    ClickZone(storage, "zone_hole");
    Run(0.5f, 0.02f);
    EXPECT_TRUE(Has("ch4magnet"));
    EXPECT_FALSE(storage->IsCoverOpen());
    EXPECT_FALSE(Has("ch4key"));

    Calls();
    ClickZone(storage, "zone_hole");
    EXPECT_TRUE(storage->IsCoverOpen());
    EXPECT_EQ(SceneFlag("Storage", "m_cover_opened"), 1);
    EXPECT_EQ(Played(Calls(), "ch4_carpet"), 1u);
    Run(0.6f, 0.02f);
    EXPECT_EQ(Alpha(storage, "bg_Cover_off"), 0u);
    EXPECT_NE(HighlightOf(storage, "zone_hole"), nullptr) << "until the key is out";

    // Empty-handed, the open hole asks for the magnet.
    Inv()->RemoveByName("ch4magnet");
    ClickZone(storage, "zone_hole");
    EXPECT_EQ(storage->GetShownText(), "$ID_CH4_STORAGE_HOLE_0");
    const qhInventory::Record* needed = Inv()->FindRecord("ch4magnet");
    ASSERT_NE(needed, nullptr);
    EXPECT_EQ(needed->count, 0) << "its silhouette";
    EXPECT_FALSE(Has("ch4key"));
    Run(5.0f, 0.05f);

    // Lifted, the cover stays off on the next visit, the hole still lit.
    storage = Enter();
    ASSERT_NE(storage, nullptr);
    EXPECT_TRUE(storage->IsCoverOpen());
    EXPECT_FALSE(Visible(storage, "bg_Cover_off"));
    EXPECT_NE(HighlightOf(storage, "zone_hole"), nullptr);

    ASSERT_TRUE(Inv()->AddFromCenter("ch4magnet", false));
    ASSERT_NE(HoldFromBar(storage, "ch4magnet"), nullptr);
    Calls();
    PanelControl* hole = storage->FindNode("zone_hole");
    ASSERT_NE(hole, nullptr);
    const math::vector2 at = hole->GetWorldPosition();
    ASSERT_TRUE(storage->OnZoneClick(hole, storage->GetHeldItem()));
    EXPECT_TRUE(storage->IsKeyTaken());
    EXPECT_EQ(SceneFlag("Storage", "m_key_off"), 1);
    EXPECT_EQ(Played(Calls(), "ch4_magnet"), 1u);
    EXPECT_EQ(storage->GetHeldItem(), nullptr);
    EXPECT_FALSE(Has("ch4magnet")) << "used up";
    EXPECT_EQ(HighlightOf(storage, "zone_hole"), nullptr);
    EXPECT_EQ(SceneFlag("Storage", "zone_hole_highlight"), -1) << "removed without its flag";
    qhItem* key = Inv()->FindItemNode("ch4key");
    ASSERT_NE(key, nullptr);
    EXPECT_FLOAT_EQ(key->GetWorldPosition().x, at.x) << "from the hole";
    EXPECT_FLOAT_EQ(key->GetWorldPosition().y, at.y);
    Frame();
    EXPECT_NEAR(key->GetScale().x, 0.5f, 0.1f) << "half its size at first";
    Run(2.0f, 0.05f);
    EXPECT_TRUE(Has("ch4key"));

    // Taken, the hole is no longer lit.
    storage = Enter();
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(HighlightOf(storage, "zone_hole"), nullptr);
    EXPECT_TRUE(storage->IsKeyTaken());
}

TEST_F(Storage, TheOilCanIsAPickUp) {
    auto* storage = Enter();
    ASSERT_NE(storage, nullptr);
    ClickZone(storage, "item_ch4OilCan");
    Run(2.0f, 0.05f);
    EXPECT_TRUE(Has("ch4OilCan"));
    storage = Enter();
    ASSERT_NE(storage, nullptr);
    EXPECT_FALSE(Visible(storage, "item_ch4OilCan"));
}

}  // namespace
}  // namespace ch4test
