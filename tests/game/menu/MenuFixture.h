// The fixture of the main menu, options and profile tests: the game fixture
// with the menu's panels and looks (<build>/fixtures/game/menu_*.xml), a
// player made on demand, and a fresh start between the cases of a table.
#pragma once

#include <memory>
#include <string>

#include "game/GameFlags.h"
#include "game/qhUnique.h"
#include "player/Profile.h"
#include "scene/Model.h"
#include "tests/game/GameFixture.h"
#include "ui/PanelControl.h"

namespace gametest {

class MenuTest : public GameTest {
protected:
    void LoadData() override {
        GameTest::LoadData();
        ASSERT_TRUE(LoadModelsFile("menu_models.xml"));
        ASSERT_TRUE(LoadPanels("menu_panels.xml"));
    }

    // A player of that name made current and saved at (scene, chapter).
    qhUnique* Player(const char16_t* name, const char* scene = "Room", int32_t chapter = 3) {
        if (!Profile::Exists() || !Profile::Instance()->GetCommon()) app_->SetUpProfiles();
        Profile::Instance()->Add(name);
        qhUnique* player = qhUnique::Current();
        if (player) player->SetLocation(scene, chapter);
        Profile::Instance()->Save();
        return player;
    }

    // Back to a start without players, panels, waiting commands or pauses.
    void Fresh() {
        for (ref<PaneObject>& r : Panels()->FindPanelRefs("*"))
            if (PaneObject* pane = r.Get()) pane->Release();
        if (Model* black = manager_->GetBlackScreen()) black->Release();
        qhGameManager::Destroy();
        manager_ = qhGameManager::Instance();
        Profile::Destroy();
        Profile::ResetStoredValues();
        folders_.push_back(std::make_unique<testutil::TempDir>());
        app_->SetDataFolder(folders_.back()->str().c_str());
        ResetGlobalPause();
        StandInCalls().clear();
    }

    // The panel's control of that name.
    template <class T = PanelControl>
    T* Control(PaneObject* pane, const char* name) {
        T* control = pane ? pane->FindChild<T>(name) : nullptr;
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The wide text a button keeps ("" when none).
    static std::u16string TextOf(PanelControl* control) {
        auto* button = dynamic_cast<PanelControlButton*>(control);
        const std::u16string* text = button ? button->GetTextCopyW() : nullptr;
        return text ? *text : std::u16string();
    }
    static std::string Describe(const GameCommand* command) {
        if (!command) return "none";
        return command->name + " " + command->argument + " " + std::to_string(command->chapter);
    }
    // The command waiting for the fade and the one waiting for the movie's end.
    std::string Fading() const { return Describe(manager_->GetFadeCommand()); }
    std::string AfterMovie() const { return Describe(manager_->GetPendingAfterMovie()); }

    std::vector<std::unique_ptr<testutil::TempDir>> folders_;
};

}  // namespace gametest
