// The diary's state: the 20 clue states of the current diary chapter, the
// story entries per story chapter, and which side and page are on show. It
// belongs to the player and is stored in the player's file. The diary panel
// is driven from this state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Ref.h"
#include "core/Singleton.h"
#include "game/DiaryBookTables.h"

class Model;
class PaneObject;
class PanelControl;
class Saver;
class TransformNode;

class qhDiaryNS {
public:
    static constexpr int kClueCount = diarybook::kClueCount;
    static constexpr int kStoryChapters = diarybook::kStoryChapters;

    virtual ~qhDiaryNS() = default;

    // ---- the panel ----
    // Opens the "Diary" panel over a dark backdrop: the book opens, then the
    // side on show is laid out; hudBook (the HUD's book) fades out meanwhile.
    void Open(TransformNode* hudBook);
    // Every step of the open panel runs as an animation completion on one of
    // its nodes, so the panel's release ends them all.
    void ReleasePanel();
    bool IsOpen() const { return panel.IsValid(); }
    // The buttons' action "diary", by the control's name.
    void OnControl(PanelControl* control);

    int32_t view = 0;            // 0 clues, 1 story
    int32_t chapter = 0;         // the diary chapter
    int32_t cluePageCount = 0;   // counted when the clue side is shown
    int32_t cluePage = 0;
    // 0 unseen, 1 active, 2 done before it was activated, 3 activated and done.
    std::array<int32_t, kClueCount> clues{};
    int32_t storyChapter = 1;
    std::array<std::vector<int32_t>, kStoryChapters> story;  // entries per story chapter, states like clues
    int32_t storyPageCount = 0;  // counted when the story side is shown
    int32_t storyPage = 0;

    ref<PaneObject> panel;
    ref<PanelControl> book;   // "page"
    ref<PanelControl> next;   // "diary_next"
    ref<PanelControl> prev;   // "diary_prev"
    ref<PanelControl> close;  // "bg_note_close"
    ref<PanelControl> clueTab;    // "diary_clues_close"
    ref<PanelControl> cluePages;  // "clues_open"
    ref<PanelControl> storyTab;   // "diary_story_close"
    ref<PanelControl> storyPages; // "story_open"
    ref<Model> backdrop;          // "BlackScreen2"
    ref<TransformNode> hudBook;
    bool hudBookOut = false;  // faded out by the diary, not yet back

    // ---- the panel's steps (qhDiaryPanel.cpp) ----
    // After each book animation: the side on show, then input after 0.3 s.
    void ShowContents();
    // The clue side: the chapter's clues, the pages that count, the page on show.
    void LayoutClues();
    // The story side: the tabs, the chapter's container and its page on show.
    void LayoutStory();
    // Shows page a of the chapter node's pages; nothing outside 0..count - 1.
    void SelectPage(int32_t a, int32_t count, int32_t& page, TransformNode* chapterNode);
    // Input off, the contents fade out; after 0.3 s the book turns a page.
    void Turn(bool forward);
    void Close();

private:
    void Bind(PaneObject* pane);
    void MarkDoneClues();
    // Tabs, page containers, next and previous hidden.
    void HideContents();
    // The book loads a model and plays its frame animation once; its end
    // shows the contents (or runs end).
    void PlayBook(const char* model, bool backwards);
    void PlayBook(const char* model, bool backwards, void (*end)(TransformNode*));
    // The longest frame animation of the book.
    float BookLength() const;
    // A plain wait of seconds on a node of its own under the panel: it ends with the panel.
    void Wait(float seconds, std::function<void()> then);
    // Input off; what is on show fades out.
    void FadeOutContents();
    void BringHudBookBack();
};

class qhDiary : public Singleton<qhDiary> {
public:
    qhDiary();
    virtual ~qhDiary();

    // A new game: the state goes back to its defaults.
    void Reset();
    // Ints only: view, chapter, clue page, 20 and the clue states, story
    // chapter, for story chapters 1 to 6 a count and the entries, story page.
    void Save(Saver& writer);
    // Reads what Save wrote; a clue count other than 20 sets the reader's
    // error flag, and so does a story count the rest cannot hold.
    void Load(Saver& reader);

    qhDiaryNS& GetState() { return *state_; }

    // The diary's own chapter of a game chapter 0..8 (0, 1, 3, 4, 5, 2, 6,
    // 7, 8); -1 for any other.
    static int32_t DiaryChapterOf(int32_t gameChapter);
    // The clue page of a clue of a diary chapter; -1 outside the table.
    static int32_t CluePageOf(int32_t diaryChapter, int32_t clue);
    // The story chapter a game chapter's done clues write to: chapters 1 to
    // 6 have one each (the tabs "diary_1".."diary_6"); -1 for any other.
    static int32_t StoryChapterOf(int32_t gameChapter);
    // A chapter change: another diary chapter starts a clean clue list.
    void SetChapter(int32_t gameChapter);
    // The clue of the game manager's chapter is learned: unseen becomes
    // active, done-before-seen becomes done; its page is the one on show.
    void ActivateClue(int32_t index);
    // The clue is settled (learned first with activateFirst): active becomes
    // done, unseen becomes done-before-seen. What settled it joins the story:
    // the entry of the same number of the chapter's story becomes active.
    void DeactivateClue(int32_t index, bool activateFirst);

private:
    std::unique_ptr<qhDiaryNS> state_;
};

// The action "diary" of the HUD's and the diary panel's buttons.
void DiaryControlHandler(PanelControl* control);
