// Each minigame's stored board: save, forget (RestoreState with no minigame),
// load gives the same records; loading replaces what was there; damaged
// records, repeated names and over-long ones are not kept. The lamp wiring
// stores 56 bare ints.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/StoredBoards.h"
#include "minigames/BoardRecords.h"
#include "minigames/qhGerb.h"
#include "minigames/qhLamps.h"
#include "minigames/qhLockBox.h"
#include "minigames/qhMuseumCorridor.h"
#include "minigames/qhMuseumEntrance.h"
#include "minigames/qhPaperCracked.h"
#include "minigames/qhPrisonMine.h"
#include "minigames/qhPuzzleCircle.h"
#include "minigames/qhTemplePrison.h"
#include "player/Saver.h"
#include "tests/common/Capture.h"

// Field-wise equality, for comparing record lists.
bool operator==(const qhLockBox::Record& a, const qhLockBox::Record& b) {
    return a.name == b.name && a.parent == b.parent && a.number == b.number && a.solved == b.solved;
}
bool operator==(const qhPaperCracked::Record& a, const qhPaperCracked::Record& b) {
    return a.name == b.name && a.sort == b.sort && a.x == b.x && a.y == b.y && a.loose == b.loose &&
           a.colour == b.colour;
}
bool operator==(const qhPrisonMine::Record& a, const qhPrisonMine::Record& b) {
    return a.number == b.number && a.step == b.step;
}
bool operator==(const qhPuzzleCircle::Record& a, const qhPuzzleCircle::Record& b) {
    return a.name == b.name && a.rotation == b.rotation && a.colour == b.colour && a.locked == b.locked;
}
bool operator==(const qhMuseumCorridor::Record& a, const qhMuseumCorridor::Record& b) {
    return a.name == b.name && a.index == b.index;
}
bool operator==(const qhMuseumEntrance::Record& a, const qhMuseumEntrance::Record& b) {
    return a.name == b.name && a.sort == b.sort && a.x == b.x && a.y == b.y;
}
bool operator==(const qhTemplePrison::Record& a, const qhTemplePrison::Record& b) {
    return a.name == b.name && a.x == b.x && a.y == b.y;
}
bool operator==(const qhGerb::Part& a, const qhGerb::Part& b) { return a.name == b.name && a.x == b.x && a.y == b.y; }
bool operator==(const qhGerb::Record& a, const qhGerb::Record& b) {
    return a.name == b.name && a.x == b.x && a.y == b.y && a.layer == b.layer && a.parts == b.parts;
}

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Saved(void (*save)(Saver&)) {
    Saver s;
    s.OpenWriteMemory();
    save(s);
    return s.GetBytes();
}

// One board of the table: fills its records, checks them against the filled
// values, and tells how many there are.
struct Board {
    const char* name;
    void (*save)(Saver&);
    void (*load)(Saver&);
    void (*clear)();
    std::function<void()> fill;
    std::function<bool()> matches;
    std::function<size_t()> count;
    // The filled records, the first one 1,000 times more, and (for boards
    // whose records are named) one more of a name longer than any node's.
    std::function<void()> fillRepeated;
    // The filled records, then that many more, each of a key of its own
    // (names of 200 bytes), as a swollen file holds them.
    std::function<void(size_t)> fillMany;
};

template <class R, class = void>
struct Named : std::false_type {};
template <class R>
struct Named<R, std::void_t<decltype(std::declval<R>().name)>> : std::true_type {};

template <class T>
Board Make(const char* name, std::vector<typename T::Record> records) {
    return {name,
            &T::SaveState,
            &T::LoadState,
            [] { T::RestoreState(nullptr); },
            [records] { T::Records() = records; },
            [records] { return T::Records() == records; },
            [] { return T::Records().size(); },
            [records] {
                std::vector<typename T::Record> repeated = records;
                for (int i = 0; i < 1000; ++i) repeated.push_back(records.front());
                if constexpr (Named<typename T::Record>::value) {
                    typename T::Record longName = records.back();
                    longName.name = std::string(256, 'x');
                    repeated.push_back(longName);
                }
                T::Records() = repeated;
            },
            [records](size_t more) {
                std::vector<typename T::Record> many = records;
                for (size_t i = 0; i < more; ++i) {
                    typename T::Record other = records.back();
                    if constexpr (Named<typename T::Record>::value) {
                        other.name = std::to_string(i);
                        other.name.resize(200, 'x');
                    } else {
                        other.number = 100000 + static_cast<int32_t>(i);
                    }
                    many.push_back(other);
                }
                T::Records() = many;
            }};
}

