// Chapter 5's office (scenes.ch5.Office.*): the lamps, the figure, the
// sockets and the darkness as the flags say; the scare on its timetable,
// holding the scene until the lamps are out and dropped whole when the
// scene goes first; each socket asking for its own lamp and taking any;
// the fourth lamp opening the books (the book showing between them at once,
// with its zone); the book ending the chapter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Loading.h"
#include "scene/AnimationLoad.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "scene/Model.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "scenes/ch5/Office.h"
#include "tests/common/TempDir.h"
#include "tests/scenes/ch5/Ch5Fixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"

namespace ch5test {
namespace {

// The alpha each "MusOffice_fadeout<n>" of the test leaves on the
// darkness, so the darkness tells which of the four played.
uint32_t FadeMark(int32_t n) { return 0x11u * static_cast<uint32_t>(n); }

// Fills one number into a name such as "bg_Lamp%i". The format must hold exactly one int
// conversion, and a result longer than 47 characters is cut off.
std::string Numbered(const char* format, int32_t n) {
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<int>(n));
    return text;
}

// A call of the record without its arguments past the name
// ("PlaySoundEffect Scrip1").
std::string CallName(const std::string& call) {
    // Cuts at the second blank: "PlaySoundEffect Scrip1 0" would give "PlaySoundEffect Scrip1". A
    // call with one blank or none comes back whole.
    const size_t blank = call.find(' ');
    return blank == std::string::npos ? call : call.substr(0, call.find(' ', blank + 1));
}

// The office is reached in three ways: Enter takes the flags as they are, EnterDark writes the
// state after the scare, and Scared clicks the figure and lets the scare begin. The sparks and the
// flags of other scenes are searched directly, since the office itself does not report them.
class Office : public Ch5Test {
protected:
    // Besides the chapter's fixture: the darkness's four steps, each to its
    // own mark, the lamps' blink, and the sparks of a lamp going out.
    void LoadData() override {
        Ch5Test::LoadData();
        // Each step fades from full alpha to its own mark within one second: 0x11, 0x22, 0x33 and
        // 0x44 for the steps 1 to 4. Tests that read a mark therefore run a full second first.
        for (int32_t n = 1; n <= 4; ++n) {
            char spline[200];
            std::snprintf(spline, sizeof spline,
                          "<Splines><Spline type=\"color\" clrtype=\"alpha\" time=\"1\"><Point t=\"0\" "
                          "x=\"FFFFFFFF\"/><Point t=\"1\" x=\"%02XFFFFFF\"/></Spline></Splines>",
                          static_cast<unsigned>(FadeMark(n)));
            ASSERT_TRUE(LoadSplinesFile(data_.Write(Numbered("MusOffice_fadeout%i.xml", n), spline).c_str()));
        }
        // Half a second from opaque to clear; the timetable test waits 0.6 s for the lamps to be
        // gone.
        ASSERT_TRUE(LoadSplinesFile(
            data_.Write("blinkmain_blink_anim.xml",
                        "<Splines><Spline type=\"color\" clrtype=\"alpha\" time=\"0.5\"><Point t=\"0\" x=\"FFFFFFFF\"/>"
                        "<Point t=\"1\" x=\"00FFFFFF\"/></Spline></Splines>")
                .c_str()));
        // Sparks looks this descriptor up by its name, so the name here and the one there must
        // stay the same.
        const std::string sparks = data_.Write(
            "office_particles.xml",
            "<Particles><Particle name=\"sparkles2\" limit=\"20\" intensity=\"10\" texture=\"data/tex/box.png\">"
            "<lifetime val=\"0.3\"/></Particle></Particles>");
        ASSERT_TRUE(LoadDataFile(sparks.c_str(), nullptr));
    }

