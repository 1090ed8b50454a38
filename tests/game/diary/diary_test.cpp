// The diary's clues (game.diary.*): the chapter map, the clue page table,
// activating and settling clues, chapter changes, and the chapters and
// indices outside the tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/qhDiary.h"
#include "tests/game/GameFixture.h"

namespace gametest {

class diary : public GameTest {
protected:
    void TearDown() override {
        qhDiary::Instance()->Reset();
        GameTest::TearDown();
    }
    void Chapter(int32_t chapter) {
        std::unique_ptr<GameCommand> none;
        manager_->ChangeChapter(chapter, none);
    }
    static qhDiaryNS& State() { return qhDiary::Instance()->GetState(); }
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
