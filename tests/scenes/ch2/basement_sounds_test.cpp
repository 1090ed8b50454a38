// The basement's running sounds and the second corridor's steam
// (scenes.ch2.BasementSounds.*): each room loops what still runs there (the
// bare cable while it is lit, the water while the wall stands, the hot water
// until it is off) and stops with what stops it; the steam rises, already
// thick, only while the hot water runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Loading.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "scenes/ch2/Corridor2.h"
#include "tests/common/TempDir.h"
#include "tests/scenes/ch2/Ch2Fixture.h"
#include "ui/PaneObject.h"

namespace ch2test {
namespace {

constexpr char kSteam[] = "water_smokie_coridor";

class BasementSounds : public Ch2Test {
protected:
    void SetUp() override {
        Ch2Test::SetUp();
        const std::string steam =
            data_.Write("steam_particles.xml",
                        "<Particles><Particle name=\"water_smokie_coridor\" limit=\"100\" intensity=\"10\" "
                        "texture=\"data/tex/box.png\"><lifetime val=\"10\"/></Particle></Particles>");
        ASSERT_TRUE(LoadDataFile(steam.c_str(), nullptr));
    }
    static std::vector<std::string> Loops(const qhAdventure* scene) {
        std::vector<std::string> names;
        for (const auto& loop : scene->GetLoopSounds()) names.push_back(loop.name);
        return names;
    }
    static std::vector<std::string> Ambient(const qhAdventure* scene) {
        std::vector<std::string> names;
        for (const auto& sound : scene->GetAmbientSounds()) names.push_back(sound.name);
        return names;
    }
    // The steam's emitters under the scene's panel.
    static std::vector<ParticleEmitter*> Steam(const qhAdventure* scene) {
        std::vector<ParticleEmitter*> found;
        ParticleManager* particles = ParticleManager::Instance();
        const auto steam = particles->GetDescriptor(kSteam);
        for (size_t i = 0; i < particles->GetRunningCount(); ++i) {
            ParticleSprite* sprite = particles->GetRunning(i);
            auto* emitter = dynamic_cast<ParticleEmitter*>(sprite->GetOwner());
            if (emitter && emitter->GetParent() == scene->GetMainPane() && sprite->GetSharedDescriptor() == steam)
                found.push_back(emitter);
        }
        return found;
    }

    testutil::TempDir data_;
};

TEST_F(BasementSounds, EachRoomLoopsWhatStillRuns) {
    using Names = std::vector<std::string>;
    const struct Case {
        const char* scene;
        const char* flag;  // a global flag, or "Scene:m_flag" for a scene's own
        int32_t value;
        Names loops, ambient;
    } cases[] = {
        {"Corridor1", "ch2_wire_on", -1, {"ch2_provod"}, {"ch2_iskri"}},
        {"Corridor1", "ch2_wire_on", 1, {}, {}},
        {"Basement1", "ch2_wire_on", -1, {"ch2_provod"}, {}},
        {"Basement1", "ch2_wire_on", 1, {}, {}},
        {"Small1", "Small1:m_wall_smashed", -1, {"ch2_water"}, {}},
        {"Small1", "Small1:m_wall_smashed", 1, {}, {}},
        {"Corridor2", "ch2_Corridor2_water_off", -1, {"ch2_hotwater"}, {}},
        {"Corridor2", "ch2_Corridor2_water_off", 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.flag + "=" + std::to_string(c.value));
        SetGlobalFlag("ch2_Basement_Light_on", 1);
        const std::string flag = c.flag;
        const size_t colon = flag.find(':');
        if (colon == std::string::npos)
            SetGlobalFlag(c.flag, c.value);
        else
            SetFlagOf(flag.substr(0, colon).c_str(), flag.substr(colon + 1).c_str(), c.value);
        auto* room = Go<qhAdventure>(c.scene);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(Loops(room), c.loops);
        EXPECT_EQ(Ambient(room), c.ambient);
    }
}

// In the dark the cable's hum is not heard in either room.
TEST_F(BasementSounds, TheDarkBasementIsSilent) {
    SetGlobalFlag("ch2_Basement_Light_on", 0);
    for (const char* scene : {"Corridor1", "Basement1"}) {
        SCOPED_TRACE(scene);
        auto* room = Go<qhAdventure>(scene);
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(Loops(room).empty());
        EXPECT_TRUE(Ambient(room).empty());
    }
}

TEST_F(BasementSounds, TheSteamRisesOnlyWhileTheHotWaterRuns) {
    auto* corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    const std::vector<ParticleEmitter*> steam = Steam(corridor);
    ASSERT_EQ(steam.size(), 1u);
    EXPECT_EQ(steam[0]->GetPosition().x, 420.0f);
    EXPECT_EQ(steam[0]->GetPosition().y, 450.0f);
    // Prewarmed: the cloud is there when the room opens, not building up:
    // ten a second that live ten seconds, four seconds' worth and more.
    EXPECT_GT(steam[0]->GetParticleSprite()->GetLiveCount(), 35u);

    SetGlobalFlag("ch2_Corridor2_water_off", 1);
    corridor = Go<qhAdvCh2_Corridor2>("Corridor2");
    ASSERT_NE(corridor, nullptr);
    EXPECT_TRUE(Steam(corridor).empty());
}

}  // namespace
}  // namespace ch2test