    qhAdvCh5_Office* Enter() { return Go<qhAdvCh5_Office>("Office"); }
    // The office after the scare with the lamps burning as the mask's bits say.
    qhAdvCh5_Office* EnterDark(unsigned burning) {
        // Leaving comes first, so the flags are written with no office open and the next entry
        // reads them.
        LeaveScenes();
        SetFlagOf("Office", "m_scary_off", 1);
        // All four flags are written, the zeros too, because a lamp without a flag counts as
        // burning. The mask 0xB, binary 1011, lights lamps 0, 1 and 3 and leaves 2 out.
        for (int32_t i = 0; i < 4; ++i)
            SetFlagOf("Office", Numbered("m_lamp_on%i", i).c_str(), (burning >> i) & 1u ? 1 : 0);
        return Enter();
    }
    // The scare started by its zone, as the player's click starts it.
    qhAdvCh5_Office* Scared() {
        Difficulty(1);
        auto* office = Enter();
        // Drops the calls made by the entry, so the record begins with the click. A failed entry
        // is passed on as null for the test to assert.
        StandInCalls().clear();
        if (office) ClickZone(office, "zone_scary");
        return office;
    }
    // The running sparks under the scene's panel.
    static size_t Sparks(qhAdventure* scene) {
        // Counts the running sprites that belong to an emitter directly under this scene's main
        // pane and share the "sparkles2" descriptor. Sprites with another kind of owner fail the
        // cast and are passed over.
        size_t count = 0;
        ParticleManager* particles = ParticleManager::Instance();
        const auto sparkles = particles->GetDescriptor("sparkles2");
        for (size_t i = 0; i < particles->GetRunningCount(); ++i) {
            ParticleSprite* sprite = particles->GetRunning(i);
            auto* emitter = dynamic_cast<ParticleEmitter*>(sprite->GetOwner());
            if (emitter && emitter->GetParent() == scene->GetMainPane() && sprite->GetSharedDescriptor() == sparkles)
                ++count;
        }
        return count;
    }
    // The Office's scare flags found in any other scene's map.
    static std::vector<std::string> OfficeFlagsElsewhere() {
        // A delayed call that outlived the office could write its flags into whichever scene is
        // open by then. This lists such strays as "scene flag"; an empty list is the good result.
        std::vector<std::string> found;
        for (const qhUnique::SceneRecord& record : qhUnique::Current()->GetSceneRecords()) {
            if (record.scene == "Office") continue;
            // rfind with position 0 matches at the start only, so this accepts every name that
            // begins with "m_lamp_on".
            for (const auto& [name, value] : record.flags)
                if (name == "m_scary_off" || name.rfind("m_lamp_on", 0) == 0)
                    found.push_back(record.scene + " " + name);
        }
        return found;
    }

    // Kept as a member so the directory lasts as long as the test and not just through LoadData.
    testutil::TempDir data_;
};

TEST_F(Office, TheLampsTheFigureAndTheDarknessFollowTheFlags) {
    // Before the scare: no flag written, every lamp burns.
    auto* office = Enter();
    ASSERT_NE(office, nullptr);
    EXPECT_FALSE(office->IsScaryOff());
    // The entry before the scare counts four lamps though no lamp flag exists yet.
    EXPECT_EQ(office->GetLitCount(), 4);
    EXPECT_EQ(Alpha(office, "bg_shadow"), 0u);
    EXPECT_TRUE(Visible(office, "bg_2_staying.png"));
    EXPECT_TRUE(Visible(office, "zone_scary"));
    EXPECT_FALSE(Visible(office, "zone_books"));
    EXPECT_FALSE(Visible(office, "zone_books2"));
    EXPECT_FALSE(Visible(office, "bg_book"));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Visible(office, Numbered("bg_Lamp%i", i).c_str()));
        EXPECT_FALSE(Visible(office, Numbered("zone_lamp%i", i).c_str())) << "no socket before the scare";
    }
    EXPECT_EQ(GetGlobalFlag("ch1_StorageHO2_unloked"), 1) << "the second storage search opens";

    // After it, by the burning lamps: 0 to 4 of them.
    const struct {
        unsigned burning;
        int32_t lit;
        uint32_t alpha;
    } cases[] = {{0x0, 0, 255}, {0x4, 1, 192}, {0x5, 2, 128}, {0xB, 3, 64}, {0xF, 4, 0}};
    // On entry the darkness is set straight from the number of burning lamps, about 64 less alpha
    // for each. The mask 0x5 means lamps 0 and 2, so two are lit and the alpha is 128; which two
    // they are does not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.burning);
        office = EnterDark(c.burning);
        ASSERT_NE(office, nullptr);
        EXPECT_TRUE(office->IsScaryOff());
        EXPECT_EQ(office->GetLitCount(), c.lit);
        EXPECT_EQ(Alpha(office, "bg_shadow"), c.alpha);
        EXPECT_FALSE(Visible(office, "bg_2_staying.png"));
        EXPECT_FALSE(Visible(office, "zone_scary"));
        // The two book zones exclude each other, and the change comes with the fourth lamp: three
        // are not enough.
        EXPECT_EQ(Visible(office, "zone_books"), c.lit != 4);
        EXPECT_EQ(Visible(office, "zone_books2"), c.lit == 4);
        EXPECT_EQ(Visible(office, "bg_book"), c.lit == 4);
        for (int32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Bit i of the mask is lamp i. Its picture, its overlay and its socket's zone must
            // agree, with the zone the opposite of the other two.
            const bool on = (c.burning >> i) & 1u;
            EXPECT_EQ(office->IsLampOn(i), on);
            EXPECT_EQ(Visible(office, Numbered("bg_Lamp%i", i).c_str()), on);
            EXPECT_EQ(Visible(office, Numbered("bg_lamp%i_overlay", i).c_str()), on);
            EXPECT_EQ(Visible(office, Numbered("zone_lamp%i", i).c_str()), !on);
        }
    }
}

