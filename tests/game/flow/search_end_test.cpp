// The end of the museum's table search in process with the real game and
// data, played by node names through the walk driver: from the last find to
// the way back to the hall the player sees the search's scene, then the
// prize on its info panel (drawn over the panel's frame), and only then the fade to the hall; no black
// cover comes up before the way to the hall starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "scene/Model.h"
#include "scene/Sprite.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace {

class FlowSearchEnd : public testutil::FlowWalkTest {
protected:
    // What the search still waits for: the remaining of every entry.
    static int Remaining() {
        int left = 0;
        for (const auto& entry : Scene()->GetEntries()) left += entry.remaining;
        return left;
    }
    // The first list object a player can find now; null when none.
    static TransformNode* Findable() {
        for (const ref<TransformNode>& r : Scene()->GetListObjects()) {
            TransformNode* n = r.Get();
            if (n && n->GetValue() == 1 && n->IsVisible(true)) return n;
        }
        return nullptr;
    }
    // The game manager's black cover, as far as it is drawn (its alpha; 0 when there is none).
    static uint32_t BlackAlpha() {
        Model* black = qhGameManager::Instance()->GetBlackScreen();
        if (!black || !black->IsVisible(true)) return 0;
        return black->GetColor() >> 24;
    }
};

TEST_F(FlowSearchEnd, TheTableSearchsLastFindShowsTheSceneAndThePrizeBeforeTheFadeToTheHall) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    // Chapter 5's start as its walk plays it, up to the table search with the
    // box opened and the computer on.
    Steps({"new-game", "start Hall 5", "click \"Dlg_dialog_ch5_0/click_1\"", "click \"Dlg_dialog_ch5_0/ok_1\"",
           "click item_ch5colors", "click zone_goto_TableHO", "expect level TableHO 5", "find *", "click zone_key",
           "click zone_box", "click zone_comp", "wait 1.2"});
    ASSERT_FALSE(HasFatalFailure());
    // Everything but the last thing found, each find settled.
    for (int guard = 0; guard < 40 && Remaining() > 1; ++guard) {
        TransformNode* next = Findable();
        ASSERT_NE(next, nullptr) << "nothing findable with " << Remaining() << " left";
        ASSERT_TRUE(walk_->ClickNode(next)) << walk_->Failure();
        ASSERT_TRUE(walk_->Settle("find")) << walk_->Failure();
    }
    ASSERT_EQ(Remaining(), 1);
    TransformNode* last = Findable();
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(walk_->ClickNode(last)) << walk_->Failure();

    // Frame by frame from the last find until the hall is up.
    bool infoSeen = false, fadeSeen = false;
    int frames = 0;
    for (; frames < 600 && SceneName() != "Hall"; ++frames) {
        ASSERT_TRUE(walk_->Frames(1));
        SCOPED_TRACE("frame " + std::to_string(frames) + " after the last find");
        const bool fading = qhGameManager::Instance()->GetFadeCommand() != nullptr;
        PaneObject* info = Open("InvInfo");
        if (fading && !fadeSeen) {
            fadeSeen = true;
            EXPECT_TRUE(infoSeen) << "the way to the hall began before the prize was shown";
            EXPECT_TRUE(!info || info->IsClosing() || !info->IsVisible(true))
                << "the way to the hall began while the prize's panel was up";
        }
        if (fadeSeen || SceneName() != "TableHO") continue;
        // Before the way to the hall: the search's scene is drawn, no black over it.
        EXPECT_EQ(BlackAlpha(), 0u);
        PaneObject* scene = Scene() ? Scene()->GetMainPanel() : nullptr;
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->IsVisible(true)) << "the search's scene hidden";
        if (info && info->IsVisible(true) && !info->IsClosing()) {
            infoSeen = true;
            Model* prize = dynamic_cast<Model*>(qhInventory::Instance()->FindItemNode("ch5brush"));
            ASSERT_NE(prize, nullptr) << "the prize not on its panel";
            // The panel presents the prize: the prize draws over its frame.
            auto* frame = info->FindChild<Model>("frame");
            ASSERT_NE(frame, nullptr);
            ASSERT_GT(prize->GetSpriteCount(), 0);
            for (int32_t i = 0; i < prize->GetSpriteCount(); ++i)
                for (int32_t j = 0; j < frame->GetSpriteCount(); ++j)
                    EXPECT_GT(prize->GetSprite(i)->GetDrawKey(), frame->GetSprite(j)->GetDrawKey())
                        << "the prize drawn under its panel's frame";
        }
        if (HasFailure()) return;
    }
    EXPECT_TRUE(infoSeen) << "the prize's panel never showed";
    EXPECT_TRUE(fadeSeen) << "no fade to the hall";
    EXPECT_EQ(SceneName(), "Hall") << "after " << frames << " frames";
    Step("settle");
    Step("expect item ch5brush");
    Step("expect flag ch5_TableHO1_finished 1");
}

}  // namespace
