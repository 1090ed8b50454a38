// The diary (game.diary.*): the chapter map, the clue page table,
// activating and settling clues, chapter changes, and the chapters and
// indices outside the tables; the panel on the fixtures' book
// (tests/fixtures/game/diary_*.xml): opening, the clue pages, turning,
// the story side, closing, done clues, the buttons' names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "game/qhDiary.h"
#include "gfx/ModelDescriptor.h"
#include "scene/Model.h"
#include "scene/SpriteAnim.h"
#include "scene/SpriteText.h"
#include "tests/game/GameFixture.h"
#include "ui/PanelControl.h"

namespace gametest {

class diary : public GameTest {
protected:
    void LoadData() override {
        GameTest::LoadData();
        ASSERT_TRUE(LoadModelsFile("diary_models.xml"));
        ASSERT_TRUE(LoadPanels("diary_panels.xml"));
        lineFont_ = gfx_->AddFont("diary_line", "box.xml");
        ASSERT_GT(lineFont_, 0);
    }
    void TearDown() override {
        qhDiary::Instance()->Reset();
        GameTest::TearDown();
    }
    void Chapter(int32_t chapter) {
        std::unique_ptr<GameCommand> none;
        manager_->ChangeChapter(chapter, none);
    }
    static qhDiaryNS& State() { return qhDiary::Instance()->GetState(); }

    // One frame as the game draws it: the update, the picture, then the
    // frame animations of what was drawn (the update's tick measured the
    // frame time again: dt once more).
    void Step(float dt) {
        Frame(dt);
        Timer::Instance()->SetDelta(dt);
        gfx_->Render();
        gfx_->UpdateAnimatedSprites();
    }
    void Advance(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) Step(0.05f);
    }

    // The HUD's button of that name pressed (renamed first when asked).
    void PressHud(const char* name = "diary_start") {
        PaneObject* hud = Panels()->AddPanel("DiaryHud", nullptr);
        ASSERT_NE(hud, nullptr);
        PanelControl* button = hud->FindByPath<PanelControl>("diary_start");
        ASSERT_NE(button, nullptr);
        button->SetName(name);
        DiaryControlHandler(button);
        button->SetName("diary_start");
    }
    static PaneObject* DiaryPanel() { return State().panel.Get(); }
    // A node of the diary panel by its path ("clues_open/ch1/pg0/cl_0").
    static TransformNode* Node(const char* path) {
        PaneObject* pane = DiaryPanel();
        return pane ? pane->FindByPath<TransformNode>(path) : nullptr;
    }
    static bool Shown(const char* path) {
        TransformNode* node = Node(path);
        return node && node->IsOwnVisible();
    }
    static void Press(const char* path) {
        auto* control = dynamic_cast<PanelControl*>(Node(path));
        ASSERT_NE(control, nullptr) << path;
        DiaryControlHandler(control);
    }
    static std::string BookModel() {
        PanelControl* book = State().book.Get();
        MODEL_DESCRIPTOR* record = book ? book->Model::GetDescriptor() : nullptr;
        return record && record->name ? record->name : "";
    }
    static uint32_t Alpha(TransformNode* node) { return node ? node->GetColor() >> 24 : 0u; }
    // Frames of 0.05 s until the contents show (the book standing open), at
    // most two seconds; the time it took.
    float UntilShown() {
        float t = 0.0f;
        while (t < 2.0f && BookModel() != "diary_stand") {
            Step(0.05f);
            t += 0.05f;
        }
        return t;
    }
    // Opened and settled: contents shown, input back.
    void OpenSettled() {
        PressHud();
        UntilShown();
        Advance(0.4f);
        ASSERT_TRUE(DiaryPanel() && DiaryPanel()->IsEnabled());
    }
    // A turn ran to its end: input off at once, the page model after 0.3 s.
    void TurnSettles(bool backwards) {
        ASSERT_NE(DiaryPanel(), nullptr);
        EXPECT_FALSE(DiaryPanel()->IsEnabled());
        Advance(0.35f);
        EXPECT_EQ(BookModel(), "diary_page");
        PanelControl* book = State().book.Get();
        ASSERT_FALSE(book->GetSpriteAnims().empty());
        EXPECT_EQ(book->GetSpriteAnims()[0]->IsReverse(), backwards);
        UntilShown();
        EXPECT_EQ(BookModel(), "diary_stand");
        Advance(0.4f);
        EXPECT_TRUE(DiaryPanel()->IsEnabled());
    }