TEST_F(Office, TheScareRunsOnItsTimetable) {
    auto* office = Scared();
    ASSERT_NE(office, nullptr);
    // The steps below are counted from the press, but ClickZone has already run 0.2 s of frames
    // when it returns. The block of 4.5 s is therefore expected at 4.3 s, and the first step runs
    // 2.7 s to reach 2.9.
    const float clickedAt = 0.2f;  // ClickZone's frames after the press
    EXPECT_FALSE(Visible(office, "zone_scary"));
    EXPECT_FALSE(Visible(office, "bg_2_staying.png"));
    EXPECT_TRUE(office->IsInputLocked());
    EXPECT_NEAR(manager_->GetInputBlockTimer(), 4.5f - clickedAt, 0.05f);
    // The music stops, then the cut is heard.
    std::vector<std::string> heard;
    for (const std::string& call : StandInCalls())
        if (call.rfind("PlayMusic ", 0) == 0 || call.rfind("PlaySoundEffect ", 0) == 0) heard.push_back(CallName(call));
    StandInCalls().clear();
    ASSERT_GE(heard.size(), 2u);
    // Just the last two entries are compared, as other sounds may have come before them.
    EXPECT_EQ(std::vector<std::string>(heard.end() - 2, heard.end()),
              (std::vector<std::string>{"PlayMusic null", "PlaySoundEffect curator_music_cut"}));
    EXPECT_NE(Open("Main_cabinet"), nullptr);

    // Each step: the time since the click, and what shows by then.
    const struct {
        float at;
        bool creak, flash, cabinet, out;
    } steps[] = {
        {2.9f, false, false, true, false}, {3.1f, true, false, true, false},  {4.3f, true, false, true, false},
        {4.5f, true, true, true, false},   {4.7f, true, true, false, false},  {4.9f, true, false, false, true},
    };
    float now = clickedAt;
    size_t creaks = 0, lampsOff = 0;
    // Each step runs the time since the one before it, so the times in the table must rise. They
    // lie on both sides of every event: the cabinet, for instance, is open at 4.5 and closed at
    // 4.7.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        Run(s.at - now, 0.02f);
        now = s.at;
        // Lines hands over the sounds since its last call, which is why the two counters add up
        // over the steps; a sound played twice would show as 2.
        for (const std::string& sound : Lines("PlaySoundEffect ")) {
            creaks += CallName(sound) == "PlaySoundEffect Scrip1" ? 1 : 0;
            lampsOff += CallName(sound) == "PlaySoundEffect ch5_lamp_off" ? 1 : 0;
        }
        EXPECT_EQ(creaks, s.creak ? 1u : 0u);
        EXPECT_EQ(lampsOff, s.out ? 1u : 0u);
        EXPECT_EQ(office->GetWhiteScreen() != nullptr, s.flash);
        // The clue comes with the flash and stays after the flash is gone.
        EXPECT_EQ(Clue(9), s.flash || s.out ? 1 : 0);
        EXPECT_EQ(Open("Main_cabinet") != nullptr, s.cabinet);
        EXPECT_EQ(office->IsScaryOff(), s.out);
        // Stored together with the lamps going out, not at the click, so a scare broken off
        // earlier leaves -1 and can start again.
        EXPECT_EQ(SceneFlag("Office", "m_scary_off"), s.out ? 1 : -1);
        EXPECT_EQ(Sparks(office), s.out ? 4u : 0u);
        EXPECT_EQ(office->GetShownText() == "$ID_SCARY_CH5_OFFICE", s.out);
        EXPECT_EQ(office->IsInputLocked(), !s.out) << "held from the click until the lamps are out";
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(office->IsLampOn(i), !s.out);
            // Here -1 means never written and 0 means put out; both leave IsLampOn's answer to the
            // scene, but only the second survives as a dark lamp.
            EXPECT_EQ(SceneFlag("Office", Numbered("m_lamp_on%i", i).c_str()), s.out ? 0 : -1);
        }
    }
    EXPECT_EQ(office->GetLitCount(), 0);
    // The lamps blink out and the darkness comes; the sockets open.
    Run(0.6f, 0.02f);
    EXPECT_EQ(Alpha(office, "bg_shadow"), 255u);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Alpha(office, Numbered("bg_Lamp%i", i).c_str()), 0u);
        EXPECT_TRUE(Visible(office, Numbered("zone_lamp%i", i).c_str()));
    }
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
}

