// The pick record's watched groups: a frame that looks at several nodes at
// once (the walk aims at every thing of a scene in one frame) must tell each
// what a frame that looked at it alone would.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/d3d/DeviceFixture.h"

namespace d3dtest {
namespace {

constexpr uint64_t kA = 0xA0, kB = 0xB0, kC = 0xC0;

class PickTest : public DeviceTest {
protected:
    void TearDown() override {
        SetWatchedGroups({});
        SetPickRecording(false);
        DeviceTest::TearDown();
    }

    // A opaque, B see-through over A's lower right, C opaque over A's upper
    // left, in that order; each group's plane of the frame.
    std::vector<std::vector<uint8_t>> Look(const std::vector<std::vector<uint64_t>>& groups) {
        Ptr<Texture> white = MakeTexture(MakeImage(4, 4, [](int, int) { return 0xFFFFFFFFu; }));
        SetWatchedGroups(groups);
        SetPickRecording(true);
        RendererStates();
        ApplyBlend({"alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA});
        dev()->BeginScene();
        dev()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        dev()->SetTexture(0, white.get());
        const struct {
            uint64_t tag;
            Quad quad;
            uint32_t colour;
        } draws[] = {{kA, AlignedQuad(10, 10, 50, 50), 0xFF2040C0},
                     {kB, AlignedQuad(40, 40, 50, 50), 0x40C04020},
                     {kC, AlignedQuad(0, 0, 20, 20), 0xFF20C040}};
        for (const auto& d : draws) {
            Quad q = d.quad;
            for (uint32_t& c : q.colours) c = d.colour;
            SetDrawTag(d.tag);
            DrawQuad(q);
        }
        SetDrawTag(0);
        dev()->SetTexture(0, nullptr);
        dev()->EndScene();
        EXPECT_EQ(dev()->Present(nullptr, nullptr, nullptr, nullptr), platform::S_OK);
        SetPickRecording(false);
        std::vector<std::vector<uint8_t>> planes;
        for (size_t g = 0; g < groups.size(); ++g) planes.push_back(LastFrameWatched(g));
        return planes;
    }

    static uint8_t At(const std::vector<uint8_t>& plane, int x, int y) { return plane[size_t(y) * 128 + size_t(x)]; }
};

TEST_F(PickTest, EachWatchedGroupOfAFrameIsThePlaneOfAFrameThatWatchesItAlone) {
    const std::vector<std::vector<uint64_t>> groups = {{kA}, {kB}, {kA, kB}, {kC}, {}};
    const std::vector<std::vector<uint8_t>> together = Look(groups);
    ASSERT_EQ(together.size(), groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        const std::vector<std::vector<uint8_t>> alone = Look({groups[g]});
        ASSERT_EQ(alone.size(), 1u);
        ASSERT_EQ(together[g].size(), 128u * 128u);
        EXPECT_TRUE(together[g] == alone[0]);
    }
    // What the planes say: A is drawn over by the opaque C, not by the
    // see-through B; a group of two is drawn where either is; a group
    // with no tag is drawn nowhere; no group past the last.
    const std::vector<uint8_t>&a = together[0], &b = together[1], &ab = together[2], &none = together[4];
    EXPECT_EQ(At(a, 15, 15), 2);
    EXPECT_EQ(At(a, 30, 30), 1);
    EXPECT_EQ(At(a, 50, 50), 1);
    EXPECT_EQ(At(a, 70, 70), 0);
    EXPECT_EQ(At(b, 50, 50), 1);
    EXPECT_EQ(At(b, 30, 30), 0);
    EXPECT_EQ(At(ab, 70, 70), 1);
    EXPECT_EQ(At(ab, 30, 30), 1);
    EXPECT_EQ(At(ab, 15, 15), 2);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(LastFrameWatched(groups.size()).empty());
}

}  // namespace
}  // namespace d3dtest
