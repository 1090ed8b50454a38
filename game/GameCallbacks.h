// The game's named callbacks: the one table of every name the data files may
// give a button action or a panel's create, destroy and animation-complete
// handler, in registration order. qhApplication::Init registers it with
// Functors before any data file is read.
//
// Rows whose part of the game is still to come hold a stand-in that logs
// "callback <name>: not built yet" once per name; those parts replace the
// function of their row, never the rows.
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

// "callback <name>: not built yet", the first time for a name.
void ReportNotBuiltYet(const char* name);
// Forgets which names were reported (tests).
void ResetNotBuiltReports();
