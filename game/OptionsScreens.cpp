/*
 * Fills the options and player screens when they open and carries out their buttons. The Created
 * callbacks copy the state of the sound, graphics, game and profile singletons into the controls,
 * and the Action callbacks pick a step by the control's name and write back to those singletons.
 * No state is kept here: the profile store holds the list's rows, colours and current player. A
 * change to the players is followed by RefreshList, and some steps go on into the main menu's code
 * or start a movie.
 */
#include "game/OptionsScreens.h"

#include <memory>
#include <string>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "app/Application.h"
#include "core/Log.h"
#include "game/MainMenu.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/qhUnique.h"
#include "gfx/Gfx.h"
#include "player/Profile.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

template <class T>
T* Find(TransformNode* node, const char* name) {
    // Gives null for a null node as well as for a missing child, so lookups can be chained without
    // a check between them.
    return node ? node->FindChild<T>(name) : nullptr;
}

void SetEnabled(PanelControl* control, bool on) {
    if (control) control->SetEnabled(on);
}

void SetChecked(TransformNode* pane, const char* name, bool checked) {
    if (auto* box = Find<PanelControlCheckBox>(pane, name)) box->SetChecked(checked);
}

// A control that is null or not a check box counts as unchecked, so OptionsAction would treat it
// as a request to switch off.
bool IsChecked(PanelControl* control) {
    auto* box = dynamic_cast<PanelControlCheckBox*>(control);
    return box && box->IsChecked();
}

void Hide(TransformNode* pane, const char* name) {
    if (auto* node = Find<TransformNode>(pane, name)) node->SetVisible(false);
}

Profile* Store() { return Profile::Instance(); }

// The text colour of the panel's model; false when it shows no text.
bool TextColour(TransformNode* pane, const char* name, uint32_t& colour) {
    // The colour is written only on success; on failure the caller's value stands and the missing
    // name is logged.
    auto* model = Find<Model>(pane, name);
    SpriteText* text = model ? model->GetTextSprite() : nullptr;
    if (!text) {
        LogPrintf("node not found:%s", name);
        return false;
    }
    colour = text->GetColor();
    return true;
}

// ---- options ----

void ApplyDifficultyButtons(TransformNode* pane, int32_t difficulty) {
    // The button of the difficulty in force is disabled and the other one can be clicked. Any
    // value but nightmare counts as normal.
    const bool nightmare = difficulty == frontend::kDifficultyNightmare;
    SetEnabled(Find<PanelControl>(pane, "dif_nrml"), nightmare);
    SetEnabled(Find<PanelControl>(pane, "dif_adv"), !nightmare);
}

void ChooseDifficulty(PanelControl* control) {
    PaneObject* pane = control->GetPanel();
    // Skips the four characters of "dif_", so "dif_nrml" is compared from "nrml". OptionsAction
    // has already checked that prefix, which keeps the offset inside the name. Any other ending
    // chooses nightmare.
    const bool normal = StrStartsWith(control->GetName() + 4, "nrml");
    qhGameManager::Instance()->SetDifficulty(normal ? frontend::kDifficultyNormal : frontend::kDifficultyNightmare);
    // The two buttons swap, leaving them as ApplyDifficultyButtons would set them when the screen
    // is next opened.
    control->SetEnabled(false);
    SetEnabled(Find<PanelControl>(pane, normal ? "dif_adv" : "dif_nrml"), true);
}

// The mode is set from both boxes at once, whichever was clicked, so the other setting is passed
// along unchanged. If either box is missing, nothing is applied.
void ApplyDisplayMode(PanelControl* control) {
    PaneObject* pane = control->GetPanel();
    auto* full = Find<PanelControlCheckBox>(pane, "fullscreen");
    auto* wide = Find<PanelControlCheckBox>(pane, "widescreen");
    if (!full || !wide) return;
    // The box is checked when the wide-screen mode is off.
    Gfx::Instance()->SetDisplayMode(full->IsChecked(), !wide->IsChecked());
}

void PlayCredits() {
    // The credits, then a fade through black into a new main menu.
    auto menu = std::make_unique<GameCommand>("NewPanel", "MainMenu", -1, 0.3f, -1.0f, GameCommand::KIND_FADE);
    qhGameManager::Instance()->StartMovieThen("Main_Credits", -1, std::move(menu), true, true);
}