    int32_t lineFont_ = -1;
};

TEST_F(diary, GameChaptersMapToDiaryChapters) {
    const int32_t expected[] = {0, 1, 3, 4, 5, 2, 6, 7, 8};
    for (int32_t c = 0; c < 9; ++c) EXPECT_EQ(qhDiary::DiaryChapterOf(c), expected[c]) << c;
    EXPECT_EQ(qhDiary::DiaryChapterOf(-1), -1);
    EXPECT_EQ(qhDiary::DiaryChapterOf(9), -1);
    struct Case {
        int32_t chapter, clue, page;
    };
    for (const Case& c : {Case{0, 4, 0}, Case{1, 4, 1}, Case{1, 6, 0}, Case{4, 8, 2}, Case{8, 16, 3}, Case{8, 17, 0},
                          Case{6, 10, 2}, Case{9, 0, -1}, Case{1, 20, -1}}) {
        SCOPED_TRACE(std::to_string(c.chapter) + " " + std::to_string(c.clue));
        EXPECT_EQ(qhDiary::CluePageOf(c.chapter, c.clue), c.page);
    }
}

// The clue states and the debugger traces, in the game manager's chapter.
TEST_F(diary, CluesAreLearnedAndSettled) {
    qhDiary* d = qhDiary::Instance();
    Chapter(5);
    Trace();
    d->ActivateClue(4);
    EXPECT_EQ(State().chapter, 2);
    EXPECT_EQ(State().clues[4], 1);
    EXPECT_EQ(State().cluePage, 0);
    d->DeactivateClue(7, false);
    EXPECT_EQ(State().clues[7], 2) << "done before it was seen";
    d->ActivateClue(7);
    EXPECT_EQ(State().clues[7], 3);
    EXPECT_EQ(State().cluePage, 1);
    d->DeactivateClue(4, false);
    EXPECT_EQ(State().clues[4], 3);
    d->DeactivateClue(9, true);
    EXPECT_EQ(State().clues[9], 3);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"dbg Activate:2 4", "dbg Dectivate:2 7", "dbg Activate:2 7",
                                                  "dbg Dectivate:2 4", "dbg Activate:2 9", "dbg Dectivate:2 9"}));

    // Another diary chapter starts clean; the same one keeps its clues.
    d->SetChapter(5);
    EXPECT_EQ(State().clues[4], 3);
    d->SetChapter(2);
    EXPECT_EQ(State().chapter, 3);
    for (int32_t clue : State().clues) EXPECT_EQ(clue, 0);
}

// A settled clue writes the entry of the same number of its chapter's story
// (the list grows to hold it); an entry written stays as it is; learning a
// clue writes nothing, and the chapters without a story of their own write none.
TEST_F(diary, SettledCluesWriteTheirChaptersStory) {
    qhDiary* d = qhDiary::Instance();
    Chapter(1);
    d->DeactivateClue(2, false);
    EXPECT_EQ(State().story[1], (std::vector<int32_t>{0, 0, 1}));
    d->ActivateClue(0);
    EXPECT_EQ(State().story[1], (std::vector<int32_t>{0, 0, 1})) << "learned, not settled";
    d->DeactivateClue(0, true);
    EXPECT_EQ(State().story[1], (std::vector<int32_t>{1, 0, 1}));
    State().story[1][0] = 3;
    d->DeactivateClue(0, false);
    EXPECT_EQ(State().story[1][0], 3);
    Chapter(6);
    d->DeactivateClue(19, false);
    EXPECT_EQ(State().story[6].size(), 20u);
    EXPECT_EQ(State().story[6][19], 1);
    for (int32_t chapter : {0, 7, 8}) {
        Chapter(chapter);
        d->DeactivateClue(1, false);
    }
    for (size_t story = 0; story < State().story.size(); ++story)
        if (story != 1 && story != 6) { EXPECT_TRUE(State().story[story].empty()) << story; }
    for (int32_t chapter : {1, 2, 5, 6}) EXPECT_EQ(qhDiary::StoryChapterOf(chapter), chapter);
    for (int32_t chapter : {-1, 0, 7, 8, 9}) EXPECT_EQ(qhDiary::StoryChapterOf(chapter), -1);
}

