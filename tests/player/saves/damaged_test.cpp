// Damaged, short and foreign files: one log line, a copy "<file>.bad" of
// exactly the bytes found, and the documented fallback; never a crash and
// never an allocation the file drives (the tests run with a 64 MB cap).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "minigames/qhGerb.h"
#include "minigames/qhLockBox.h"
#include "tests/common/PlayerStore.h"
#include "tools/qhprofile/ProfileText.h"

namespace {

using testutil::Bytes;
using testutil::FixtureBytes;

std::string FixtureText(const std::string& name) {
    return testutil::ReadFile(std::string(QH_SOURCE_DIR) + "/tests/fixtures/player/" + name);
}

// The fixture's text with the first run of whole lines that begins with
// `from` changed to `to` (the rest of the run's last line stays), as bytes.
Bytes Edited(const std::string& fixture, const std::string& from, const std::string& to) {
    std::string text = FixtureText(fixture);
    const size_t at = text.find("\n" + from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at + 1, from.size(), to);
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(profiletext::FromText(text, bytes, error)) << error;
    return bytes;
}

class DamagedTest : public testutil::PlayerStoreTest {
protected:
    // Writes both files and starts the store on them.
    bool StartWith(const Bytes& common, const Bytes& player) {
        Store();
        Put("common.dat", common);
        Put("e9e30472.prf", player);
        ClearLog();
        return Restart();
    }
    // One line naming the file and saying why, and the copy of its bytes.
    void ExpectKept(const std::string& name, const Bytes& bytes) {
        const std::vector<std::string> lines = ProfileLog();
        ASSERT_EQ(lines.size(), 1u);
        const std::string named = "can't load profile:" + LoggedPath(name) + ": ";
        EXPECT_EQ(lines[0].substr(0, named.size()), named);
        EXPECT_GT(lines[0].size(), named.size() + 10) << "a reason";
        EXPECT_TRUE(Has(name + ".bad"));
        EXPECT_EQ(Get(name + ".bad"), bytes);
    }
    // Nothing of a player's game state is held.
    void ExpectNoPlayerState() {
        EXPECT_TRUE(qhInventory::Instance()->GetRecords().empty());
        EXPECT_TRUE(qhLockBox::Records().empty());
        EXPECT_TRUE(qhGerb::Records().empty());
        EXPECT_EQ(qhDiary::Instance()->GetState().clues[5], 0);
    }
};

TEST_F(DamagedTest, ACurrentIndexOutsideTheNamesMeansNoPlayer) {
    for (const char* index : {"int 99", "int -2", "int 1"}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(StartWith(Edited("common-anna.txt", "int 0             # current index", index),
                               FixtureBytes("anna.prf")));
        EXPECT_EQ(Store()->GetCurrentIndex(), -1);
        EXPECT_EQ(Store()->GetCount(), 1);
        EXPECT_EQ(GetGlobalFlag("ch1_door"), -1);
    }
}

TEST_F(DamagedTest, ImpossibleCountsInCommonDat) {
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"int 1             # names", "int 0x7FFFFFFF"},
        {"uint 0x00000000   # pairs", "uint 0xFFFFFFFF"},
        {"int 1             # names", "int -1"},  // no name is read: Anna's name is then a wrong tag
        {"int 1\nwstr \"Anna\"\nint 120", "int 1000000000\nwstr \"Anna\"\nint 120"},  // scores
        {"float 0.5", "int 0"},  // an int for a float
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const Bytes common = Edited("common-anna.txt", c.from, c.to);
        EXPECT_FALSE(StartWith(common, FixtureBytes("anna.prf")));
        EXPECT_EQ(Store()->GetCurrentIndex(), -1);
        ExpectKept("common.dat", common);
        // The store goes on without the damaged file; its copy stays.
        Store()->Add(u"New");
        EXPECT_EQ(Get("common.dat.bad"), common);
        platform::Remove(PathIn("common.dat.bad"));
    }
}

TEST_F(DamagedTest, ValuesReadBeforeTheFaultStay) {
    // Cut after the effects volume: it applies, the rest keep their values.
    const Bytes common = FixtureBytes("common-anna.dat");
    const Bytes cut(common.begin(), common.begin() + 5 + 5 + 5);
    EXPECT_FALSE(StartWith(cut, FixtureBytes("anna.prf")));
    EXPECT_EQ(SoundManager::Instance()->GetVolume(), 0.5f);
    EXPECT_EQ(Profile::GetNextId(), 1);
    EXPECT_TRUE(app_->IsWindowed());
    ExpectKept("common.dat", cut);
}

TEST_F(DamagedTest, ImpossibleValuesInThePlayerFile) {
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"uint 0x56415253", "uint 0x56415254"},                     // no magic
        {"int 0             # scenes", "int 0x20000000"},           // variable scenes
        {"int 2\nstr \"key\"", "float 2\nstr \"key\""},            // a float for an int
        {"int 2\nstr \"key\"", "int 0x7FFFFFFF\nstr \"key\""},     // items
        {"int 1\nint 1\nstr \"oskolki_1\"", "int 1\nint 1000000000\nstr \"oskolki_1\""},  // emblem parts
        {"int 20", "int 21"},                                       // clue count
        {"int 20", "int 19"},
        {"int 3\nstr \"ch1_door\"", "int 0x40000000\nstr \"ch1_door\""},  // flags
        {"int 1\nint 2\nstr \"$m_stage\"", "int 0x10000000\nint 2\nstr \"$m_stage\""},  // scene records
        {"int 1\nint 2\nstr \"$m_stage\"", "int 1\nint 0x10000000\nstr \"$m_stage\""},  // a record's flags
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const Bytes player = Edited("anna.prf.txt", c.from, c.to);
        EXPECT_FALSE(StartWith(FixtureBytes("common-anna.dat"), player));
        EXPECT_EQ(Store()->GetCurrentIndex(), -1);
        ExpectKept("e9e30472.prf", player);
        ExpectNoPlayerState();
        platform::Remove(PathIn("e9e30472.prf.bad"));
    }
}

