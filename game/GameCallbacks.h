// The game's named callbacks: the one table of every name the data files may
// give a button action or a panel's create, destroy and animation-complete
// handler, in registration order. qhApplication::Init registers it with
// Functors before any data file is read.
//
// Rows whose part of the game is still to come hold a stand-in that logs
// "callback <name>: not built yet" once per name; those parts replace the
// function of their row, never the rows.
//
// The rows whose bodies belong to the libraries above this one (the
// minigames' "lockbox", "prisonmine" and "MGMenu"; the chapter scenes'
// "LiftNoteClose" and "ch6_Vamp_anim") call the body that library installs
// by name (GameActionRegistration, GamePanelRegistration) and behave as
// stand-ins while none is installed.
#pragma once

#include <cstddef>
#include <vector>

#include "core/Functors.h"

enum class CallbackTable { Action, PanelCreate, PanelDestroy, PanelAnimComplete };

struct GameCallback {
    const char* name;
    CallbackTable table;
    ActionFunction action;  // the action table's function
    PanelFunction panel;    // the three panel tables' function
};

// The table, 63 rows.
const std::vector<GameCallback>& GameCallbacks();
// Each row into its Functors table, in order.
void RegisterGameCallbacks(Functors* functors);
// Whether row i (from 0) still holds its stand-in.
bool IsStandInCallback(size_t row);

// The body of an action row that a library above the game fills in; null
// removes it again (the row is then a stand-in). Names without such a row
// are ignored.
void InstallGameAction(const char* name, ActionFunction body);
// The installed body of such a row; null when none is.
ActionFunction InstalledGameAction(const char* name);
// The same for a row of the three panel tables.
void InstallGamePanelFunction(const char* name, CallbackTable table, PanelFunction body);
PanelFunction InstalledGamePanelFunction(const char* name, CallbackTable table);

// At namespace scope: static GameActionRegistration reg("lockbox", &qhLockBox::OnControlClick);
struct GameActionRegistration {
    GameActionRegistration(const char* name, ActionFunction body) { InstallGameAction(name, body); }
};
// At namespace scope: static GamePanelRegistration reg("ch6_Vamp_anim",
// CallbackTable::PanelAnimComplete, &OnVampireAnimComplete);
struct GamePanelRegistration {
    GamePanelRegistration(const char* name, CallbackTable table, PanelFunction body) {
        InstallGamePanelFunction(name, table, body);
    }
};

// "callback <name>: not built yet", the first time for a name.
void ReportNotBuiltYet(const char* name);
// Forgets which names were reported (tests).
void ResetNotBuiltReports();