// A chapter outside 0..8 (the game manager's -1 before the first change) and
// a clue outside 0..19 change nothing; each logs one line.
TEST_F(diary, ChaptersAndCluesOutsideTheTablesChangeNothing) {
    qhDiary* d = qhDiary::Instance();
    State().chapter = 1;
    State().clues[3] = 1;
    ASSERT_EQ(manager_->GetChapter(), -1);
    d->ActivateClue(3);
    d->DeactivateClue(3, true);
    d->SetChapter(9);
    d->SetChapter(-1);
    Chapter(1);
    d->ActivateClue(20);
    d->DeactivateClue(-1, false);
    EXPECT_EQ(State().chapter, 1);
    EXPECT_EQ(State().clues[3], 1);
    Trace();
    d->ActivateClue(3);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"dbg Activate:1 3"}));
    const std::string log = LogText();
    EXPECT_NE(log.find("diary: no chapter -1"), std::string::npos);
    EXPECT_NE(log.find("diary: no chapter 9"), std::string::npos);
    EXPECT_NE(log.find("diary: no clue 20"), std::string::npos);
    EXPECT_NE(log.find("diary: no clue -1"), std::string::npos);
}

}  // namespace gametest

namespace gametest {

namespace {
std::vector<std::string> g_left;
int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}
void RecordLeave(PanelControl* control) { g_left.push_back(control ? control->GetName() : ""); }
}  // namespace

// An entry the story has not reached yet is unseen, its node kept quiet: no
// line in the log (the story of a new chapter has no entries at all).
TEST_F(diary, StoryEntriesNotWrittenYetStayHiddenAndLogNothing) {
    Chapter(1);
    for (const std::vector<int32_t>& entries : {std::vector<int32_t>{}, std::vector<int32_t>{1}}) {
        SCOPED_TRACE(entries.size());
        qhDiary::Instance()->Reset();
        Advance(0.1f);
        State().view = 1;
        State().story[1] = entries;
        ClearLog();
        OpenSettled();
        EXPECT_EQ(Shown("story_open/1"), !entries.empty());
        EXPECT_EQ(Shown("story_open/1/pg0/st_0"), !entries.empty());
        for (const char* entry : {"story_open/1/pg0/st_1", "story_open/1/pg1/st_2"}) {
            EXPECT_FALSE(Shown(entry)) << entry;
            EXPECT_EQ(Node(entry)->GetValue(), 0) << entry;
        }
        // (The fixture's tab "diary_9" lies outside the story's chapters: its line stays.)
        EXPECT_EQ(LogText().find("diary: st_"), std::string::npos) << LogText();
    }
}

