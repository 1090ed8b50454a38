// The options screen: what it shows when it opens, each of its controls,
// and the display mode from the two display boxes.
#include <gtest/gtest.h>

#include <string>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/OptionsScreens.h"
#include "gfx/Gfx.h"
#include "tests/game/menu/MenuFixture.h"

namespace gametest {
namespace {

// Checks the options screen in both directions: settings made before the panel opens must show in
// its controls, and using a control must change the display, cursor, audio or player's difficulty
// at once. Settings therefore come before OpenOptions(), while box states chosen by a test come
// after it, because opening fills the boxes from the current settings. The display tests call the
// screen's action directly after setting the boxes; the others go through Click().
class OptionsTest : public MenuTest {
protected:
    PaneObject* OpenOptions(const char* name = "Options") {
        PaneObject* pane = Panels()->AddPanel(name, nullptr);
        EXPECT_NE(pane, nullptr);
        return pane;
    }
    PanelControlCheckBox* Box(PaneObject* pane, const char* name) { return Control<PanelControlCheckBox>(pane, name); }
    bool Enabled(PaneObject* pane, const char* name) { return Control(pane, name)->IsEnabled(); }
};

// The two rows differ in every setting, so a control that ignores its setting fails in one of
// them.
TEST_F(OptionsTest, OpeningShowsTheSettings) {
    const struct {
        bool windowed, wide, systemCursor, music, sound;
        float musicVolume, soundVolume;
    } cases[] = {
        {true, false, false, true, true, 0.25f, 0.75f},
        {false, true, true, false, false, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.windowed ? "windowed" : "full") + (c.wide ? " wide" : ""));
        Fresh();
        Gfx* gfx = Gfx::Instance();
        // The first argument asks for full screen, hence the negation. Display and audio are set
        // anew for each row, next to the fresh start of players and panels.
        gfx->SetDisplayMode(!c.windowed, c.wide);
        gfx->SetSystemCursor(c.systemCursor);
        MusicManager::Instance()->SetVolume(c.musicVolume);
        SoundManager::Instance()->SetVolume(c.soundVolume);
        // Volume and switch are independent: the second row has music off at volume 1.0, and the
        // slider must still show 1.0.
        if (c.music) MusicManager::Instance()->Enable();
        else MusicManager::Instance()->Disable();
        if (c.sound) SoundManager::Instance()->Enable();
        else SoundManager::Instance()->Disable();

        PaneObject* pane = OpenOptions();
        ASSERT_NE(pane, nullptr);
        EXPECT_FLOAT_EQ(Control<PanelControlSliderHor>(pane, "mus")->GetValue(), c.musicVolume);
        EXPECT_FLOAT_EQ(Control<PanelControlSliderHor>(pane, "snd")->GetValue(), c.soundVolume);
        // The sliders' values are committed (set with notification).
        EXPECT_FLOAT_EQ(Control<PanelControlSliderHor>(pane, "mus")->GetCommittedValue(), c.musicVolume);
        EXPECT_EQ(Box(pane, "fullscreen")->IsChecked(), !c.windowed);
        // "widescreen" is checked when the wide-screen mode is off.
        EXPECT_EQ(Box(pane, "widescreen")->IsChecked(), !gfx->IsWideScreen());
        // This box is inverted as well: checked means the game's own cursor, so a system cursor
        // leaves it unchecked.
        EXPECT_EQ(Box(pane, "custom")->IsChecked(), !c.systemCursor);
        EXPECT_EQ(Box(pane, "mus_checkbox")->IsChecked(), c.music);
        EXPECT_EQ(Box(pane, "snd_checkbox")->IsChecked(), c.sound);
        EXPECT_FALSE(Control(pane, "devnote")->IsVisible(false));
        EXPECT_TRUE(Control(pane, "credits")->IsVisible(false));
    }
}

// The button of the current difficulty is disabled and the other one enabled; a difficulty not yet
// chosen (-1) looks the same as 1. Without a player both are disabled and wear their off looks,
// which the sprite counts 2 and 3 tell apart from the usual 1.
TEST_F(OptionsTest, TheDifficultyButtonsFollowThePlayer) {
    const struct {
        const char* what;
        bool player;
        int32_t difficulty;
        bool normalEnabled, nightmareEnabled;
        int normalSprites, nightmareSprites;  // the off looks have 2 and 3
    } cases[] = {
        {"no player", false, 0, false, false, 2, 3},
        {"nightmare", true, 2, true, false, 1, 1},
        {"piece of cake", true, 1, false, true, 1, 1},
        {"not chosen", true, -1, false, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // The difficulty is set before the panel opens, since the buttons take their state while
        // it is built.
        if (c.player) Player(u"Anna")->SetDifficulty(c.difficulty);
        PaneObject* pane = OpenOptions();
        EXPECT_EQ(Enabled(pane, "dif_nrml"), c.normalEnabled);
        EXPECT_EQ(Enabled(pane, "dif_adv"), c.nightmareEnabled);
        EXPECT_EQ(Control<Model>(pane, "dif_nrml")->GetSpriteCount(), c.normalSprites);
        EXPECT_EQ(Control<Model>(pane, "dif_adv")->GetSpriteCount(), c.nightmareSprites);
    }
}

TEST_F(OptionsTest, ADifficultyClickAppliesItAndSwapsTheButtons) {
    qhUnique* player = Player(u"Anna");
    // Starting from 1 leaves dif_adv enabled for the first click; the second click then tests the
    // way back.
    player->SetDifficulty(1);
    PaneObject* pane = OpenOptions();
    Control<PanelControlButton>(pane, "dif_adv")->Click();
    EXPECT_EQ(player->GetDifficulty(), 2);
    EXPECT_FALSE(Enabled(pane, "dif_adv"));
    EXPECT_TRUE(Enabled(pane, "dif_nrml"));
    Control<PanelControlButton>(pane, "dif_nrml")->Click();
    EXPECT_EQ(player->GetDifficulty(), 1);
    EXPECT_TRUE(Enabled(pane, "dif_adv"));
    EXPECT_FALSE(Enabled(pane, "dif_nrml"));
}

TEST_F(OptionsTest, ARunningSceneHidesTheCredits) {
    // The scene has to run before the options open, as the credits button is shown or hidden at
    // that moment.
    LevelOnPanel("scene", "ch1_Room");
    PaneObject* pane = OpenOptions();
    EXPECT_FALSE(Control(pane, "credits")->IsVisible(false));
}

TEST_F(OptionsTest, TheDisplayBoxesSetFullAndWideScreen) {
    // Start: windowed or full screen, wide or not; the boxes as the user left them.
    const struct {
        bool windowed, wide;
        bool fullChecked, wideChecked;
        bool windowedAfter, wideAfter;
    } cases[] = {
        // Windowed and staying so: the wide flag is ignored.
        {true, false, false, false, true, false},
        {true, true, false, true, true, true},
        // Windowed into full screen, wide when "widescreen" is unchecked.
        {true, false, true, false, false, true},
        {true, true, true, true, false, false},
        // Full screen: unchecking "widescreen" switches the wide mode on.
        {false, false, true, false, false, true},
        {false, true, true, true, false, false},
        {false, true, true, false, false, true},
        // Out of full screen.
        {false, true, false, true, true, false},
    };
    // The action reads both boxes whichever one was clicked, so the eight rows must give the same
    // result for either, 16 runs in all.
    for (const char* clicked : {"fullscreen", "widescreen"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(clicked) + (c.windowed ? " windowed" : " full") + (c.wide ? " wide" : "") +
                         (c.fullChecked ? " [full]" : " [ ]") + (c.wideChecked ? " [narrow]" : " [ ]"));
            Fresh();
            Gfx* gfx = Gfx::Instance();
            // Goes through full screen first, because the wide flag is ignored while a window
            // stays a window. Without this step the second row would follow the narrow window of
            // the first and never become wide.
            gfx->SetDisplayMode(true, c.wide);
            gfx->SetDisplayMode(!c.windowed, c.wide);
            // Confirms the starting mode, so that a failure further down points to the action and
            // not to the setup.
            ASSERT_EQ(gfx->IsWindowed(), c.windowed);
            ASSERT_EQ(gfx->IsWideScreen(), c.wide);
            PaneObject* pane = OpenOptions();
            // Set after opening, which would otherwise overwrite the boxes with the current mode.
            Box(pane, "fullscreen")->SetChecked(c.fullChecked);
            Box(pane, "widescreen")->SetChecked(c.wideChecked);
            // Called directly because Click() would first toggle the box that was just set. In the
            // third row, full checked and wide unchecked turn a window into a wide full screen.
            frontend::OptionsAction(Box(pane, clicked));
            EXPECT_EQ(gfx->IsWindowed(), c.windowedAfter);
            EXPECT_EQ(gfx->IsWideScreen(), c.wideAfter);
        }
}

// This smaller panel does not have both display boxes, and the action needs the pair to work out a
// mode. A request from the one box that is there must leave the display as it was.
TEST_F(OptionsTest, WithoutBothDisplayBoxesNothingChanges) {
    Gfx* gfx = Gfx::Instance();
    gfx->SetDisplayMode(true, false);
    // Read back from Gfx and not assumed, so the test holds whichever mode the call above ended
    // in.
    const bool windowed = gfx->IsWindowed();
    PaneObject* pane = OpenOptions("OptionsSmall");
    auto* full = Box(pane, "fullscreen");
    full->SetChecked(windowed);  // asks for the other mode
    frontend::OptionsAction(full);
    EXPECT_EQ(gfx->IsWindowed(), windowed);
}

TEST_F(OptionsTest, TheSwitchesCursorDevNoteAndCredits) {
    PaneObject* pane = OpenOptions();
    Gfx* gfx = Gfx::Instance();
    MusicManager* music = MusicManager::Instance();
    SoundManager* sound = SoundManager::Instance();

    // A click toggles a box, then its action reads it.
    Box(pane, "custom")->SetChecked(true);
    Box(pane, "custom")->Click();
    EXPECT_TRUE(gfx->IsSystemCursor());
    Box(pane, "custom")->Click();
    EXPECT_FALSE(gfx->IsSystemCursor());

    // The two audio boxes are not inverted: unchecking disables and checking enables.
    Box(pane, "mus_checkbox")->SetChecked(true);
    Box(pane, "mus_checkbox")->Click();
    EXPECT_FALSE(music->IsEnabled());
    Box(pane, "mus_checkbox")->Click();
    EXPECT_TRUE(music->IsEnabled());
    Box(pane, "snd_checkbox")->SetChecked(true);
    Box(pane, "snd_checkbox")->Click();
    EXPECT_FALSE(sound->IsEnabled());
    Box(pane, "snd_checkbox")->Click();
    EXPECT_TRUE(sound->IsEnabled());

    // Opening the options leaves this button hidden, yet a direct Click() still runs its action.
    Control<PanelControlButton>(pane, "devnote")->Click();
    EXPECT_NE(Open("DevNote"), nullptr);

    Control<PanelControlButton>(pane, "credits")->Click();
    EXPECT_EQ(Fading(), "StartMovie Main_Credits -1");
    // The way back from the credits is a command that waits for the movie's end and opens the main
    // menu.
    const GameCommand* menu = manager_->GetPendingAfterMovie();
    // Fatal, because the checks below read through the pointer.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name, "NewPanel");
    EXPECT_EQ(menu->argument, "MainMenu");
    // Fading() and AfterMovie() describe just name, argument and chapter, so the remaining fields
    // are checked one by one.
    EXPECT_EQ(menu->second, "");
    EXPECT_FLOAT_EQ(menu->duration, 0.3f);
    EXPECT_FLOAT_EQ(menu->delay, -1.0f);
    EXPECT_EQ(menu->kind, GameCommand::KIND_FADE);
    EXPECT_EQ(manager_->GetFadeCommand()->second, "skip");
}

}  // namespace
}  // namespace gametest