// ---- profiles ----

void BindPlayerList(PaneObject* pane) {
    // The store gets its colours, page buttons and rows before the final RefreshList, which has to
    // come last to show the list in them.
    Profile* store = Store();
    store->Save();
    uint32_t current = 0;
    uint32_t other = 0;
    // "Name1" supplies the current player's colour and "Name0" that of the others. Both must be
    // found, or the store's colours are left alone.
    if (TextColour(pane, "Name1", current) && TextColour(pane, "Name0", other)) store->SetListColours(current, other);
    store->SetListControls(Find<PanelControl>(pane, "Next"), Find<PanelControl>(pane, "Prev"), frontend::kProfileRows);
    // The rows are searched from the scene root, unlike the page buttons, which are looked up in
    // the pane itself. They are named "Name0" up to one below kProfileRows.
    TransformNode* root = TransformNode::GetSceneRoot();
    for (int32_t i = 0; i < frontend::kProfileRows; ++i)
        store->SetRowControl(i, Find<PanelControl>(root, StrFormat("Name%i", i)));
    store->RefreshList(true);
}

// The name of the player just made or picked on the screens that show it.
void ShowCurrentName(TransformNode* where, const char* model) {
    // Without a player the text stays as it is.
    const char16_t* name = Store()->GetCurrentName();
    if (!name) return;
    if (auto* text = Find<Model>(where, model)) text->SetTextW(name);
    else LogPrintf("node not found:%s", model);
}

// Without the edit box nothing is added. Otherwise the list is refreshed first, and then exactly
// one continuation runs: the waiting start, the existing player's game, or the intro movie for a
// new game.
void CreatePlayer(PanelControl* control) {
    auto* box = Find<PanelControlEditBox>(control->GetPanel(), "TextProf");
    if (!box) {
        LogPrintf("node not found:%s", "TextProf");
        return;
    }
    Profile* store = Store();
    const int32_t result = store->Add(box->GetText());
    store->RefreshList(true);
    // The name asked for by the chapter select: its start follows, for the
    // player just made or the one of that name.
    if (RunStartAwaitingName()) return;
    qhGameManager* manager = qhGameManager::Instance();
    if (result == Profile::RESULT_EXISTS) {
        // That player's game goes on instead of a new one.
        SetGlobalPause(false);
        // ContinueGame gives false when it started nothing or when the bonus movie still waits
        // behind its fade. The pause lifted just before is then set again.
        if (!ContinueGame()) SetGlobalPause(true);
        return;
    }
    manager->StartRain();
    manager->StartMovie("Main_Intro4", 1, false, true);
}

void DeletePlayer() {
    Profile* store = Store();
    const int32_t result = store->DeleteCurrent();
    store->RefreshList(true);
    // The menu's name text is not part of this panel, hence the search from the root. An empty
    // result skips the update.
    if (result != Profile::RESULT_EMPTY) ShowCurrentName(TransformNode::GetSceneRoot(), "2_player_text2");
}

}  // namespace

