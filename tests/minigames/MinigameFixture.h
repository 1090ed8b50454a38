// The minigame tests' fixture: the kit fixture (a current player for the
// flags, the sounds' trace) with the minigame HUD "MinigameMenu" (its skip
// timer's controls, "MG_skip_button" and "Instr" on the action "MGMenu"),
// the bare panel "MGTest" with the two hover zones (back at (300, 20),
// buttons at (300, 100)), the lock box, the torn paper and the mask
// painting of tests/fixtures/game/mg_panels.xml.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/GameCallbacks.h"
#include "game/qhUnique.h"
#include "game/qhHintSkipTimer.h"
#include "minigames/qhLockBox.h"
#include "minigames/qhMinigame.h"
#include "player/Saver.h"
#include "scene/Model.h"
#include "tests/game/scenes/KitFixture.h"
#include "ui/PanelControl.h"

namespace mgtest {

class MinigameTest : public kittest::KitTest {
protected:
    void LoadData() override {
        KitTest::LoadData();
        ASSERT_TRUE(LoadPanels("mg_panels.xml"));
        qhLockBox::RestoreState(nullptr);
        qhMinigame::SetSeedForTests(1u);
    }
    void TearDown() override {
        qhMinigame::SetSeedForTests(std::nullopt);
        qhLockBox::RestoreState(nullptr);
        KitTest::TearDown();
    }

    // The game's action of that name on the control, as a press runs it.
    static void Act(const char* action, PanelControl* control) {
        for (const GameCallback& row : GameCallbacks())
            if (row.table == CallbackTable::Action && std::string(row.name) == action) row.action(control);
    }
    // The control of that name in the open panel.
    PanelControl* Control(const char* panel, const char* name) const {
        PaneObject* pane = Open(panel);
        return pane ? pane->FindChild<PanelControl>(name) : nullptr;
    }
    // The HUD's skip timer.
    qhHintSkipTimer* SkipTimer() const {
        PaneObject* hud = Open("MinigameMenu");
        return hud ? hud->GetChild<qhHintSkipTimer>("hs") : nullptr;
    }
    // A frame that is also drawn (the skip timer counts while drawn).
    void Tick(float dt) {
        Frame(dt);
        Timer::Instance()->SetRealDelta(dt);
        Timer::Instance()->SetDelta(dt);
        gfx_->Render();
    }
    // The sounds played since the last call ("PlaySoundEffect <name> ..."),
    // by name; the call record is forgotten.
    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        const std::string prefix = "PlaySoundEffect ";
        for (const std::string& line : StandInCalls())
            if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
        StandInCalls().clear();
        return out;
    }
    // Chapter 5's HUD with its bar: the inventory's models, the chapter's
    // models and panels.
    void LoadChapter5Hud() {
        ASSERT_TRUE(LoadModelsFile("inv_models.xml"));
        ASSERT_TRUE(LoadModelsFile("ch5_models.xml"));
        ASSERT_TRUE(LoadPanels("ch5_panels.xml"));
    }
    // The board started as the game starts it and one frame run (its first
    // update); the call record is cleared unless kept. Null when the board
    // is not of that class.
    template <class T>
    T* StartBoard(const char* name, int32_t chapter, bool keepCalls = false) {
        auto* game = dynamic_cast<T*>(manager_->StartMinigame(name, chapter, false));
        Frame();
        if (!keepCalls) StandInCalls().clear();
        return game;
    }
    // The board's panel, its HUD and bar close, as the next scene's HUD
    // closes them.
    void CloseBoard(const char* board) {
        for (const char* name : {board, "MinigameMenu", "AdvTutorial", "Inventory"})
            if (PaneObject* pane = Open(name)) pane->Release();
    }
    // A node of the open board; null when none.
    Model* BoardNode(const char* board, const char* name) const {
        PaneObject* pane = Open(board);
        return pane ? pane->FindChild<Model>(name) : nullptr;
    }
    // The current player saved to memory and reset as a new game resets it;
    // then, once onNewGame ran, loaded back from what was saved. Callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    void SaveResetAndLoad(const std::function<void()>& onNewGame) {
        Saver out;
        out.OpenWriteMemory();
        ASSERT_TRUE(qhUnique::Current()->Save(out));
        qhUnique::Current()->Reset();
        onNewGame();
        Saver in;
        in.OpenReadBytes(out.GetBytes());
        ASSERT_TRUE(qhUnique::Current()->Load(in));
    }
    // The scene the game manager's fade is about to start ("" when none).
    std::string PendingScene() const {
        GameCommand* command = manager_->GetFadeCommand();
        return command && command->name == "StartAdventure" ? command->argument : std::string();
    }
};

}  // namespace mgtest
