/*
 * Keeps the player's diary progress in one state object, which the panel code reads and changes
 * through GetState. The clue calls take the chapter from the game manager, translate it through
 * the book tables and move one clue along its states; settling a clue also opens the entry of the
 * same number in that chapter's story. Save and Load walk the same integers in the same order, so
 * a change to one needs the matching change in the other. Learning or settling a clue does not
 * redraw an open panel: its layout steps pick up the new values when they next run.
 */
#include "game/qhDiary.h"

#include "core/Log.h"
#include "game/DiaryBookTables.h"
#include "game/qhGameManager.h"
#include "platform/sys/Diag.h"
#include "player/Saver.h"

namespace {

// The diary chapter of the game manager's chapter, or -1 (logged).
int32_t CurrentDiaryChapter() {
    const int32_t chapter = qhGameManager::Instance()->GetChapter();
    const int32_t diary = qhDiary::DiaryChapterOf(chapter);
    if (diary < 0) LogPrintf("diary: no chapter %i", chapter);
    return diary;
}

bool ClueIndexOk(int32_t index) {
    if (index >= 0 && index < qhDiaryNS::kClueCount) return true;
    LogPrintf("diary: no clue %i", index);
    return false;
}

}  // namespace

int32_t qhDiary::DiaryChapterOf(int32_t gameChapter) { return diarybook::DiaryChapterOf(gameChapter); }

int32_t qhDiary::CluePageOf(int32_t diaryChapter, int32_t clue) { return diarybook::CluePageOf(diaryChapter, clue); }

int32_t qhDiary::StoryChapterOf(int32_t gameChapter) { return diarybook::StoryChapterOf(gameChapter); }

void qhDiary::SetChapter(int32_t gameChapter) {
    const int32_t diary = DiaryChapterOf(gameChapter);
    if (diary < 0) {
        LogPrintf("diary: no chapter %i", gameChapter);
        return;
    }
    qhDiaryNS& s = *state_;
    // Setting the same diary chapter again must keep the clues already learned, so only a real
    // change clears them.
    if (diary == s.chapter) return;
    s.chapter = diary;
    s.clues.fill(0);
}

void qhDiary::ActivateClue(int32_t index) {
    const int32_t diary = CurrentDiaryChapter();
    if (diary < 0 || !ClueIndexOk(index)) return;
    qhDiaryNS& s = *state_;
    // The chapter is remapped without a reset: SetChapter alone starts a clean list.
    s.chapter = diary;
    s.cluePage = CluePageOf(diary, index);
    int32_t& clue = s.clues[static_cast<size_t>(index)];
    // 0 becomes 1 and 2 becomes 3, while 1 and 3 stay, so learning a clue twice changes nothing.
    if (clue == 0) clue = 1;
    else if (clue == 2) clue = 3;
    platform::DebugOutput(StrFormat("Activate:%i %i\n", diary, index));
}

void qhDiary::DeactivateClue(int32_t index, bool activateFirst) {
    if (activateFirst) ActivateClue(index);
    const int32_t diary = CurrentDiaryChapter();
    if (diary < 0 || !ClueIndexOk(index)) return;
    qhDiaryNS& s = *state_;
    s.chapter = diary;
    int32_t& clue = s.clues[static_cast<size_t>(index)];
    // 1 becomes 3 and 0 becomes 2. With activateFirst an unseen clue runs 0, 1, 3, and its page
    // becomes the one on show.
    if (clue == 1) clue = 3;
    else if (clue == 0) clue = 2;
    platform::DebugOutput(StrFormat("Dectivate:%i %i\n", diary, index));
    // Each clue has its entry in the chapter's story, written once it is settled.
    const int32_t story = StoryChapterOf(qhGameManager::Instance()->GetChapter());
    if (story < 0) return;
    std::vector<int32_t>& entries = s.story[static_cast<size_t>(story)];
    // The list grows only as far as needed: settling clue 4 with an empty list makes five entries,
    // 0 to 3 unseen and 4 active.
    if (entries.size() <= static_cast<size_t>(index)) entries.resize(static_cast<size_t>(index) + 1, 0);
    if (entries[static_cast<size_t>(index)] == 0) entries[static_cast<size_t>(index)] = 1;
}

qhDiary::qhDiary() : state_(std::make_unique<qhDiaryNS>()) {}

qhDiary::~qhDiary() = default;

void qhDiary::Reset() {
    // The open panel's steps look the state up when they run: the panel goes
    // first, and its steps with it.
    state_->ReleasePanel();
    state_ = std::make_unique<qhDiaryNS>();
}

void qhDiary::Save(Saver& writer) {
    const qhDiaryNS& s = *state_;
    writer.WriteInt(s.view);
    writer.WriteInt(s.chapter);
    writer.WriteInt(s.cluePage);
    // Written ahead of the states so that Load can detect a record with another number of clues.
    writer.WriteInt(qhDiaryNS::kClueCount);
    for (int32_t clue : s.clues) writer.WriteInt(clue);
    writer.WriteInt(s.storyChapter);
    // Story chapter 0 has no entries to keep.
    for (int c = 1; c < qhDiaryNS::kStoryChapters; ++c) {
        writer.WriteInt(static_cast<int32_t>(s.story[c].size()));
        for (int32_t entry : s.story[c]) writer.WriteInt(entry);
    }
    writer.WriteInt(s.storyPage);
}

void qhDiary::Load(Saver& reader) {
    qhDiaryNS& s = *state_;
    int32_t value;
    // Each field is assigned only when its read succeeds; otherwise it keeps the value it had.
    if (reader.ReadInt(value)) s.view = value;
    if (reader.ReadInt(value)) s.chapter = value;
    if (reader.ReadInt(value)) s.cluePage = value;
    int32_t clueCount;
    if (reader.ReadInt(clueCount) && clueCount != qhDiaryNS::kClueCount)
        reader.MarkError(StrFormat("the diary's clue count %i (%i expected)", clueCount, qhDiaryNS::kClueCount));
    for (int32_t& clue : s.clues)
        if (reader.ReadInt(value)) clue = value;
    if (reader.ReadInt(value)) s.storyChapter = value;
    for (int c = 1; c < qhDiaryNS::kStoryChapters; ++c) {
        int32_t count;
        reader.ReadInt(count);
        if (!reader.FitsCount(count, Saver::kValueSize)) break;
        std::vector<int32_t> entries;
        for (int32_t i = 0; i < count; ++i)
            if (reader.ReadInt(value)) entries.push_back(value);
        // The entries are gathered aside and moved in only without a read error, so a broken
        // record never leaves half a chapter in the story.
        if (!reader.HasError()) s.story[c] = std::move(entries);
    }
    if (reader.ReadInt(value)) s.storyPage = value;
}
