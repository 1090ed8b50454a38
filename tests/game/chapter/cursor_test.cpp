// The cursor kinds (game.cursor.*): the five-frame debounce of a requested
// kind, the kinds' looks and system cursors, the kinds no table has, and the
// hover reactions of the HUD and menu controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Signal.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "scene/SpriteText.h"
#include "tests/game/chapter/ChapterFixture.h"
#include "ui/PanelControl.h"

namespace chaptertest {
namespace {

// Two results are compared throughout: GetRequestedCursor changes as soon as SetCursor or a hover
// asks for a kind, while GetShownCursor and the pointer's look follow only as frames run. A test
// about the choice of a kind therefore needs no frames, and one about the screen must call Frame
// or Run.
class cursor : public ChapterTest {
protected:
    // Looks the pointer model up afresh on each call, since applying a kind may change what hangs
    // below the cursor node. Null when there is no cursor node or it has no "_cursor_" child.
    static Model* Pointer() {
        TransformNode* node = Gfx::Instance()->GetCursorNode();
        return node ? node->FindChild<Model>("_cursor_") : nullptr;
    }
    // A node that is absent counts as not shown. An expected false says something only because the
    // same name is expected to be true elsewhere in the test, which proves that the node exists.
    static bool Shown(const char* name) {
        TransformNode* node = Gfx::Instance()->GetRootNode()->FindChild<TransformNode>(name);
        return node && node->IsOwnVisible();
    }
};

TEST_F(cursor, ARequestReachesTheScreenOnTheFifthFrame) {
    manager_->SetCursor(3);
    // The request is made once, before the loop, and is not repeated: it has to survive four
    // frames by itself. After frames 1 to 4 the old kind 0 still shows, and the single Frame()
    // after the loop is the fifth, which brings kind 3.
    for (int frame = 1; frame <= 4; ++frame) {
        Frame();
        EXPECT_EQ(manager_->GetShownCursor(), 0) << frame;
        EXPECT_FALSE(Looks(Pointer(), "Cursor_take")) << frame;
    }
    Frame();
    EXPECT_EQ(manager_->GetShownCursor(), 3);
    EXPECT_TRUE(Looks(Pointer(), "Cursor_take"));
    EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
}

TEST_F(cursor, AFlickerWithinFourFramesNeverReachesTheScreen) {
    manager_->SetCursor(3);
    Frame();
    Frame();
    // Two frames into the wait for kind 3 the request goes back to 0, the kind already shown.
    manager_->SetCursor(0);
    // Running on for a second gives a request that was only delayed, not dropped, the time to
    // surface.
    Run(1.0f);
    EXPECT_EQ(manager_->GetShownCursor(), 0);
    EXPECT_FALSE(Looks(Pointer(), "Cursor_take"));
}

TEST_F(cursor, KindsNoTableHasAreThePlainCursor) {
    // Five of the kinds turn into 0, while -1, 3, 12 and 13 are kept as given. So -1 is a request
    // of its own and not an unknown kind, unlike -2.
    const struct {
        int32_t kind;
        int32_t requested;
    } cases[] = {{14, 0}, {9, 0}, {15, 0}, {-2, 0}, {1000, 0}, {-1, -1}, {12, 12}, {3, 3}, {13, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Kind 7 comes first so that an unknown kind has something to replace. If SetCursor(14)
        // were merely ignored, 7 would still be requested; 0 shows that the unknown kind was
        // turned into the plain one.
        manager_->SetCursor(7);
        manager_->SetCursor(c.kind);
        EXPECT_EQ(manager_->GetRequestedCursor(), c.requested);
    }
}

TEST_F(cursor, EachKindShowsItsLook) {
    // Kinds 5 to 8 and 10 to 13 share the four arrow looks in the same order, so 5 and 10 are both
    // "ArrowDown" and 8 and 13 both "ArrowUp". Kinds 9, 14, 15 and -2 fall back to the look of
    // kind 0.
    const struct {
        int32_t kind;
        const char* look;
    } cases[] = {
        {0, "Cursor"},      {1, "Cursor_use"},        {2, "Cursor_zoom"},   {3, "Cursor_take"},
        {4, "Cursor_question"}, {5, "ArrowDown"},     {6, "ArrowLeftUp"},   {7, "ArrowRightUp"},
        {8, "ArrowUp"},     {10, "ArrowDown"},        {11, "ArrowLeftUp"},  {12, "ArrowRightUp"},
        {13, "ArrowUp"},    {14, "Cursor"},           {9, "Cursor"},        {15, "Cursor"},
        {-2, "Cursor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Kind -1 hides the pointer. Each case starts from there, so that the pointer being shown
        // afterwards is the work of the kind under test. ApplyCursor acts at once, without the
        // five-frame wait of SetCursor.
        manager_->ApplyCursor(-1);
        EXPECT_FALSE(Gfx::Instance()->IsCursorShown());
        manager_->ApplyCursor(c.kind);
        EXPECT_TRUE(Looks(Pointer(), c.look));
        EXPECT_TRUE(Gfx::Instance()->IsCursorShown());
    }
}

// With the system-cursor option the kind's own cursor image shows; kinds 2
// and 4 share the magnifier.
TEST_F(cursor, WithTheSystemOptionTheKindsCursorImageShows) {
    manager_->LoadCursors();
    // The cursor images ship with the game: their absence is a fault, not a reason to skip.
    ASSERT_NE(manager_->GetCursorHandle(0), nullptr) << "the cursor images are missing";
    // Entries are not kinds: entries 9 to 14 are empty, yet kinds 10 and 12 in the table below
    // still set a cursor image.
    for (int32_t entry = 0; entry < 9; ++entry) EXPECT_NE(manager_->GetCursorHandle(entry), nullptr) << entry;
    for (int32_t entry = 9; entry < 15; ++entry) EXPECT_EQ(manager_->GetCursorHandle(entry), nullptr) << entry;
    Gfx::Instance()->SetSystemCursor(true);
    const struct {
        int32_t kind;
        int id;
    } cases[] = {{12, 108}, {0, 102}, {2, 104}, {4, 104}, {8, 101}, {10, 106}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without the clearing, kind 4 would pass on the call left by kind 2, as both expect
        // cursor 104.
        platform::win::Headless()->ClearCalls();
        manager_->ApplyCursor(c.kind);
        const std::vector<std::string> calls = platform::win::Headless()->CallTexts("SetCursor");
        // Stops here on an empty list, because back() needs at least one element.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "SetCursor(cursor " + std::to_string(c.id) + ")");
    }
}

TEST_F(cursor, HoverReactionsOfTheNamedControls) {
    // The test emits the hover signals itself, so the manager's handlers must be connected before
    // the first one.
    manager_->ConnectHoverSignals();
    PaneObject* hud = Panels()->AddPanel("HoverHud", nullptr);
    PaneObject* choice = Panels()->AddPanel("DifficultyChoice", nullptr);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(choice, nullptr);
    // The signal carries a bare pointer, so the control is looked up as a PanelControl before it
    // is turned into const void*.
    auto enter = [](PaneObject* pane, const char* name) {
        auto* control = pane->FindChild<PanelControl>(name);
        GetSignal(SIGNAL_BUTTON_HOVER_ENTER)->Emit(static_cast<const void*>(control));
    };
    auto leave = [](PaneObject* pane, const char* name) {
        auto* control = pane->FindChild<PanelControl>(name);
        GetSignal(SIGNAL_BUTTON_HOVER_LEAVE)->Emit(static_cast<const void*>(control));
    };

    // No frame runs between hover and check: the requested kind is read, which is 10 on entering
    // and 0 again on leaving.
    enter(hud, "mg_back");
    EXPECT_EQ(manager_->GetRequestedCursor(), 10);
    leave(hud, "mg_back");
    EXPECT_EQ(manager_->GetRequestedCursor(), 0);

    enter(choice, "Nightmare");
    EXPECT_FALSE(Shown("dif_normal"));
    EXPECT_TRUE(Shown("dif_advance"));
    // Goes straight from one difficulty to the other without a leave between them, so entering has
    // to hide the other picture as well as show its own. Leaving hides both.
    enter(choice, "Piece of Cake");
    EXPECT_TRUE(Shown("dif_normal"));
    EXPECT_FALSE(Shown("dif_advance"));
    leave(choice, "Piece of Cake");
    EXPECT_FALSE(Shown("dif_normal"));
    EXPECT_FALSE(Shown("dif_advance"));

    TransformNode* caption = Gfx::Instance()->GetCursorNode()->FindChild<TransformNode>("_caption_");
    EXPECT_EQ(caption, nullptr);
    enter(hud, "bg_note_close");
    caption = Gfx::Instance()->GetCursorNode()->FindChild<TransformNode>("_caption_");
    ASSERT_NE(caption, nullptr);
    // The caption exists only while the control is hovered. It is searched for again after
    // leaving, because the pointer found before may no longer be good.
    leave(hud, "bg_note_close");
    EXPECT_EQ(Gfx::Instance()->GetCursorNode()->FindChild<TransformNode>("_caption_"), nullptr);
    EXPECT_EQ(LogText(), "");
}

TEST_F(cursor, TheHintTextNamesTheButtonConcerned) {
    manager_->ConnectHoverSignals();
    PaneObject* hud = Panels()->AddPanel("HoverHud", nullptr);
    ASSERT_NE(hud, nullptr);
    auto* text = hud->FindChild<Model>("Hint_text");
    // The middle and last rows hover the same button. Only the open "SkipHud" panel changes the
    // text from "Hint" to "Skip", so the panel has to be there before the hover signal is sent.
    const struct {
        bool skipHud;
        const char* button;
        const char* shown;
    } cases[] = {
        {false, "GM_hint_button", "Hint"},
        {false, "MG_disabled_button", "Hint"},
        {true, "MG_disabled_button", "Skip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.skipHud ? " with a skip button" : ""));
        PaneObject* skip = c.skipHud ? Panels()->AddPanel("SkipHud", nullptr) : nullptr;
        auto* button = hud->FindChild<PanelControl>(c.button);
        GetSignal(SIGNAL_BUTTON_HOVER_ENTER)->Emit(static_cast<const void*>(button));
        std::string shown;
        // Zero codes are left out and the rest narrowed to char, which is enough for the plain
        // ASCII words expected here.
        for (char16_t ch : text->FindTextSprite()->GetCharCodes())
            if (ch) shown += static_cast<char>(ch);
        EXPECT_EQ(shown, c.shown);
        EXPECT_FLOAT_EQ(text->GetDuration(), 0.2f);
        GetSignal(SIGNAL_BUTTON_HOVER_LEAVE)->Emit(static_cast<const void*>(button));
        EXPECT_FLOAT_EQ(text->GetDuration(), 0.2f);
        if (skip) skip->Release();
    }
    // The skip button itself.
    PaneObject* skip = Panels()->AddPanel("SkipHud", nullptr);
    GetSignal(SIGNAL_BUTTON_HOVER_ENTER)->Emit(static_cast<const void*>(skip->FindChild<PanelControl>("MG_skip_button")));
    std::string shown;
    for (char16_t ch : text->FindTextSprite()->GetCharCodes())
        if (ch) shown += static_cast<char>(ch);
    EXPECT_EQ(shown, "Skip");
}

}  // namespace
}  // namespace chaptertest
