// Selecting another player whose file does not load leaves nothing of the
// previous player's game state behind: the inventory, the diary, the boards
// and the flags are those of a new game, so the next save cannot write them
// into the other player's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "minigames/qhGerb.h"
#include "minigames/qhLamps.h"
#include "minigames/qhLockBox.h"
#include "tests/common/PlayerStore.h"

namespace {

using testutil::Bytes;

class StaleStateTest : public testutil::PlayerStoreTest {
protected:
    void SetUp() override {
        PlayerStoreTest::SetUp();
        Profile* p = Store();
        p->Add(u"B");
        // B's own markers: a variable and a diary chapter found by their bytes.
        p->SetGlobalInt("stale_marker_variable", 1);
        qhDiary::Instance()->GetState().chapter = 0x5A5A5A;
        ASSERT_TRUE(p->Save());
        bFile_ = Get(BName());

        p->Add(u"A");
        qhInventory::Instance()->GetRecords().push_back({"key", 0, 1, 1});
        qhDiary::Instance()->GetState().clues[4] = 1;
        qhLockBox::Records().push_back({"s1", "", 2, true});
        qhGerb::Records().push_back({"oskolki_0", 1, 2, 0, {}});
        qhLamps::Rotation(3, 4) = 2;
        SetGlobalFlag("ch1_door", 2);
        ASSERT_TRUE(p->Save());
    }
    static std::string BName() { return Profile::HashStem(Profile::HashName(u"B")) + ".prf"; }
    size_t Find(const Bytes& pattern) {
        const auto at = std::search(bFile_.begin(), bFile_.end(), pattern.begin(), pattern.end());
        EXPECT_NE(at, bFile_.end());
        return static_cast<size_t>(at - bFile_.begin());
    }
    void ExpectNewGame() {
        EXPECT_TRUE(qhInventory::Instance()->GetRecords().empty());
        EXPECT_EQ(qhDiary::Instance()->GetState().clues[4], 0);
        EXPECT_EQ(qhDiary::Instance()->GetState().chapter, 0);
        EXPECT_TRUE(qhLockBox::Records().empty());
        EXPECT_TRUE(qhGerb::Records().empty());
        EXPECT_EQ(qhLamps::Rotation(3, 4), 0);
        EXPECT_EQ(GetGlobalFlag("ch1_door"), -1);
        EXPECT_EQ(Store()->GetGlobalInt("stale_marker_variable"), -1);
    }

    Bytes bFile_;
};

TEST_F(StaleStateTest, ACutPlayerFileLeavesANewGame) {
    const std::string marker = "stale_marker";
    const size_t inVariables = Find(Bytes(marker.begin(), marker.end())) + 4;
    const size_t inDiary = Find({0x02, 0x5A, 0x5A, 0x5A, 0x00}) + 3;
    for (size_t cut : {inVariables, inDiary}) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(Store()->Select(1), Profile::RESULT_OK);  // A again, with its state
        ASSERT_EQ(qhInventory::Instance()->GetRecords().size(), 1u);
        const Bytes cutFile(bFile_.begin(), bFile_.begin() + static_cast<std::ptrdiff_t>(cut));
        Put(BName(), cutFile);
        ClearLog();
        EXPECT_EQ(Store()->Select(0), Profile::RESULT_FAILED);
        EXPECT_EQ(Store()->GetCurrentIndex(), 0);  // a failed select keeps its index
        ExpectNewGame();
        EXPECT_EQ(Get(BName() + ".bad"), cutFile);
        // Cut in a value or before one: said with the byte it lies at.
        const std::vector<std::string> lines = ProfileLog();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("can't load profile:" + LoggedPath(BName()) + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(" at byte "), std::string::npos) << lines[0];
        // The next save writes a new game into B's file, not A's state.
        ASSERT_TRUE(Store()->Save());
        ASSERT_TRUE(Restart());
        ExpectNewGame();
        Store()->Select(1);
    }
}

TEST_F(StaleStateTest, AFolderInPlaceOfThePlayerFileLeavesANewGame) {
    platform::Remove(PathIn(BName()));
    platform::MakeDir(PathIn(BName()));
    EXPECT_EQ(Store()->Select(0), Profile::RESULT_FAILED);
    ExpectNewGame();
    EXPECT_FALSE(Has(BName() + ".bad"));
    EXPECT_FALSE(Store()->Save());  // the folder cannot be replaced
    EXPECT_TRUE(platform::IsDirectory(PathIn(BName())));
}

}  // namespace