TEST_F(Office, TheScareHoldsTheSceneUntilTheLampsAreOut) {
    auto* office = Scared();
    ASSERT_NE(office, nullptr);
    // The moment is chosen between two limits: the game's block ends at 4.5 s, and at 4.7 s the
    // lamps still burn. Only the scene's own lock can refuse the click here.
    Run(4.4f, 0.02f);  // 4.6 s from the click
    ASSERT_LT(manager_->GetInputBlockTimer(), 0.0f) << "the game's block is over";
    // This reference does not keep the flash alive; it turns invalid when the flash is deleted,
    // which shows below that the flash went with the scene.
    ref<Model> flash(office->GetWhiteScreen());
    ASSERT_TRUE(flash.IsValid());
    const math::vector2 way = office->FindNode("zone_goto_Corridor")->GetWorldPosition();
    Click(static_cast<int>(way.x) + 10, static_cast<int>(way.y) + 10);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr) << "the way back is ignored";
    Run(0.05f, 0.02f);
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(CurrentScene(), "Office");

    // The main menu from the HUD at about 4.7 s: the office goes with its flash.
    ASSERT_FALSE(office->IsScaryOff());
    ASSERT_TRUE(flash.IsValid()) << "still fading out";
    Panels()->NewPanel("MainMenu", nullptr);
    // Runs past the time at which the lamps would have gone out. A call left behind would have
    // fired by now and written its flags.
    Run(1.0f, 0.02f);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_FALSE(flash.IsValid());
    EXPECT_EQ(manager_->GetDelayedCallCount(), 0u);
    EXPECT_TRUE(OfficeFlagsElsewhere().empty()) << ::testing::PrintToString(OfficeFlagsElsewhere());
    EXPECT_EQ(SceneFlag("Office", "m_scary_off"), -1) << "the scare comes again";
}

TEST_F(Office, OnceTheLampsAreOutTheWayBackLeads) {
    auto* office = Scared();
    ASSERT_NE(office, nullptr);
    // With ClickZone's 0.2 s this is 5.0 s after the press, past the last step of the timetable.
    Run(4.8f, 0.02f);
    ASSERT_TRUE(office->IsScaryOff());
    ClickZone(office, "zone_goto_Corridor");
    ASSERT_NE(manager_->GetFadeCommand(), nullptr);
    EXPECT_EQ(manager_->GetFadeCommand()->argument, "Corridor");
    Run(1.0f, 0.02f);
    EXPECT_EQ(CurrentScene(), "Corridor");
    EXPECT_TRUE(OfficeFlagsElsewhere().empty()) << ::testing::PrintToString(OfficeFlagsElsewhere());
    EXPECT_EQ(SceneFlag("Office", "m_lamp_on3"), 0);
}

TEST_F(Office, ASocketAsksForItsOwnLampEvenWhenItBurns) {
    Difficulty(1);
    // Lamp 2 burns: its socket is hidden yet still takes the click.
    for (const char* socket : {"zone_lamp1", "zone_lamp2"}) {
        SCOPED_TRACE(socket);
        Inv()->Clear();
        auto* office = EnterDark(0x4);
        ASSERT_NE(office, nullptr);
        ClickZone(office, socket);
        // Index 9 is the digit after "zone_lamp". The items count from one and the sockets from
        // zero, so "zone_lamp1" asks for "ch5lamp2".
        const std::string lamp = std::string("ch5lamp") + static_cast<char>(socket[9] + 1);
        const qhInventory::Record* needed = Inv()->FindRecord(lamp);
        ASSERT_NE(needed, nullptr) << lamp;
        EXPECT_EQ(needed->count, 0) << "its silhouette";
        // The sockets share one pair of texts: the second case clicks another socket after a new
        // entry and still gets the second text.
        EXPECT_EQ(office->GetShownText(), "$ID_CH5_Office_lamp_" + std::string(socket[9] == '1' ? "0" : "1"));
        Run(5.5f, 0.05f);
    }
    auto* office = EnterDark(0x4);
    ASSERT_NE(office, nullptr);
    ClickZone(office, "zone_books");
    EXPECT_EQ(office->GetShownText(), "$ID_CH5_Office_books_0");
    EXPECT_FALSE(Has("ch5Book"));
}

