// The state the store holds belongs to the player it was loaded for: a row
// picked on the list makes another player current before anything is
// loaded, and saving then must not put the first player's state into the
// picked player's file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/GameFlags.h"
#include "tests/common/PlayerStore.h"
#include "ui/PanelControl.h"

namespace {

using testutil::Bytes;

class LoadedState : public testutil::PlayerStoreTest {
protected:
    // Players "Anna" (flag "who" = 1) and "Ben" (flag "who" = 2), both
    // saved; Anna is loaded and current.
    void TwoPlayers() {
        Profile* p = Store();
        ASSERT_EQ(p->Add(u"Anna"), Profile::RESULT_OK);
        SetGlobalFlag("who", 1);
        ASSERT_TRUE(p->Save());
        ASSERT_EQ(p->Add(u"Ben"), Profile::RESULT_OK);
        SetGlobalFlag("who", 2);
        ASSERT_TRUE(p->Save());
        ASSERT_EQ(p->Select(0), Profile::RESULT_OK);
        ASSERT_EQ(GetGlobalFlag("who"), 1);
    }
    // The list's row of player i picked, as a click on it does.
    void Pick(int32_t index) {
        row_->SetValue(index);
        Store()->PickRow(row_.get());
    }
    std::unique_ptr<PanelControl> row_ = std::make_unique<PanelControl>();
};

TEST_F(LoadedState, APickWithoutOkLeavesThePickedPlayersFileAlone) {
    TwoPlayers();
    const Bytes ben = Get("240c5a99.prf");
    ASSERT_FALSE(ben.empty());
    Pick(1);
    EXPECT_EQ(Store()->GetCurrentIndex(), 1);
    SetGlobalFlag("who", 11);  // Anna plays on
    EXPECT_TRUE(Store()->Save());
    EXPECT_EQ(Get("240c5a99.prf"), ben);

    // Anna's own file got her state; the next start finds Ben current with his.
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Store()->GetCurrentIndex(), 1);
    EXPECT_EQ(GetGlobalFlag("who"), 2);
    ASSERT_EQ(Store()->Select(0), Profile::RESULT_OK);
    EXPECT_EQ(GetGlobalFlag("who"), 11);
}

TEST_F(LoadedState, OkLoadsThePickAndFromThenOnItsFileIsWritten) {
    TwoPlayers();
    Pick(1);
    ASSERT_EQ(Store()->SelectCurrent(), Profile::RESULT_OK);
    EXPECT_EQ(std::u16string(Store()->GetLoadedName()), u"Ben");
    EXPECT_EQ(GetGlobalFlag("who"), 2);
    SetGlobalFlag("who", 22);
    EXPECT_TRUE(Store()->Save());
    ASSERT_TRUE(Restart());
    EXPECT_EQ(GetGlobalFlag("who"), 22);
}

TEST_F(LoadedState, ADeletedPlayersStateGetsNoFileBack) {
    TwoPlayers();
    Pick(1);
    // Anna goes while Ben is current but not loaded: her state has no owner.
    EXPECT_EQ(Store()->Delete(0), Profile::RESULT_OK);
    EXPECT_FALSE(Has("e9e30472.prf"));
    const Bytes ben = Get("240c5a99.prf");
    EXPECT_FALSE(Store()->Save());
    EXPECT_FALSE(Has("e9e30472.prf"));
    EXPECT_EQ(Get("240c5a99.prf"), ben);
}

TEST_F(LoadedState, NobodysStateBeforeAnyPlayerIsLoaded) {
    EXPECT_EQ(Store()->GetLoadedName(), nullptr);
    EXPECT_FALSE(Store()->SaveUnique());
    ASSERT_EQ(Store()->Add(u"Anna"), Profile::RESULT_OK);
    EXPECT_EQ(std::u16string(Store()->GetLoadedName()), u"Anna");
}

}  // namespace