// The HUD's "diary_start": the panel opens without input, the HUD's book
// fades out in 0.15 s, the backdrop in over 0.5 s; the book's opening ends
// in the clue page, and input comes back 0.3 s after.
TEST_F(diary, OpeningShowsTheCluePageAndInputFollows) {
    Chapter(1);
    qhDiary::Instance()->ActivateClue(0);
    PressHud();
    PaneObject* pane = DiaryPanel();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Open("Diary"), pane);
    EXPECT_FALSE(pane->IsEnabled());
    EXPECT_EQ(BookModel(), "diary_open");
    for (const char* path : {"diary_clues_close", "diary_story_close", "clues_open", "story_open", "diary_next",
                             "diary_prev", "bg_note_close"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Shown(path));
    }
    auto* dark = pane->GetChild<Model>("BlackScreen2");
    ASSERT_NE(dark, nullptr);
    TransformNode* hudBook = Open("DiaryHud")->FindByPath<TransformNode>("book");
    ASSERT_TRUE(State().hudBook.Is(hudBook));

    Advance(0.25f);
    EXPECT_EQ(Alpha(hudBook), 0u) << "the HUD's book is out after 0.15 s";
    EXPECT_GT(Alpha(dark), 0x60u);
    EXPECT_LT(Alpha(dark), 0xA0u) << "halfway through its 0.5 s";
    const float shown = 0.25f + UntilShown();
    EXPECT_GE(shown, 0.3f) << "the book's three frames";
    EXPECT_LE(shown, 0.45f);
    EXPECT_EQ(BookModel(), "diary_stand");
    EXPECT_FALSE(pane->IsEnabled());
    Advance(0.25f);
    EXPECT_FALSE(pane->IsEnabled()) << "0.25 s after the contents";
    EXPECT_EQ(Alpha(dark), 255u);
    Advance(0.1f);
    EXPECT_TRUE(pane->IsEnabled());

    // Chapter 1's page 0 with clue 0 and its photo; no other page counts
    // (page 1's photo and its clue outside the 20 are no clues).
    EXPECT_TRUE(Shown("clues_open"));
    EXPECT_TRUE(Shown("diary_story_close"));
    EXPECT_FALSE(Shown("diary_clues_close"));
    EXPECT_FALSE(Shown("story_open"));
    EXPECT_TRUE(Shown("clues_open/ch1"));
    EXPECT_FALSE(Shown("clues_open/ch0"));
    EXPECT_TRUE(Shown("clues_open/ch1/pg0"));
    EXPECT_FALSE(Shown("clues_open/ch1/pg1"));
    EXPECT_TRUE(Shown("clues_open/ch1/pg0/cl_0"));
    EXPECT_EQ(Node("clues_open/ch1/pg0/cl_0")->GetValue(), 1);
    EXPECT_FALSE(Shown("clues_open/ch1/pg0/cl_1"));
    EXPECT_TRUE(Shown("clues_open/ch1/pg0/photo"));
    EXPECT_FALSE(Shown("clues_open/ch1/pg1/cl_25"));
    EXPECT_EQ(Node("clues_open/ch1/pg1/cl_25")->GetValue(), 0);
    EXPECT_FALSE(Shown("clues_open/ch1/pg1/photo"));
    EXPECT_EQ(State().cluePageCount, 1);
    EXPECT_FALSE(Shown("diary_next"));
    EXPECT_FALSE(Shown("diary_prev"));
    EXPECT_EQ(Count(LogText(), "diary: cl_25 outside its table"), 1);
}

