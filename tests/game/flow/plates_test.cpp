// Plates over a scene are solid, played through the walk driver with the
// real game and data: a way's sign, the plate that shows a new item, the
// text popup's bar, and a picture a scene lays over itself as it fades in.
// Each is read twice, over the scene and with everything else hidden: where
// the plate lies the two pictures are the same, so nothing of the scene
// shows through it. Draining water is water or floor, never both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "platform/testing/Image.h"
#include "platform/win/Window.h"
#include "scene/Model.h"
#include "scene/TransformNode.h"
#include "tests/common/WalkFixture.h"
#include "tools/qhwalk/Walk.h"
#include "ui/PaneObject.h"

namespace {

class FlowPlates : public testutil::FlowWalkTest {
protected:
    FlowPlates() { drawEveryFrame_ = true; }

    // Everything drawn but the plate and what must stay with it (its
    // parents, what lies below it, and `keep`: a way's zone, with which
    // the scene shows and hides its sign).
    static std::vector<TransformNode*> AllBut(TransformNode* plate, const std::vector<TransformNode*>& keep) {
        std::set<TransformNode*> path;
        for (TransformNode* kept : keep)
            for (TransformNode* p = kept; p; p = p->GetParent()) path.insert(p);
        for (TransformNode* p = plate; p; p = p->GetParent()) path.insert(p);
        std::vector<TransformNode*> hidden;
        std::vector<TransformNode*> stack{TransformNode::GetSceneRoot()};
        while (!stack.empty()) {
            TransformNode* n = stack.back();
            stack.pop_back();
            for (TransformNode* c = n->GetFirstChild(); c; c = c->GetNextSibling()) {
                if (c == plate || std::find(keep.begin(), keep.end(), c) != keep.end()) continue;
                if (path.count(c)) stack.push_back(c);
                else if (c->IsOwnVisible()) hidden.push_back(c);
            }
        }
        return hidden;
    }

    // The next frame drawn with the nodes hidden; they show again after it.
    // False when the game quit.
    bool FrameWithout(const std::vector<TransformNode*>& hidden, platform::testing::Image* frame) {
        for (TransformNode* n : hidden) n->SetVisible(false);
        const bool ran = walk_->Frames(1);
        *frame = platform::win::LastPresented();
        for (TransformNode* n : hidden) n->SetVisible(true);
        return ran;
    }

    // Two pixels alike but for rounding: a fade's last step may leave a
    // picture's alpha a step short of full (254: at most one unit of the
    // scene in a channel), where a see-through plate (alpha 232 and less)
    // lets eight units and more of it through over the scene's colours.
    static bool Near(uint32_t a, uint32_t b) { return NearWithin(a, b, 2); }
    static bool NearWithin(uint32_t a, uint32_t b, int most) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
            if (d > most || d < -most) return false;
        }
        return true;
    }

    // The area (game units) of the picture over the scene against the same
    // with everything else hidden, its edge pixels left out: no pixel of it
    // may differ, while hiding the rest changes the picture around it.
    void ExpectSolid(const std::string& name, TransformNode* plate, const math::rect& area,
                     const std::vector<TransformNode*>& keep = {}) {
        ASSERT_TRUE(walk_->Frames(1));
        const platform::testing::Image over = platform::win::LastPresented();
        platform::testing::Image alone;
        ASSERT_TRUE(FrameWithout(AllBut(plate, keep), &alone));
        ASSERT_EQ(over.width, alone.width);
        ASSERT_EQ(over.height, alone.height);
        const float sx = static_cast<float>(over.width) / 800.0f, sy = static_cast<float>(over.height) / 600.0f;
        const int x0 = static_cast<int>(std::ceil(area.min.x * sx)) + 2, x1 = static_cast<int>(area.max.x * sx) - 2;
        const int y0 = static_cast<int>(std::ceil(area.min.y * sy)) + 2, y1 = static_cast<int>(area.max.y * sy) - 2;
        ASSERT_GT(x1 - x0, 20) << name;
        ASSERT_GT(y1 - y0, 10) << name;
        int differing = 0, changedOutside = 0;
        for (int y = 0; y < over.height; ++y)
            for (int x = 0; x < over.width; ++x) {
                const bool same = Near(over.At(x, y), alone.At(x, y));
                if (x >= x0 && x < x1 && y >= y0 && y < y1) {
                    if (!same && differing == 0)
                        ADD_FAILURE() << name << ": at (" << x << ", " << y << ") " << std::hex << over.At(x, y)
                                      << " over the scene, " << alone.At(x, y) << " alone";
                    differing += !same;
                }
                else changedOutside += !same;
            }
        EXPECT_GT(changedOutside, 1000) << name << ": hiding the rest changed nothing: the comparison shows nothing";
        EXPECT_EQ(differing, 0) << name << ": pixels of the plate that show the scene under it";
    }

    // Frames until the panel is open, then `seconds` more of its showing.
    void OpenFor(const char* panel, float seconds) {
        for (int guard = 0; guard < 600 && !Open(panel); ++guard) ASSERT_TRUE(walk_->Frames(1));
        ASSERT_NE(Open(panel), nullptr) << panel << " never opened";
        ASSERT_TRUE(walk_->Frames(static_cast<int>(seconds * 1000.0f / 16.0f)));
        ASSERT_NE(Open(panel), nullptr) << panel << " closed too soon";
    }
};

