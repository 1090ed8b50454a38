#include "tools/scenekit/GameTables.h"

namespace scenekit {

namespace {

constexpr int kDiaryChapters = 9;
// The page of each clue per diary chapter; clues not listed are on page 0.
constexpr int kCluePages[kDiaryChapters][kDiaryClues] = {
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

constexpr int kBookChapters = 8;
// Per book chapter "ch0".."ch7": its last slide and the game chapter whose
// texture block holds its pictures.
constexpr struct {
    int lastSlide;
    int gameChapter;
} kBook[kBookChapters] = {{16, 1}, {11, 5}, {14, 2}, {4, 4}, {13, 3}, {9, 7}, {21, 6}, {10, 8}};

}  // namespace

int DiaryChapterOf(int gameChapter) {
    static constexpr int kMap[kDiaryChapters] = {0, 1, 3, 4, 5, 2, 6, 7, 8};
    return gameChapter >= 0 && gameChapter < kDiaryChapters ? kMap[gameChapter] : -1;
}

int CluePageOf(int diaryChapter, int clue) {
    if (diaryChapter < 0 || diaryChapter >= kDiaryChapters || clue < 0 || clue >= kDiaryClues) return -1;
    return kCluePages[diaryChapter][clue];
}

int StoryChapterOf(int gameChapter) { return gameChapter >= 1 && gameChapter <= 6 ? gameChapter : -1; }

int BookChapterOf(int gameChapter) {
    for (int i = 0; i < kBookChapters; ++i)
        if (kBook[i].gameChapter == gameChapter) return i;
    return -1;
}

int BookLastSlide(int bookChapter) {
    return bookChapter >= 0 && bookChapter < kBookChapters ? kBook[bookChapter].lastSlide : 0;
}

}  // namespace scenekit