// The line of a refused file says why: the value expected and what was
// found there (another tag, or the file's end), a value cut short, a count
// the rest cannot hold, another version, no variable store; each with the
// byte offset of the value.
TEST_F(DamagedTest, ARefusedFileIsLoggedWithWhyAndWhere) {
    const Bytes common = FixtureBytes("common-anna.dat");
    const Bytes player = FixtureBytes("anna.prf");
    Bytes oldVersion = common;
    oldVersion[1] = 21;
    const struct Case {
        const char* what;
        std::string file;
        Bytes bytes;
        std::string reason;
    } cases[] = {
        {"a tag", "common.dat", Edited("common-anna.txt", "float 0.5", "int 0"),
         "float (tag 6) expected at byte 10, tag 2 (int) found"},
        {"the end", "common.dat", Bytes(common.begin(), common.begin() + 15),
         "float (tag 6) expected at byte 15, the file ends there"},
        {"a cut value", "common.dat", Bytes(common.begin(), common.begin() + 17),
         "the float at byte 15 is cut short: the file ends 2 bytes later"},
        {"a count", "common.dat", Edited("common-anna.txt", "int 1             # names", "int 0x7FFFFFFF"),
         "a count of 2147483647 at byte 45, more than the 51 bytes after it hold"},
        {"a version", "common.dat", oldVersion, "version 21 at byte 0, this game reads 22"},
        {"no variable store", "e9e30472.prf", Edited("anna.prf.txt", "uint 0x56415253", "uint 0x56415254"),
         "the variable store's mark 0x56415254 (0x56415253 expected) at byte 10 refused"},
        {"a board's count", "e9e30472.prf", Edited("anna.prf.txt", "int 2\nstr \"s1\"", "int 0x7FFFFFFF\nstr \"s1\""),
         "a count of 2147483647 at byte 82, more than the 876 bytes after it hold"},
        {"a player file's end", "e9e30472.prf", Bytes(player.begin(), player.begin() + 30),
         "int (tag 2) expected at byte 30, the file ends there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool isCommon = c.file == "common.dat";
        EXPECT_FALSE(StartWith(isCommon ? c.bytes : common, isCommon ? player : c.bytes));
        EXPECT_EQ(ProfileLog(), std::vector<std::string>{"can't load profile:" + LoggedPath(c.file) + ": " + c.reason});
        EXPECT_EQ(Get(c.file + ".bad"), c.bytes);
        platform::Remove(PathIn(c.file + ".bad"));
    }
}

// Every prefix of a good "common.dat": no player, the prefix kept aside.
TEST_F(DamagedTest, EveryPrefixOfCommonDat) {
    const Bytes common = FixtureBytes("common-anna.dat");
    for (size_t keep = 0; keep < common.size(); ++keep) {
        SCOPED_TRACE(keep);
        const Bytes cut(common.begin(), common.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_FALSE(StartWith(cut, FixtureBytes("anna.prf")));
        EXPECT_EQ(Store()->GetCurrentIndex(), -1);
        ExpectKept("common.dat", cut);
        ExpectNoPlayerState();
        platform::Remove(PathIn("common.dat.bad"));
    }
}

// Every prefix of a good player file: the list stays, no player is current,
// and nothing of the file's state is held.
TEST_F(DamagedTest, EveryPrefixOfAPlayerFile) {
    const Bytes player = FixtureBytes("anna.prf");
    for (size_t keep = 0; keep < player.size(); ++keep) {
        SCOPED_TRACE(keep);
        const Bytes cut(player.begin(), player.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_FALSE(StartWith(FixtureBytes("common-anna.dat"), cut));
        EXPECT_EQ(Store()->GetCount(), 1);
        EXPECT_EQ(Store()->GetCurrentIndex(), -1);
        ExpectKept("e9e30472.prf", cut);
        ExpectNoPlayerState();
        EXPECT_EQ(GetGlobalFlag("ch1_door"), -1);
        platform::Remove(PathIn("e9e30472.prf.bad"));
    }
}

// A failed load keeps the file untouched until the player saves again.
TEST_F(DamagedTest, TheDamagedFileStaysUntilTheNextSave) {
    const Bytes player = FixtureBytes("anna.prf");
    const Bytes cut(player.begin(), player.begin() + 60);
    EXPECT_FALSE(StartWith(FixtureBytes("common-anna.dat"), cut));
    EXPECT_FALSE(Store()->Save());  // no player is current
    EXPECT_EQ(Get("e9e30472.prf"), cut);
    // Selecting the player again fails again and keeps the copy.
    EXPECT_EQ(Store()->Select(0), Profile::RESULT_FAILED);
    EXPECT_EQ(Get("e9e30472.prf.bad"), cut);
    // Its next save starts over from a new game.
    EXPECT_TRUE(Store()->Save());
    EXPECT_NE(Get("e9e30472.prf"), cut);
    EXPECT_EQ(Get("e9e30472.prf.bad"), cut);
}

}  // namespace
