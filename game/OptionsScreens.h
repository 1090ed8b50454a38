// The options screen (volumes, sound and music switches, full and wide
// screen, the cursor, the difficulty, the credits) and the player-profile
// screens (the paged list, picking and confirming a player, creating and
// deleting one). The profile store itself is player/Profile.h. The
// named-callback table (game/GameCallbacks.h) registers the callbacks.
#pragma once

class PaneObject;
class PanelControl;

namespace frontend {

// The difficulty buttons' rows: "dif_nrml" is "Piece of Cake", "dif_adv" "Nightmare".
constexpr int kDifficultyNormal = 1;
constexpr int kDifficultyNightmare = 2;
// The profile list's rows, "Name0" to "Name7".
constexpr int kProfileRows = 8;

// "options" panel created: the controls show the current settings.
void OptionsCreated(PaneObject* pane);
// "options" action: a control changed a setting.
void OptionsAction(PanelControl* control);
// "profile" panel created: the delete confirmation, the player list and the
// new player's screen, told apart by the beginning of the panel's name.
void ProfileCreated(PaneObject* pane);
// "profile" action: the list's rows and pages, "Ok", creating and deleting.
void ProfileAction(PanelControl* control);

}  // namespace frontend