TEST_F(Office, EachLampLiftsTheDarknessAStepWhicheverSocketItFits) {
    // Lamp 1 goes into socket 2, whose own would be lamp 3, and lamp 4 into socket 0, whose own
    // would be lamp 1. Both must be accepted.
    Difficulty(1);
    auto* office = EnterDark(0x0);
    ASSERT_NE(office, nullptr);
    // Sockets 2, then 0, each with a lamp of another number.
    const struct {
        const char* item;
        const char* socket;
        int32_t index;
    } steps[] = {{"ch5lamp1", "zone_lamp2", 2}, {"ch5lamp4", "zone_lamp0", 0}};
    int32_t lit = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.socket);
        // Cleared for each step, so the sound counted below belongs to this lamp.
        StandInCalls().clear();
        ASSERT_NE(HoldFromBar(office, s.item), nullptr);
        ClickZone(office, s.socket);
        ++lit;
        EXPECT_TRUE(office->IsLampOn(s.index));
        EXPECT_EQ(office->GetLitCount(), lit);
        EXPECT_EQ(SceneFlag("Office", Numbered("m_lamp_on%i", s.index).c_str()), 1);
        EXPECT_FALSE(Visible(office, s.socket));
        EXPECT_TRUE(Visible(office, Numbered("bg_Lamp%i", s.index).c_str()));
        EXPECT_EQ(office->GetHeldItem(), nullptr);
        EXPECT_FALSE(Has(s.item)) << "used up";
        EXPECT_EQ(Lines("PlaySoundEffect ch2_lamp").size(), 1u);
        EXPECT_TRUE(Visible(office, "zone_books")) << "the dark shelf still answers";
        EXPECT_FALSE(Visible(office, "zone_books2"));
        EXPECT_FALSE(Visible(office, "bg_book"));
        Run(1.0f, 0.02f);
        // The step is picked by how many lamps burn and not by the socket: the first lamp sits in
        // socket 2 and still leaves the mark 0x11, the next leaves 0x22.
        EXPECT_EQ(Alpha(office, "bg_shadow"), FadeMark(lit)) << "MusOffice_fadeout" << lit;
    }

    // A lamp on a burning socket, or another item on a free one, goes back.
    const struct {
        const char* item;
        const char* socket;
    } refused[] = {{"ch5lamp2", "zone_lamp2"}, {"ch5key", "zone_lamp1"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.item);
        ASSERT_NE(HoldFromBar(office, r.item), nullptr);
        ClickZone(office, r.socket);
        Run(0.5f, 0.02f);
        EXPECT_EQ(office->GetHeldItem(), nullptr);
        EXPECT_TRUE(Has(r.item)) << "back in the bar";
        EXPECT_EQ(office->GetLitCount(), 2);
        // Taken off the bar again, so the next case's item is the first.
        ASSERT_NE(HoldFromBar(office, r.item), nullptr);
        // With false the held item is dropped and does not return to the bar, as the check below
        // confirms.
        office->ReleaseHeldItem(false);
        Run(0.2f, 0.02f);
        ASSERT_FALSE(Has(r.item));
    }
    EXPECT_FALSE(office->IsLampOn(1));
    EXPECT_EQ(SceneFlag("Office", "m_lamp_on1"), 0);
}

