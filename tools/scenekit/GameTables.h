// The game's tables that decide where the diary's and the walkthrough
// book's data go: the diary's chapters and clue pages, the story's
// chapters, the book's chapters and their last slides. The game's code
// holds the same tables (game/qhDiary.cpp, game/WalktroughManager.cpp); a
// test of the kit compares them entry by entry.
#pragma once

namespace scenekit {

constexpr int kDiaryClues = 20;

// The diary's own chapter of a game chapter 0..8 (0, 1, 3, 4, 5, 2, 6, 7, 8); -1 for any other.
int DiaryChapterOf(int gameChapter);
// The page of a clue (0..19) of a diary chapter; -1 outside the table.
int CluePageOf(int diaryChapter, int clue);
// The story chapter a game chapter's done clues write to: chapters 1..6 have
// one each (the diary's tabs "1".."6"); -1 for any other.
int StoryChapterOf(int gameChapter);
// The book chapter ("ch0".."ch7", by its index) whose slides show a game
// chapter: the one whose pictures are in that chapter's texture block; -1 for none.
int BookChapterOf(int gameChapter);
// The last slide number of a book chapter (where moving back into it
// starts); 0 outside the table.
int BookLastSlide(int bookChapter);

}  // namespace scenekit
