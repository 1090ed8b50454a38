// The office's painting (scenes.ch4.Painting.*): as many ducks as birds
// beyond four, at most the four pictures, drawn on the first look and kept.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/base/Crt.h"
#include "scenes/ch4/Painting.h"
#include "tests/scenes/ch4/Ch4Fixture.h"

namespace ch4test {
namespace {

// Enters the painting on a chosen bird count and seed, and checks which of its four duck pictures
// show. The first look draws the ducks and stores a flag for each picture; later looks read those
// flags back, whatever the seed. A test that wants a new draw therefore has to call Unlooked
// before Enter.
class Painting : public Ch4Test {
protected:
    qhAdvCh4_Painting* Enter(uint32_t seed) {
        LeaveScenes();
        // Seeded after the old scene has gone and right before the new one is made, so nothing
        // drawn while leaving can shift the result.
        platform::Srand(seed);
        return dynamic_cast<qhAdvCh4_Painting*>(manager_->CreateScene("Painting", 4, "", -1));
    }
    void Unlooked() const {
        for (int32_t i = 0; i < 4; ++i) SetFlagOf("Painting", ("m_bird_" + std::to_string(i)).c_str(), -1);
    }
    static std::array<bool, 4> Ducks(qhAdvCh4_Painting* painting) {
        std::array<bool, 4> shown{};
        for (int32_t i = 0; i < 4; ++i) shown[static_cast<size_t>(i)] = painting->IsDuckShown(i);
        return shown;
    }
};

TEST_F(Painting, DucksForTheBirdsBeyondFourKeptFromTheFirstLook) {
    // The count is birds less four, held to 0..4: 6 gives 2, and 9 would give 5 but stops at 4.
    // INT32_MIN is there because taking four from it would overflow an int32_t.
    const struct {
        int32_t birds, ducks;
    } cases[] = {{4, 0}, {6, 2}, {8, 4}, {9, 4}, {-1, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.birds);
        Unlooked();
        SetGlobalFlag("ch4_birds", c.birds);
        auto* painting = Enter(3);
        ASSERT_NE(painting, nullptr);
        EXPECT_EQ(painting->GetDuckCount(), c.ducks);
        const std::array<bool, 4> first = Ducks(painting);
        for (int32_t i = 0; i < 4; ++i) {
            const std::string name = "bg_Duk_0" + std::to_string(i);
            EXPECT_EQ(Visible(painting, name.c_str()), first[static_cast<size_t>(i)]) << name;
            // A hidden duck is stored as 0, not left at -1, which is how a drawn picture differs
            // from one never looked at.
            EXPECT_EQ(SceneFlag("Painting", ("m_bird_" + std::to_string(i)).c_str()),
                      first[static_cast<size_t>(i)] ? 1 : 0);
        }
        // Another seed, so a redraw could show. The row with 2 ducks is the telling one, as 0 or 4
        // ducks can be placed in just one way.
        painting = Enter(11);
        ASSERT_NE(painting, nullptr);
        EXPECT_EQ(Ducks(painting), first) << "the same ducks on the next look";
    }
}

TEST_F(Painting, EveryDuckComesUpAcrossSeeds) {
    // Five birds give one duck, so each seed picks a single picture and all four must be picked at
    // least once.
    SetGlobalFlag("ch4_birds", 5);
    std::array<int, 4> seen{};
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Unlooked();
        auto* painting = Enter(seed);
        ASSERT_NE(painting, nullptr);
        ASSERT_EQ(painting->GetDuckCount(), 1);
        for (int32_t i = 0; i < 4; ++i) seen[static_cast<size_t>(i)] += painting->IsDuckShown(i) ? 1 : 0;
    }
    for (int32_t i = 0; i < 4; ++i) EXPECT_GT(seen[static_cast<size_t>(i)], 0) << i;
}

}  // namespace
}  // namespace ch4test