// A way's sign: the plate along its bottom that names the place.
TEST_F(FlowPlates, AWaysPlateHidesTheSceneUnderIt) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "start Corridor1 6", "expect level Corridor1 6", "move 400 590"});
    ASSERT_FALSE(HasFatalFailure());
    auto* sign = dynamic_cast<Model*>(walk_->Find("bg_way_goto_Prison"));
    ASSERT_NE(sign, nullptr);
    const math::rect box = sign->GetWorldBounds();
    const float plate = std::min(20.0f, std::floor((box.max.y - box.min.y) / 3.0f));
    ExpectSolid("way_plate", sign,
                math::rect(box.min.x + 3.0f, box.max.y - 3.0f - plate, box.max.x - 3.0f, box.max.y - 3.0f),
                {walk_->Find("zone_goto_Prison")});
}

// The plate that shows a search's reward before it flies to the bar.
TEST_F(FlowPlates, TheNewItemsPlateHidesTheSceneUnderIt) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "start Back 2", "expect level Back 2", "move 400 590"});
    ASSERT_FALSE(HasFatalFailure());
    // As a search gives its reward (qhAdventure::GiveInventoryItem with its info).
    qhInventory::Instance()->AddWithInfo("lom");
    OpenFor("InvInfo", 0.5f);
    ASSERT_FALSE(HasFatalFailure());
    auto* frame = dynamic_cast<Model*>(walk_->Find("InvInfo/frame"));
    ASSERT_NE(frame, nullptr);
    // Beside the item it shows in its middle (a node of the bar, lifted
    // over it): its left and right parts.
    const math::rect box = frame->GetWorldBounds();
    const float third = (box.max.x - box.min.x) / 3.0f;
    ExpectSolid("reward_plate_left", frame, math::rect(box.min.x, box.min.y, box.min.x + third, box.max.y));
    ExpectSolid("reward_plate_right", frame, math::rect(box.max.x - third, box.min.y, box.max.x, box.max.y));
}

// The text popup's bar along the screen's top, over the scene's title: the
// title does not read through it. Its words and its Back stay with it.
TEST_F(FlowPlates, TheTextPopupsBarHidesTheTitleUnderIt) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "start Lift 3", "expect level Lift 3", "click zone_tank &", "move 790 590 &"});
    ASSERT_FALSE(HasFatalFailure());
    OpenFor("AdvTutorial", 0.5f);
    ASSERT_FALSE(HasFatalFailure());
    auto* bar = dynamic_cast<Model*>(walk_->Find("AdvTutorial/frame"));
    ASSERT_NE(bar, nullptr);
    ExpectSolid("text_popup", bar, bar->GetWorldBounds(),
                {walk_->Find("AdvTutorial/Text"), walk_->Find("AdvTutorial/Back")});
}