// Clues 0 and 4 make two pages; the last activated clue's page shows first.
// "next" on the last page and "prev" on the first do nothing; a turn plays
// the page forwards or backwards and shows the new page.
TEST_F(diary, PagesTurnBothWays) {
    Chapter(1);
    Trace();
    qhDiary::Instance()->ActivateClue(0);
    qhDiary::Instance()->ActivateClue(4);
    qhDiary::Instance()->DeactivateClue(4, false);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"dbg Activate:1 0", "dbg Activate:1 4", "dbg Dectivate:1 4"}));
    EXPECT_EQ(State().cluePage, 1);
    OpenSettled();
    EXPECT_EQ(State().cluePageCount, 2);
    EXPECT_TRUE(Shown("clues_open/ch1/pg1"));
    EXPECT_FALSE(Shown("clues_open/ch1/pg0"));
    EXPECT_TRUE(Shown("diary_prev"));
    EXPECT_FALSE(Shown("diary_next"));

    Press("diary_next");
    EXPECT_TRUE(DiaryPanel()->IsEnabled()) << "no page after the last";
    EXPECT_EQ(State().cluePage, 1);

    Press("diary_prev");
    EXPECT_EQ(State().cluePage, 0);
    TurnSettles(true);
    EXPECT_TRUE(Shown("clues_open/ch1/pg0"));
    EXPECT_FALSE(Shown("clues_open/ch1/pg1"));
    EXPECT_FALSE(Shown("diary_prev"));
    EXPECT_TRUE(Shown("diary_next"));
    EXPECT_EQ(Alpha(Node("diary_next")), 255u);

    Press("diary_prev");
    EXPECT_TRUE(DiaryPanel()->IsEnabled()) << "no page before the first";

    Press("diary_next");
    EXPECT_EQ(State().cluePage, 1);
    TurnSettles(false);
    EXPECT_TRUE(Shown("clues_open/ch1/pg1"));
    EXPECT_TRUE(Shown("clues_open/ch1/pg1/cl_4"));
    EXPECT_TRUE(Shown("clues_open/ch1/pg1/photo"));
}

// The story side: tabs of the other chapters with entries, the current
// chapter's container with its shown entries and pages; a tab changes the
// chapter with a backward turn; a tab outside the 7 chapters is ignored.
TEST_F(diary, TheStorySideShowsItsChapterAndTabs) {
    Chapter(1);
    State().story[1] = {1, 0, 3};
    State().story[2] = {1};
    OpenSettled();
    Press("diary_clues_close");
    EXPECT_TRUE(DiaryPanel()->IsEnabled()) << "the clues are on show already";
    Press("diary_story_close");
    EXPECT_EQ(State().view, 1);
    TurnSettles(false);
    EXPECT_TRUE(Shown("story_open"));
    EXPECT_FALSE(Shown("clues_open"));
    EXPECT_TRUE(Shown("diary_clues_close"));
    EXPECT_FALSE(Shown("diary_story_close"));
    EXPECT_FALSE(Shown("story_open/diary_1")) << "the current chapter";
    EXPECT_TRUE(Shown("story_open/diary_2"));
    EXPECT_FALSE(Shown("story_open/diary_9"));
    EXPECT_TRUE(Shown("story_open/1"));
    EXPECT_FALSE(Shown("story_open/2"));
    EXPECT_TRUE(Shown("story_open/1/pg0/st_0"));
    EXPECT_FALSE(Shown("story_open/1/pg0/st_1"));
    EXPECT_TRUE(Shown("story_open/1/pg1/st_2"));
    EXPECT_EQ(State().storyPageCount, 2);
    EXPECT_TRUE(Shown("story_open/1/pg0"));
    EXPECT_FALSE(Shown("story_open/1/pg1"));
    EXPECT_TRUE(Shown("diary_next"));
    Press("diary_story_close");
    EXPECT_TRUE(DiaryPanel()->IsEnabled()) << "the story is on show already";

    Press("diary_next");
    TurnSettles(false);
    EXPECT_EQ(State().storyPage, 1);
    EXPECT_TRUE(Shown("story_open/1/pg1"));

    ClearLog();
    Press("story_open/diary_9");
    EXPECT_EQ(State().storyChapter, 1);
    EXPECT_TRUE(DiaryPanel()->IsEnabled());
    EXPECT_EQ(Count(LogText(), "diary: diary_9 outside its table"), 1);

    Press("story_open/diary_2");
    EXPECT_EQ(State().storyChapter, 2);
    TurnSettles(true);
    EXPECT_TRUE(Shown("story_open/2"));
    EXPECT_FALSE(Shown("story_open/1"));
    EXPECT_TRUE(Shown("story_open/diary_1"));
    EXPECT_FALSE(Shown("story_open/diary_2"));

    Press("diary_clues_close");
    EXPECT_EQ(State().view, 0);
    TurnSettles(true);
    EXPECT_TRUE(Shown("clues_open"));
    EXPECT_FALSE(Shown("story_open"));
}

