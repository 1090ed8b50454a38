// The profile screens: the player list (colours, rows, pages), picking and
// confirming a player, creating one, deleting one, and the delete
// confirmation's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "game/MainMenu.h"
#include "game/OptionsScreens.h"
#include "scene/SpriteText.h"
#include "tests/game/menu/MenuFixture.h"

namespace gametest {
namespace {

constexpr uint32_t kCurrentColour = 0xFFA0B0C0;  // "Name1"'s in the fixture
constexpr uint32_t kOtherColour = 0xFF102030;    // "Name0"'s

class ProfileScreenTest : public MenuTest {
protected:
    // Players "P1".."Pn"; the last one made is current.
    void Players(int n) {
        for (int i = 1; i <= n; ++i) Player(WStrFormat(u"P%i", i), "Room", i);
    }
    PaneObject* OpenList() {
        PaneObject* pane = Panels()->AddPanel("SelProfile", nullptr);
        EXPECT_NE(pane, nullptr);
        return pane;
    }
    PanelControlButton* Row(PaneObject* pane, int i) {
        return Control<PanelControlButton>(pane, StrFormat("Name%i", i));
    }
    // Each row as "<text>" (disabled: "-"), with "*" after the current colour.
    std::vector<std::string> Rows(PaneObject* pane) {
        std::vector<std::string> out;
        for (int i = 0; i < frontend::kProfileRows; ++i) {
            PanelControlButton* row = Row(pane, i);
            if (!row) continue;
            if (!row->IsEnabled()) {
                out.push_back("-");
                continue;
            }
            std::string text;
            for (char16_t u : TextOf(row)) text += static_cast<char>(u);
            // The colour the characters were laid out in, which is what is
            // drawn (a colour set after the text does not reach them).
            auto* sprite = const_cast<SpriteText*>(row->FindTextSprite());
            const uint32_t* chars = sprite ? sprite->GetCharColors() : nullptr;
            const uint32_t drawn = chars && sprite->GetCharCount() > 0 ? chars[0] : 0;
            if (sprite && sprite->GetColor() == kCurrentColour && drawn == kCurrentColour) text += "*";
            else if (!sprite || sprite->GetColor() != kOtherColour || drawn != kOtherColour) text += "?";
            out.push_back(text);
        }
        return out;
    }
    Profile* Store() { return Profile::Instance(); }
    std::u16string CurrentName() {
        const char16_t* name = Store()->GetCurrentName();
        return name ? name : u"(none)";
    }
};

TEST_F(ProfileScreenTest, TheListShowsTheCurrentPlayersPageInItsColours) {
    const struct {
        int players;
        int current;  // index picked before the list opens
        std::vector<std::string> rows;
        bool prev, next;
    } cases[] = {
        {3, 1, {"1 P1", "2 P2*", "3 P3", "-", "-", "-", "-", "-"}, false, false},
        {9, 8, {"9 P9*", "-", "-", "-", "-", "-", "-", "-"}, true, false},
        {9, 7, {"1 P1", "2 P2", "3 P3", "4 P4", "5 P5", "6 P6", "7 P7", "8 P8*"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, current " + std::to_string(c.current));
        Fresh();
        Players(c.players);
        Store()->Select(c.current);
        PaneObject* pane = OpenList();
        EXPECT_EQ(Rows(pane), c.rows);
        EXPECT_EQ(Control(pane, "Prev")->IsEnabled(), c.prev);
        EXPECT_EQ(Control(pane, "Next")->IsEnabled(), c.next);
    }
}

TEST_F(ProfileScreenTest, OpeningTheListSavesThePlayer) {
    Players(1);
    SetGlobalFlag("progress", 7);
    OpenList()->Release();
    // A second start reads what the list saved.
    Profile::Destroy();
    app_->SetUpProfiles();
    EXPECT_EQ(GetGlobalFlag("progress"), 7);
}

TEST_F(ProfileScreenTest, PagesPickAndOk) {
    Players(9);
    PaneObject* menu = Panels()->AddPanel("MainMenu", nullptr);
    PaneObject* pane = OpenList();
    EXPECT_EQ(Store()->GetPage(), 1);

    Control<PanelControlButton>(pane, "Prev")->Click();
    EXPECT_EQ(Store()->GetPage(), 0);
    EXPECT_EQ(Rows(pane)[0], "1 P1");
    Control<PanelControlButton>(pane, "Prev")->Click();  // disabled on the first page, but a click is a click
    EXPECT_EQ(Store()->GetPage(), 0);

    // A pick colours the row and makes its player current, nothing loaded yet.
    Row(pane, 2)->Click();
    EXPECT_EQ(Store()->GetCurrentIndex(), 2);
    EXPECT_EQ(Rows(pane)[2], "3 P3*");
    EXPECT_EQ(Rows(pane)[0], "1 P1");
    EXPECT_EQ(qhUnique::Current()->GetLocationChapter(), 9);
    EXPECT_EQ(TextOf(Control(Open("Main_profile"), "2_player_text2")), u"P9");

    // "Ok" loads the picked player and builds the menu again with its name.
    Control<PanelControlButton>(pane, "Ok")->Click();
    EXPECT_EQ(qhUnique::Current()->GetLocationChapter(), 3);
    EXPECT_EQ(TextOf(Control(Open("Main_profile"), "2_player_text2")), u"P3");
    ASSERT_EQ(Open("MainMenu"), menu);

    Control<PanelControlButton>(pane, "Next")->Click();
    EXPECT_EQ(Store()->GetPage(), 1);
    EXPECT_EQ(Rows(pane)[0], "9 P9");
    Control<PanelControlButton>(pane, "Next")->Click();
    EXPECT_EQ(Store()->GetPage(), 1);
}

TEST_F(ProfileScreenTest, DeletingKeepsAPlayerCurrentOrLeavesTheNameText) {
    Players(2);
    PaneObject* profile = Panels()->AddPanel("Main_profile", nullptr);
    PanelControl* name = Control(profile, "2_player_text2");
    name->SetTextW(u"P2");
    PaneObject* pane = OpenList();

    // The current player "P2" goes; "P1" becomes current (result 2).
    Control<PanelControlButton>(pane, "DelOk")->Click();
    EXPECT_EQ(Store()->GetCount(), 1);
    EXPECT_EQ(CurrentName(), u"P1");
    EXPECT_EQ(TextOf(name), u"P1");
    EXPECT_EQ(Rows(pane)[0], "1 P1*");
    EXPECT_EQ(qhUnique::Current()->GetLocationChapter(), 1);

    // The last one goes (result 7): the text stays.
    Control<PanelControlButton>(pane, "DelOk")->Click();
    EXPECT_EQ(Store()->GetCount(), 0);
    EXPECT_EQ(Store()->GetCurrentName(), nullptr);
    EXPECT_EQ(TextOf(name), u"P1");
    EXPECT_EQ(Rows(pane)[0], "-");
}

TEST_F(ProfileScreenTest, TheDeleteConfirmationNamesThePlayerThroughTheApplicationsHook) {
    app_->ConnectSignalHooks();
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "player" : "no player");
        Fresh();
        if (player) Players(2);
        PaneObject* confirm = Panels()->AddPanel("DelProfile", nullptr);
        ASSERT_NE(confirm, nullptr);
        // Without a player the text stays.
        EXPECT_EQ(TextOf(Control(confirm, "TextProf")), player ? u"P2" : u"");
        auto* text = Control<PanelControlButton>(confirm, "TextProf");
        ASSERT_NE(text->GetTextCopy(), nullptr);
        if (!player) {
            EXPECT_EQ(*text->GetTextCopy(), "kept");
        }

        // The new player's screen renames it: it is no longer found by its name.
        Panels()->AddPanel("NewProfile", nullptr);
        EXPECT_EQ(Open("DelProfile"), nullptr);
        EXPECT_EQ(std::string(confirm->GetName()), "DeletedProfile");
    }
}

TEST_F(ProfileScreenTest, CreatingAPlayerPlaysTheLastIntroMovieOrContinuesAnExistingOne) {
    const struct {
        const char* what;
        const char16_t* typed;
        bool complete;  // the existing player finished the story and the bonus chapter
        const char* fading;
        bool intro4;
        int32_t pauses;
    } cases[] = {
        {"new", u"Cleo", false, "none", true, 1},
        {"existing", u"P1", false, "StartAdventure Room 1", false, 1},
        // Nothing starts: the pause is taken again.
        {"existing, all finished", u"P1", true, "none", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Players(2);
        Store()->Select(0);
        if (c.complete) {
            SetGlobalFlag("GameComplete", 1);
            SetGlobalFlag("HarloweComplete", 1);
            Store()->Save();
        }
        Panels()->AddPanel("MainMenu", nullptr);
        PaneObject* pane = Panels()->AddPanel("NewProfile", nullptr);
        auto* box = Control<PanelControlEditBox>(pane, "TextProf");
        for (const char16_t* u = c.typed; *u; ++u) box->HandleKey(*u);
        ASSERT_EQ(box->GetText(), c.typed);
        Control<PanelControlButton>(pane, "CreateOk")->Click();
        EXPECT_EQ(CurrentName(), c.typed);
        EXPECT_EQ(Store()->GetCount(), c.intro4 ? 3 : 2);
        EXPECT_EQ(Fading(), c.fading);
        EXPECT_EQ(Open("Main_Intro4") != nullptr, c.intro4);
        EXPECT_EQ(GetGlobalPauseCount(), c.pauses);
    }
}

TEST_F(ProfileScreenTest, NewStartsTheIntro) {
    Players(1);
    PaneObject* pane = OpenList();
    Control<PanelControlButton>(pane, "New")->Click();
    EXPECT_EQ(Fading(), "StartMovie Main_Intro1 1");
}

}  // namespace
}  // namespace gametest