// A close-up's frame: its border meets the close-up's picture, so no strip
// of the scene (a way's sign, a ring) shows between the two. Its top and
// bottom bands, each down to the picture's edge, with its close button.
TEST_F(FlowPlates, ACloseUpsFrameHidesTheSceneAroundThePicture) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "given flag ch4_birds 8", "start Office 4", "expect level Office 4",
           "click zone_gomini_Painting", "expect level Painting 4", "move 400 590"});
    ASSERT_FALSE(HasFatalFailure());
    auto* frame = dynamic_cast<Model*>(walk_->Find("Minigame/frame"));
    auto* picture = dynamic_cast<Model*>(walk_->Find("bg_sky"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(picture, nullptr);
    const math::rect box = frame->GetWorldBounds();
    // The close-up's picture: its top (the sky) and its bottom (the pane's).
    const float top = picture->GetWorldBounds().min.y, bottom = top + 398.0f;
    const std::vector<TransformNode*> keep{walk_->Find("Minigame/close")};
    ExpectSolid("closeup_frame_top", frame, math::rect(box.min.x, box.min.y, box.max.x, top + 1.0f), keep);
    ExpectSolid("closeup_frame_bottom", frame, math::rect(box.min.x, bottom - 1.0f, box.max.x, box.max.y), keep);
}

// A dark scene's darkness, with the flashlight's circle round the pointer,
// lies over the scene alone: with the pointer over the item bar the bar
// reads as with no darkness at all, while the scene above it is dark.
TEST_F(FlowPlates, TheDarknessAndItsLightStayOffTheItemBar) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "given flag ch2_Basement_Light_on 0", "given item fonarik", "start Corridor1 2",
           "expect level Corridor1 2", "move 400 560"});
    ASSERT_FALSE(HasFatalFailure());
    TransformNode* pointer = Gfx::Instance()->GetCursorNode();
    ASSERT_NE(pointer, nullptr);
    auto* dark = pointer->GetChild<Model>("Black_Screen");
    ASSERT_NE(dark, nullptr) << "the scene is not dark";
    ASSERT_TRUE(walk_->Frames(1));
    const platform::testing::Image darkened = platform::win::LastPresented();
    platform::testing::Image lit;
    ASSERT_TRUE(FrameWithout({dark}, &lit));
    ASSERT_EQ(darkened.width, lit.width);
    const int barTop = static_cast<int>(std::ceil(520.0f * static_cast<float>(lit.height) / 600.0f)) + 1;
    int barDiffers = 0, sceneDiffers = 0;
    for (int y = 0; y < lit.height; ++y)
        for (int x = 0; x < lit.width; ++x) {
            const bool same = Near(darkened.At(x, y), lit.At(x, y));
            if (y >= barTop) {
                // The bar's strip covers 15/16 of what lies under it: the
                // dark or the lit ground under it may show by that share.
                const bool covered = NearWithin(darkened.At(x, y), lit.At(x, y), 16);
                if (!covered && barDiffers == 0)
                    ADD_FAILURE() << "at (" << x << ", " << y << ") " << std::hex << darkened.At(x, y)
                                  << " in the dark, " << lit.At(x, y) << " without it";
                barDiffers += !covered;
            } else {
                sceneDiffers += !same;
            }
        }
    EXPECT_EQ(barDiffers, 0) << "pixels of the item bar that the darkness or its light changes";
    EXPECT_GT(sceneDiffers, 10000) << "the scene is not darkened";
}

// A door that opens to a new way: the open door comes in over the shut
// one, so while it fades in, nothing behind the door shows through it.
TEST_F(FlowPlates, ADoorOpeningOnANewWayHidesTheWallBehindIt) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "given item ToolsKey", "start Tools 3", "expect level Tools 3",
           "use ToolsKey zone_goto_Lockers &", "move 400 590 &"});
    ASSERT_FALSE(HasFatalFailure());
    auto* door = dynamic_cast<Model*>(walk_->Find("bg_door"));
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->IsOwnVisible()) << "the door did not open";
    // Into its fade.
    ASSERT_TRUE(walk_->Frames(6));
    ExpectSolid("open_door", door, door->GetWorldBounds(),
                {walk_->Find("bg_door_shut"), walk_->Find("bg_way_goto_Lockers"), walk_->Find("zone_goto_Lockers")});
}

// A picture a scene lays over itself with a fade: solid soon after it
// opens, though the fade lasts until the scene goes on ("Solved" over the
// letter wheels, a second).
TEST_F(FlowPlates, APictureFadingInOverTheSceneIsSolidSoon) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "given flag ch6_Blood_Translated 1", "start BloodMG 6", "click zone_l0", "click zone_l0",
           "click zone_l1", "click zone_l1", "click zone_l2", "click zone_l2 &", "move 400 590 &"});
    ASSERT_FALSE(HasFatalFailure());
    OpenFor("Main_ch6_puzzle-base-mini-game", 0.5f);
    ASSERT_FALSE(HasFatalFailure());
    auto* solved = dynamic_cast<Model*>(walk_->Find("Main_ch6_puzzle-base-mini-game/bg_solved"));
    ASSERT_NE(solved, nullptr);
    ExpectSolid("solved", solved, solved->GetWorldBounds());
}

