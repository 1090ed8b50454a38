// Where the diary's clues and the walkthrough book's slides belong: the
// diary's chapters and clue pages, the story's chapters, the book's chapters
// and their last slides. The game reads them (qhDiary, the walkthrough
// manager) and so does the scene kit, which lays out the data's pages from
// them; the kit is an optimised host tool that links no game library, so
// these tables stand alone: constants only, nothing to link.
#pragma once

#include <cstdint>

namespace diarybook {

constexpr int32_t kClueCount = 20;
// The story's tabs "diary_1".."diary_6" (and the unused 0).
constexpr int32_t kStoryChapters = 7;
constexpr int32_t kDiaryChapters = 9;

// The page of each clue, per diary chapter; clues not listed are on page 0.
constexpr int32_t kCluePages[kDiaryChapters][kClueCount] = {
    {},
    {0, 0, 0, 0, 1, 1},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
    {0, 0, 0, 0, 1, 1, 1, 1, 2, 2},
    {},
    {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2},
    {0, 0, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3},
};

// The diary's own chapter of a game chapter 0..8 (0, 1, 3, 4, 5, 2, 6, 7,
// 8); -1 for any other.
constexpr int32_t DiaryChapterOf(int32_t gameChapter) {
    constexpr int32_t kMap[kDiaryChapters] = {0, 1, 3, 4, 5, 2, 6, 7, 8};
    return gameChapter >= 0 && gameChapter < kDiaryChapters ? kMap[gameChapter] : -1;
}

// The clue page of a clue of a diary chapter; -1 outside the table.
constexpr int32_t CluePageOf(int32_t diaryChapter, int32_t clue) {
    if (diaryChapter < 0 || diaryChapter >= kDiaryChapters || clue < 0 || clue >= kClueCount) return -1;
    return kCluePages[diaryChapter][clue];
}

// The story chapter a game chapter's done clues write to: chapters 1 to 6
// have one each; -1 for any other.
constexpr int32_t StoryChapterOf(int32_t gameChapter) {
    return gameChapter >= 1 && gameChapter < kStoryChapters ? gameChapter : -1;
}

struct BookChapter {
    const char* name;        // its page's button, "ch0".."ch7"
    int32_t lastSlide;       // where moving back into the chapter starts
    int32_t textureChapter;  // the game chapter whose texture block holds its pictures
};

constexpr int32_t kBookChapterCount = 8;
constexpr BookChapter kBookChapters[kBookChapterCount] = {{"ch0", 14, 1}, {"ch1", 11, 5}, {"ch2", 14, 2},
                                                         {"ch3", 4, 4},   {"ch4", 13, 3}, {"ch5", 9, 7},
                                                         {"ch6", 21, 6},  {"ch7", 10, 8}};

// The book chapter (its index) whose slides show a game chapter: the one
// whose pictures are in that chapter's texture block; -1 for none.
constexpr int32_t BookChapterOf(int32_t gameChapter) {
    for (int32_t i = 0; i < kBookChapterCount; ++i)
        if (kBookChapters[i].textureChapter == gameChapter) return i;
    return -1;
}

// The last slide number of a book chapter; 0 outside the table.
constexpr int32_t BookLastSlide(int32_t bookChapter) {
    return bookChapter >= 0 && bookChapter < kBookChapterCount ? kBookChapters[bookChapter].lastSlide : 0;
}

}  // namespace diarybook