// The story side opens on written entries: a story chapter with none (the
// one a new diary starts on, or one left behind) gives way to the current
// chapter's story, else to the first chapter that has one, on its first
// page; a chapter with entries stays as it was.
TEST_F(diary, TheStorySideOpensOnWrittenEntries) {
    struct Case {
        const char* name;
        int32_t gameChapter;
        std::vector<int32_t> story1, story2;
        int32_t storyChapter, storyPage;
        int32_t shownChapter, shownPage;
    };
    const Case cases[] = {
        {"the current chapter's", 2, {}, {1}, 1, 0, 2, 0},
        {"the first written, the current one empty", 5, {}, {1}, 1, 0, 2, 0},
        {"the current one before the first", 2, {1, 0, 1}, {1}, 0, 0, 2, 0},
        {"a page the chapter does not have", 1, {1}, {1}, 2, 1, 2, 0},
        {"written: kept", 2, {1, 0, 1}, {1}, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qhDiary::Instance()->Reset();
        Chapter(c.gameChapter);
        State().story[1] = c.story1;
        State().story[2] = c.story2;
        State().storyChapter = c.storyChapter;
        State().storyPage = c.storyPage;
        State().view = 1;
        OpenSettled();
        EXPECT_EQ(State().storyChapter, c.shownChapter);
        EXPECT_EQ(State().storyPage, c.shownPage);
        const std::string chapter = "story_open/" + std::to_string(c.shownChapter);
        const std::string page = chapter + "/pg" + std::to_string(c.shownPage);
        EXPECT_TRUE(Shown(chapter.c_str()));
        EXPECT_TRUE(Shown(page.c_str()));
        EXPECT_TRUE(Shown((page + (c.shownPage == 0 ? "/st_0" : "/st_2")).c_str()));
        EXPECT_FALSE(Shown(("story_open/diary_" + std::to_string(c.shownChapter)).c_str()));
        Press("bg_note_close");
        Advance(2.0f);
        ASSERT_EQ(DiaryPanel(), nullptr);
    }
}

// The close button: its hover ends (signal 4), the contents and the
// backdrop fade, the book closes backwards, fading out 0.15 s before its end
// while the HUD's book comes back; then the panel goes.
TEST_F(diary, ClosingRunsTheBookBackwardsAndReleasesThePanel) {
    Chapter(1);
    OpenSettled();
    TransformNode* hudBook = Open("DiaryHud")->FindByPath<TransformNode>("book");
    EXPECT_EQ(Alpha(hudBook), 0u);
    ref<PanelControl> closeButton(dynamic_cast<PanelControl*>(Node("bg_note_close")));
    Signal leave;
    g_left.clear();
    leave.Connect(GetSignal(SIGNAL_BUTTON_HOVER_LEAVE), &RecordLeave);
    Press("bg_note_close");
    leave.Disconnect();
    EXPECT_EQ(g_left, (std::vector<std::string>{"bg_note_close"}));
    EXPECT_FALSE(DiaryPanel()->IsEnabled());
    ref<Model> dark(DiaryPanel()->GetChild<Model>("BlackScreen2"));
    Advance(0.35f);
    EXPECT_EQ(BookModel(), "diary_open");
    EXPECT_TRUE(State().book->GetSpriteAnims()[0]->IsReverse());
    EXPECT_EQ(Alpha(hudBook), 0u) << "not before 0.15 s before the book's end";
    EXPECT_LT(Alpha(dark.Get()), 0x60u);
    Advance(0.2f);
    EXPECT_NE(DiaryPanel(), nullptr);
    EXPECT_GT(Alpha(hudBook), 0u);
    Advance(0.3f);
    EXPECT_EQ(DiaryPanel(), nullptr);
    EXPECT_EQ(Open("Diary"), nullptr);
    EXPECT_FALSE(closeButton.IsValid());
    EXPECT_EQ(Alpha(hudBook), 255u);

    // Opened again, all anew.
    OpenSettled();
    EXPECT_TRUE(Shown("clues_open"));
}

// A clue activated and done is written in "diary_line", and so are its
// child controls whose names begin with "c"; the text is set again.
TEST_F(diary, DoneCluesAreWrittenInTheLineFont) {
    Chapter(1);
    qhDiary::Instance()->ActivateClue(0);
    qhDiary::Instance()->DeactivateClue(2, true);
    PressHud();
    auto font = [](const char* path) {
        auto* model = dynamic_cast<Model*>(Node(path));
        SpriteText* text = model ? model->FindTextSprite() : nullptr;
        return text ? text->GetFontIndex() : -2;
    };
    EXPECT_EQ(font("clues_open/ch1/pg0/cl_2"), lineFont_);
    EXPECT_EQ(font("clues_open/ch1/pg0/cl_2/cap"), lineFont_);
    EXPECT_NE(font("clues_open/ch1/pg0/cl_2/note"), lineFont_);
    EXPECT_NE(font("clues_open/ch1/pg0/cl_0"), lineFont_);
    SpriteText* text = dynamic_cast<Model*>(Node("clues_open/ch1/pg0/cl_2"))->FindTextSprite();
    std::string shown;
    for (char16_t c : text->GetCharCodes()) shown += static_cast<char>(c);
    EXPECT_EQ(shown, "three");
    UntilShown();
    EXPECT_TRUE(Shown("clues_open/ch1/pg0/cl_2"));
    EXPECT_TRUE(Shown("clues_open/ch1/pg0/cl_0"));
}

// Names too short for their reading match nothing; each logs one line.
TEST_F(diary, NamesTooShortMatchNothing) {
    Chapter(1);
    OpenSettled();
    ClearLog();
    for (const char* name : {"close", "cl_25"}) {
        SCOPED_TRACE(name);
        PressHud(name);
        EXPECT_EQ(Count(LogText(), std::string("diary: no action for ") + name), 1);
        EXPECT_TRUE(DiaryPanel()->IsEnabled());
        EXPECT_TRUE(Shown("bg_note_close"));
    }
}

// A stored chapter outside 0..8 (or -1) shows no chapter node and no page;
// it logs, and the diary opens and closes as ever.
TEST_F(diary, ChaptersOutsideTheTableShowNoPage) {
    for (int32_t chapter : {-1, 9}) {
        SCOPED_TRACE(chapter);
        State().chapter = chapter;
        ClearLog();
        OpenSettled();
        EXPECT_EQ(State().cluePageCount, 0);
        EXPECT_FALSE(Shown("clues_open/ch0"));
        EXPECT_FALSE(Shown("clues_open/ch1"));
        EXPECT_FALSE(Shown("diary_next"));
        EXPECT_NE(LogText().find(StrFormat("diary: no chapter %i", chapter)), std::string::npos);
        Press("bg_note_close");
        Advance(1.0f);
        EXPECT_EQ(DiaryPanel(), nullptr);
    }
}

// A new game while the diary opens or closes: the panel goes first, its
// pending steps with it; the HUD's book comes back.
TEST_F(diary, ResetWithTheDiaryOpenReleasesThePanel) {
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing);
        Chapter(1);
        if (closing) {
            OpenSettled();
            Press("bg_note_close");
            Advance(0.4f);
        } else {
            PressHud();
            Advance(0.1f);
        }
        ASSERT_NE(DiaryPanel(), nullptr);
        qhDiary::Instance()->Reset();
        EXPECT_EQ(Open("Diary"), nullptr);
        EXPECT_EQ(DiaryPanel(), nullptr);
        Advance(1.5f);
        EXPECT_EQ(Alpha(Open("DiaryHud")->FindByPath<TransformNode>("book")), 255u);
        EXPECT_EQ(State().cluePageCount, 0);
    }
}

}  // namespace gametest