// The lift's water drains as water does: while its surface sinks, each
// pixel of its area shows the water (its own colours, or two of them the
// squashed picture runs together) or the dry floor under it, never the
// floor through the water. The row its surface crosses is left out.
TEST_F(FlowPlates, DrainingWaterIsWaterOrFloorNeverBoth) {
    StartWalk();
    ASSERT_FALSE(HasFatalFailure());
    Steps({"new-game", "start Lift 3", "expect level Lift 3", "given item tank", "use tank zone_nasos &",
           "move 790 590 &"});
    ASSERT_FALSE(HasFatalFailure());
    auto* water = dynamic_cast<Model*>(walk_->Find("bg_whater"));
    ASSERT_NE(water, nullptr);
    // The pump's wheel turns at the water's left: left out.
    const math::rect rest = water->GetWorldBounds();
    ASSERT_TRUE(walk_->Frames(10));
    const platform::testing::Image full = platform::win::LastPresented();
    // Into the drain (it starts two seconds after the fuel, for 1.5 s).
    ASSERT_TRUE(walk_->Frames(static_cast<int>(2.7f * 1000.0f / 16.0f)));
    ASSERT_TRUE(water->IsOwnVisible()) << "the water is gone before it drained";
    ASSERT_TRUE(walk_->Frames(1));
    const platform::testing::Image draining = platform::win::LastPresented();
    const float surface = water->GetWorldBounds().min.y;
    platform::testing::Image dry;
    ASSERT_TRUE(FrameWithout({water}, &dry));
    ASSERT_EQ(full.width, draining.width);
    ASSERT_EQ(dry.width, draining.width);
    const float sx = static_cast<float>(full.width) / 800.0f, sy = static_cast<float>(full.height) / 600.0f;
    const int x0 = static_cast<int>(std::ceil(220.0f * sx)), x1 = static_cast<int>((rest.max.x - 20.0f) * sx);
    const int y0 = static_cast<int>(std::ceil(rest.min.y * sy)), y1 = static_cast<int>(rest.max.y * sy) - 1;
    const float surfaceRow = surface * sy;
    // `c` lies between `a` and `b` in every channel, in one proportion.
    const auto between = [](uint32_t c, uint32_t a, uint32_t b) {
        float lo = 0.0f, hi = 1.0f;
        for (int shift = 0; shift < 24; shift += 8) {
            const float ca = static_cast<float>((a >> shift) & 0xFFu), cb = static_cast<float>((b >> shift) & 0xFFu);
            const float cc = static_cast<float>((c >> shift) & 0xFFu);
            if (std::fabs(cb - ca) < 4.0f) {
                if (std::fabs(cc - ca) > 3.0f) return false;
                continue;
            }
            const float t = (cc - ca) / (cb - ca), slack = 3.0f / std::fabs(cb - ca);
            lo = std::max(lo, t - slack);
            hi = std::min(hi, t + slack);
        }
        return lo <= hi;
    };
    int wet = 0, bare = 0, blended = 0;
    for (int x = x0; x < x1; ++x) {
        // The water's own colours down this column.
        std::vector<uint32_t> own;
        for (int y = y0; y < y1; ++y)
            if (std::none_of(own.begin(), own.end(), [&](uint32_t c) { return Near(c, full.At(x, y)); }))
                own.push_back(full.At(x, y));
        for (int y = y0; y < y1; ++y) {
            if (std::fabs(static_cast<float>(y) + 0.5f - surfaceRow) < 1.5f) continue;
            const uint32_t now = draining.At(x, y);
            if (Near(now, dry.At(x, y)) && !Near(now, full.At(x, y))) {
                ++bare;
                continue;
            }
            bool water = false;
            for (size_t i = 0; i < own.size() && !water; ++i)
                for (size_t j = i; j < own.size() && !water; ++j) water = between(now, own[i], own[j]);
            if (water) {
                ++wet;
                continue;
            }
            if (blended == 0)
                ADD_FAILURE() << "at (" << x << ", " << y << ") " << std::hex << now << " while draining, "
                              << full.At(x, y) << " as water, " << dry.At(x, y) << " as floor";
            ++blended;
        }
    }
    EXPECT_EQ(blended, 0) << "pixels of the water that show the floor through it";
    // Halfway: some of it still water, some floor already.
    EXPECT_GT(wet, 1000);
    EXPECT_GT(bare, 1000);
}

}  // namespace