namespace frontend {

void OptionsCreated(PaneObject* pane) {
    if (!pane) return;
    if (auto* music = Find<PanelControlSliderHor>(pane, "mus")) music->SetValue(MusicManager::Instance()->GetVolume(), true);
    if (auto* sound = Find<PanelControlSliderHor>(pane, "snd")) sound->SetValue(SoundManager::Instance()->GetVolume(), true);

    Gfx* gfx = Gfx::Instance();
    // The graphics getters tell the opposite of what the boxes show: a windowed game leaves
    // "fullscreen" unchecked, and the system cursor leaves "custom" unchecked. The actions below
    // negate again where needed, so both sides must change together.
    SetChecked(pane, "fullscreen", !gfx->IsWindowed());
    SetChecked(pane, "widescreen", !gfx->IsWideScreen());
    SetChecked(pane, "custom", !gfx->IsSystemCursor());

    auto* normal = Find<PanelControl>(pane, "dif_nrml");
    auto* nightmare = Find<PanelControl>(pane, "dif_adv");
    // Difficulty is read from the current player, so the buttons can only be set up when there is
    // one.
    if (qhUnique* player = qhUnique::Current()) {
        ApplyDifficultyButtons(pane, player->GetDifficulty());
    } else {
        // Without a player there is no difficulty to change: both show their off look.
        if (normal && !normal->Load("opt_ntml0")) LogPrintf("model not found:%s", "opt_ntml0");
        if (nightmare && !nightmare->Load("opt_adv0")) LogPrintf("model not found:%s", "opt_adv0");
        SetEnabled(normal, false);
        SetEnabled(nightmare, false);
    }

    // The credits would end the running game.
    if (qhApplication::Exists() && qhApplication::Instance()->GetCurrentLevel()) Hide(pane, "credits");
    Hide(pane, "devnote");

    // These boxes show whether music and sound are switched on, which is separate from the slider
    // volumes set above.
    SetChecked(pane, "mus_checkbox", MusicManager::Instance()->IsEnabled());
    SetChecked(pane, "snd_checkbox", SoundManager::Instance()->IsEnabled());
}

void OptionsAction(PanelControl* control) {
    if (!control) return;
    // Names are matched in full or by prefix: "mus_ch" catches "mus_checkbox" but not the "mus"
    // slider. A name that fits no branch does nothing.
    const std::string name = control->GetName();
    if (name.rfind("dif_", 0) == 0) {
        ChooseDifficulty(control);
    } else if (name == "fullscreen" || name == "widescreen") {
        ApplyDisplayMode(control);
    } else if (name == "custom") {
        // Checked means the game's own cursor, so the box is negated here just as in
        // OptionsCreated.
        Gfx::Instance()->SetSystemCursor(!IsChecked(control));
    } else if (name == "credits") {
        PlayCredits();
    } else if (name.rfind("mus_ch", 0) == 0) {
        if (IsChecked(control)) MusicManager::Instance()->Enable();
        else MusicManager::Instance()->Disable();
    } else if (name.rfind("snd_ch", 0) == 0) {
        if (IsChecked(control)) SoundManager::Instance()->Enable();
        else SoundManager::Instance()->Disable();
    } else if (name.rfind("devnote", 0) == 0) {
        if (!PanelManager::Instance()->AddPanel("DevNote", nullptr)) LogPrintf("panel not found:%s", "DevNote");
    }
}

// One callback serves several panels and tells them apart by the first three letters of the
// panel's name: the delete confirmation shows who is concerned, and the selection list is bound to
// the store.
void ProfileCreated(PaneObject* pane) {
    if (!pane) return;
    const char* name = pane->GetName();
    if (StrStartsWith(name, "Del")) {
        ShowCurrentName(pane, "TextProf");
    } else if (StrStartsWith(name, "Sel")) {
        BindPlayerList(pane);
    } else if (StrStartsWith(name, "New")) {
        // The confirmation left behind is no longer found by its name.
        if (PaneObject* deleting = PanelManager::Instance()->FindPanel("DelProfile")) deleting->SetName("DeletedProfile");
    }
}

void ProfileAction(PanelControl* control) {
    if (!control) return;
    const char* name = control->GetName();
    Profile* store = Store();
    // The tests look at the start of the name only, so "Ok" does not catch "AddOk", "CreateOk" or
    // "DelOk", and "Name", "Next" and "New" differ by their third letter at the latest.
    if (StrStartsWith(name, "Name")) {
        store->PickRow(control);
        store->RefreshList(true);
    } else if (StrStartsWith(name, "Ok")) {
        // The choice is made before the menu is rebuilt, because MainMenuCreated reads the store's
        // current name. With no menu open, only the selection happens.
        store->SelectCurrent();
        if (PaneObject* menu = PanelManager::Instance()->FindPanel("MainMenu")) MainMenuCreated(menu);
    } else if (StrStartsWith(name, "Next")) {
        // Paging is the one case that refreshes with false; picking, adding and deleting a player
        // pass true.
        store->NextPage();
        store->RefreshList(false);
    } else if (StrStartsWith(name, "Prev")) {
        store->PrevPage();
        store->RefreshList(false);
    } else if (StrStartsWith(name, "AddOk") || StrStartsWith(name, "CreateOk")) {
        CreatePlayer(control);
    } else if (StrStartsWith(name, "DelOk")) {
        DeletePlayer();
    } else if (StrStartsWith(name, "New")) {
        // No player is made at this point; the button only starts the intro movie.
        qhGameManager::Instance()->StartMovie("Main_Intro1", 1, true, true);
    }
}

}  // namespace frontend