std::vector<Board> Boards() {
    return {
        Make<qhLockBox>("LockBox", {{"s1", "", 2, true}, {"el1", "z_1", 8, false}, {"el2", "cr", 2, false}}),
        Make<qhPaperCracked>("PaperCracked", {{"pp_1", 12, -3.25f, 7.5f, true, 0xFFBBBBBB}, {"pp_2", 4, 0.0f, -0.0f, false, 0xFFFFFFFF}}),
        Make<qhPrisonMine>("PrisonMine", {{0, 6}, {1, -12}, {4, 15}}),
        Make<qhPuzzleCircle>("PuzzleCircle", {{"pc_1", -2.5f, 0xFFA0A0A0, 0}, {"pc_2", 0.0f, 0xFFFFFFFF, 1}}),
        Make<qhMuseumCorridor>("MuseumCorridor", {{"0spot", 0}, {"", -1}}),
        Make<qhMuseumEntrance>("MuseumEntrance", {{"me_1", 44, 10.5f, -3.0f}, {"item", 8, 0.0f, 0.0f}}),
        Make<qhTemplePrison>("TemplePrison", {{"bh2", 122.0f, 61.0f}, {"mk3", -61.0f, 244.0f}}),
        Make<qhGerb>("GerbMG", {{"oskolki_0", 400.0f, 300.0f, 2, {{"oskolki_1", -35.5f, 12.0f}, {"oskolki_5", 1, 2}}},
                                {"oskolki_9", -1.0f, 0.5f, 0, {}}}),
    };
}

TEST(BoardsTest, EachBoardSavesForgetsAndLoads) {
    for (const Board& board : Boards()) {
        SCOPED_TRACE(board.name);
        board.fill();
        const Bytes bytes = Saved(board.save);
        board.clear();
        EXPECT_EQ(board.count(), 0u);
        Saver in;
        in.OpenReadBytes(bytes);
        board.fill();  // loading replaces what is there
        board.load(in);
        EXPECT_FALSE(in.HasError());
        EXPECT_EQ(in.GetRemaining(), 0u);
        EXPECT_TRUE(board.matches());
        // And its bytes are the same again.
        EXPECT_EQ(Saved(board.save), bytes);
        board.clear();
    }
}

// A damaged file repeating a record a thousand times, with a name longer
// than any node's: the first record of a name is kept, the rest dropped with
// one line for the board, and what is written back is the board as it was.
TEST(BoardsTest, ARecordRepeatedAThousandTimesIsWrittenBackOnce) {
    for (const Board& board : Boards()) {
        SCOPED_TRACE(board.name);
        board.fill();
        const Bytes once = Saved(board.save);
        board.fillRepeated();
        const Bytes repeated = Saved(board.save);
        testutil::LogCapture log;
        Saver in;
        in.OpenReadBytes(repeated);
        board.load(in);
        EXPECT_FALSE(in.HasError());
        EXPECT_TRUE(board.matches());
        EXPECT_EQ(Saved(board.save), once);
        const std::string text = log.Text();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find(": 1000 later records of a name read before, "), std::string::npos) << text;
        board.clear();
    }
}