TEST_F(Office, OnlyADigitFromZeroToThreeAfterTheSocketsNameIsALamp) {
    Difficulty(1);
    auto* office = EnterDark(0x0);
    ASSERT_NE(office, nullptr);
    for (const char* name : {"zone_lamp7", "zone_lamp"}) {
        SCOPED_TRACE(name);
        // Without an item the handler must return false, so neither name is taken for a socket
        // that asks for its lamp.
        EXPECT_FALSE(office->OnZoneClick(office->FindNode(name), nullptr)) << "the base: a zone with nothing to do";
        ASSERT_NE(HoldFromBar(office, "ch5lamp1"), nullptr);
        ClickZone(office, name);
        Run(0.5f, 0.02f);
        EXPECT_TRUE(Has("ch5lamp1")) << "back in the bar";
        EXPECT_EQ(office->GetLitCount(), 0);
    }
    // These are the silhouettes real sockets would have asked for, and "ch5lamp8" is what the
    // digit 7 would give. "ch5lamp1" is left out because the test itself put it in the bar.
    for (const char* asked : {"ch5lamp2", "ch5lamp3", "ch5lamp4", "ch5lamp8"})
        EXPECT_EQ(Inv()->FindRecord(asked), nullptr) << asked;
}

TEST_F(Office, TheFourthLampOpensTheBooks) {
    Difficulty(1);
    // EnterDark skips the scare, which would have taught this clue. Learned by hand, it ends at 3
    // when the fourth lamp settles it.
    qhDiary::Instance()->ActivateClue(9);
    auto* office = EnterDark(0xB);
    ASSERT_NE(office, nullptr);
    ASSERT_EQ(office->GetLitCount(), 3);
    ASSERT_NE(HoldFromBar(office, "ch5lamp3"), nullptr);
    ClickZone(office, "zone_lamp2");
    EXPECT_EQ(office->GetLitCount(), 4);
    EXPECT_FALSE(Visible(office, "zone_books")) << "the shelf has nothing more to give";
    EXPECT_TRUE(Visible(office, "zone_books2"));
    EXPECT_TRUE(Visible(office, "bg_book")) << "the book shows with its zone";
    EXPECT_EQ(Alpha(office, "bg_book"), 0xFFu) << "at once";
    EXPECT_EQ(Clue(9), 3);
    EXPECT_EQ(office->GetShownText(), "$ID_CH5_Office_Lamps_on");
    // The highlight moves along with the zones: the dark shelf loses its own and the lit one gets
    // a forced one.
    EXPECT_EQ(HighlightOf(office, "zone_books"), nullptr);
    const HighlightRecord* books = HighlightOf(office, "zone_books2");
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(books->priority, 2);
    EXPECT_TRUE(books->follow);
    EXPECT_TRUE(books->forced);
    Run(1.0f, 0.02f);
    EXPECT_EQ(Alpha(office, "bg_shadow"), FadeMark(4));
}

TEST_F(Office, TheBookEndsTheChapter) {
    Difficulty(1);
    auto* office = EnterDark(0xF);
    ASSERT_NE(office, nullptr);
    // A second item beside the book, so the end can be seen to empty the whole inventory and not
    // just take the book.
    ASSERT_TRUE(Inv()->AddFromCenter("ch5key", false));
    ClickZone(office, "zone_books2");
    Run(0.5f, 0.02f);
    EXPECT_TRUE(Has("ch5Book"));
    EXPECT_TRUE(office->IsInputLocked());
    EXPECT_GT(manager_->GetInputBlockTimer(), 1.0f);
    Run(0.7f, 0.02f);  // 1.4 s from the click
    EXPECT_EQ(manager_->GetFadeCommand(), nullptr);
    EXPECT_TRUE(Has("ch5Book"));

    // Now 1.6 s after the click. The chapter's end falls between this and the check at 1.4 s, when
    // the book was still held and no fade had begun.
    Run(0.2f, 0.02f);
    EXPECT_FALSE(Has("ch5Book"));
    EXPECT_FALSE(Has("ch5key")) << "the inventory is emptied";
    EXPECT_LT(manager_->GetInputBlockTimer(), 0.0f) << "unblocked, so the movie can start";
    const GameCommand* fade = manager_->GetFadeCommand();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->name + " " + fade->argument + " " + std::to_string(fade->chapter),
              "StartMovie Main_M2_Museum_Departing 5");
    // The stored location is already the gate of chapter 2 while the movie's command still carries
    // chapter 5.
    EXPECT_EQ(qhUnique::Current()->GetLocationScene(), "Gate");
    EXPECT_EQ(qhUnique::Current()->GetLocationChapter(), 2);
    Run(1.0f, 0.02f);
    EXPECT_NE(Open("Main_M2_Museum_Departing"), nullptr);
}

}  // namespace
}  // namespace ch5test
