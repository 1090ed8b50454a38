// The diary's state: the 20 clue states of the current diary chapter, the
// story entries per story chapter, and which side and page are on show. It
// belongs to the player and is stored in the player's file. The diary panel
// is driven from this state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Singleton.h"

class Saver;

class qhDiaryNS {
public:
    static constexpr int kClueCount = 20;
    static constexpr int kStoryChapters = 7;

    virtual ~qhDiaryNS() = default;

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

    // ---- clues (stand-ins until the diary's panel: they record their calls) ----
    void ActivateClue(int32_t clue);
    void DeactivateClue(int32_t clue, bool done);

private:
    std::unique_ptr<qhDiaryNS> state_;
};
