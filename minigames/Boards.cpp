// The nine stored boards, installed into the per-player state in the order
// of the player file (the lift puzzle keeps none).
#include "game/StoredBoards.h"
#include "minigames/qhGerb.h"
#include "minigames/qhLamps.h"
#include "minigames/qhLockBox.h"
#include "minigames/qhMuseumCorridor.h"
#include "minigames/qhMuseumEntrance.h"
#include "minigames/qhPaperCracked.h"
#include "minigames/qhPrisonMine.h"
#include "minigames/qhPuzzleCircle.h"
#include "minigames/qhTemplePrison.h"

namespace {

// Gives each board a plain function without arguments for its table row. The literal nullptr takes
// the nullptr_t overload where a board has one, as qhGerb does, and empties its records.
template <class Board>
void Clear() {
    Board::RestoreState(nullptr);
}

// Each row pairs a name with functions that need no board object, so states can be saved while no
// minigame is open.
const StoredBoard kBoards[] = {
    {"LockBox", &qhLockBox::SaveState, &qhLockBox::LoadState, &Clear<qhLockBox>},
    {"PaperCracked", &qhPaperCracked::SaveState, &qhPaperCracked::LoadState, &Clear<qhPaperCracked>},
    {"PrisonMine", &qhPrisonMine::SaveState, &qhPrisonMine::LoadState, &Clear<qhPrisonMine>},
    {"PuzzleCircle", &qhPuzzleCircle::SaveState, &qhPuzzleCircle::LoadState, &Clear<qhPuzzleCircle>},
    {"MuseumCorridor", &qhMuseumCorridor::SaveState, &qhMuseumCorridor::LoadState, &Clear<qhMuseumCorridor>},
    {"MuseumEntrance", &qhMuseumEntrance::SaveState, &qhMuseumEntrance::LoadState, &Clear<qhMuseumEntrance>},
    {"TemplePrison", &qhTemplePrison::SaveState, &qhTemplePrison::LoadState, &Clear<qhTemplePrison>},
    {"Lamps", &qhLamps::SaveState, &qhLamps::LoadState, &Clear<qhLamps>},
    {"GerbMG", &qhGerb::SaveState, &qhGerb::LoadState, &Clear<qhGerb>},
};

struct Install {
    // Runs during static initialisation, after kBoards above it. The count follows the table by
    // itself, nine rows here.
    Install() { SetStoredBoards(kBoards, sizeof kBoards / sizeof kBoards[0]); }
} s_install;

}  // namespace
