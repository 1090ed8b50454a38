// The minigames' own board rules. A minigame whose board has rules of its
// own (which nodes hold which, what values they carry) registers a check
// under its manifest's name in a file of its own in tools/scenekit/boards/
// (beside this registry's Boards.cpp); the lint runs it on that minigame's
// manifest. A minigame without one is checked only for the rules every
// manifest keeps.
#pragma once

#include <string>
#include <vector>

#include "tools/scenekit/Manifest.h"

namespace scenekit {

// Adds a fault per broken rule of the minigame's board ("file:line: reason").
using BoardCheck = void (*)(const Manifest& minigame, std::vector<Fault>& faults);

// A later registration of a name takes the earlier one's place.
void RegisterBoardCheck(const std::string& minigame, BoardCheck check);
// Null when the minigame has none.
BoardCheck FindBoardCheck(const std::string& minigame);

// At namespace scope in the board's file: static BoardCheckRegistration reg("LockBox", &CheckLockBox);
// Every program linking the scene kit links each board's file whole, so the registration is kept.
struct BoardCheckRegistration {
    BoardCheckRegistration(const std::string& minigame, BoardCheck check) { RegisterBoardCheck(minigame, check); }
};

}  // namespace scenekit