// A file swollen with records of keys no board has (2,000 of 200-byte
// names, some 400 KB a board, or numbers): the load keeps the first
// kMostRecords, the board's own records first among them intact, drops the
// rest with one line for the board, and the next save writes back some tens
// of kilobytes.
TEST(BoardsTest, RecordsPastTheMostAnyBoardHoldsAreDroppedOnLoad) {
    constexpr size_t kMore = 2000;
    for (const Board& board : Boards()) {
        SCOPED_TRACE(board.name);
        board.fill();
        const size_t own = board.count();
        board.fillMany(kMore);
        const Bytes swollen = Saved(board.save);
        ASSERT_GT(swollen.size(), kMore * 8);
        testutil::LogCapture log;
        Saver in;
        in.OpenReadBytes(swollen);
        board.load(in);
        EXPECT_FALSE(in.HasError());
        EXPECT_EQ(board.count(), boards::kMostRecords);
        const Bytes saved = Saved(board.save);
        EXPECT_LT(saved.size(), boards::kMostRecords * 300);
        // The board's own records come first and are kept as they were.
        board.fillMany(boards::kMostRecords - own);
        EXPECT_EQ(saved, Saved(board.save));
        const std::string text = log.Text();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find(" and " + std::to_string(own + kMore - boards::kMostRecords) + " records past the first 256 "
                            "dropped from the player file"),
                  std::string::npos)
            << text;
        board.clear();
    }
}

TEST(BoardsTest, AnEmptyBoardIsACountOfZero) {
    for (const Board& board : Boards()) {
        SCOPED_TRACE(board.name);
        board.clear();
        EXPECT_EQ(Saved(board.save), (Bytes{0x02, 0, 0, 0, 0}));
    }
}

// Every prefix of a saved board: never more records than were whole, the
// error flag set, and no crash.
TEST(BoardsTest, ACutBoardKeepsOnlyWholeRecords) {
    for (const Board& board : Boards()) {
        SCOPED_TRACE(board.name);
        board.fill();
        const Bytes bytes = Saved(board.save);
        const size_t full = board.count();
        for (size_t keep = 0; keep < bytes.size(); ++keep) {
            SCOPED_TRACE(keep);
            Saver in;
            in.OpenReadBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep)));
            board.load(in);
            EXPECT_TRUE(in.HasError());
            EXPECT_LT(board.count(), full);
        }
        board.clear();
    }
}

TEST(BoardsTest, AHugeCountReadsNothing) {
    for (const Board& board : Boards()) {
        SCOPED_TRACE(board.name);
        board.fill();
        Saver in;
        in.OpenReadBytes({0x02, 0x00, 0xCA, 0x9A, 0x3B});  // 10^9 records in 5 bytes
        board.load(in);
        EXPECT_TRUE(in.HasError());
        EXPECT_EQ(board.count(), 0u);
    }
}

TEST(BoardsTest, TheNineAreInstalledInFileOrder) {
    size_t count;
    const StoredBoard* installed = GetStoredBoards(count);
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) names.push_back(installed[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"LockBox", "PaperCracked", "PrisonMine", "PuzzleCircle",
                                               "MuseumCorridor", "MuseumEntrance", "TemplePrison", "Lamps",
                                               "GerbMG"}));
}

TEST(BoardsTest, TheLampsStoreFiftySixIntsColumnByColumn) {
    for (int c = 0; c < qhLamps::kColumns; ++c)
        for (int r = 0; r < qhLamps::kRows; ++r) qhLamps::Rotation(r, c) = c * 10 + r;
    qhLamps::SetValid(true);
    const Bytes bytes = Saved(&qhLamps::SaveState);
    ASSERT_EQ(bytes.size(), 56u * 5u);
    // Column 0 rows 0 to 6, then column 1: the second int of column 1 is row 1.
    EXPECT_EQ(bytes[(7 + 1) * 5 + 1], 11);

    qhLamps::RestoreState(nullptr);
    EXPECT_FALSE(qhLamps::IsValid());
    EXPECT_EQ(qhLamps::Rotation(3, 4), 0);

    // Loading fills the rotations and leaves the mark as it is.
    for (bool mark : {false, true}) {
        SCOPED_TRACE(mark);
        qhLamps::RestoreState(nullptr);
        qhLamps::SetValid(mark);
        Saver in;
        in.OpenReadBytes(bytes);
        qhLamps::LoadState(in);
        EXPECT_FALSE(in.HasError());
        EXPECT_EQ(qhLamps::IsValid(), mark);
        EXPECT_EQ(qhLamps::Rotation(6, 7), 76);
    }
    qhLamps::RestoreState(nullptr);
}

}  // namespace
