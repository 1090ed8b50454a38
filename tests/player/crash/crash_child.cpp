// The program the crash tests kill: it keeps a store of one player,
// "Runner", in the folder it is given, and saves generation after generation
// of a game state. Generation g sets the flag "gen" to g, g % 7 + 1 flags in
// the scene record ("Loop", 1), g % 5 + 1 items of count g, every lamp
// rotation to g, and the effects volume (kept in "common.dat") to g / 1000.
//   player_crash_child FOLDER init       a new store at generation 0
//   player_crash_child FOLDER check      loads and checks the store
//   player_crash_child FOLDER save-once  loads, checks, saves the next generation
//   player_crash_child FOLDER loop       loads, checks, then saves forever
// After loading it prints "generation <player file's> common <common.dat's>".
// Exit codes: 0 done, 2 usage or a bad QH_TEST_WRITE_FAULT, 3 a failed load
// or check, 4 a failed save. QH_TEST_WRITE_FAULT=kill:<n> kills it at write step n.
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/SoundManager.h"
#include "core/Singleton.h"
#include "game/GameFlags.h"
#include "game/qhCommon.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "minigames/qhLamps.h"
#include "platform/testing/WriteFaults.h"
#include "player/Profile.h"

namespace {

void Apply(int32_t g) {
    SetGlobalFlag("gen", g);
    // The scene record is made again with its new number of flags.
    qhUnique* state = qhUnique::Current();
    state->SelectSceneFlags("Loop", 1);
    for (int32_t i = 0; i <= g % 7; ++i) state->SetSceneFlag("f" + std::to_string(i), g);
    auto& items = qhInventory::Instance()->GetRecords();
    items.clear();
    for (int32_t i = 0; i <= g % 5; ++i) items.push_back({"item" + std::to_string(i), i, g, g + 1});
    qhLamps::Rotations().fill(g);
    SoundManager::Instance()->SetVolume(static_cast<float>(g) * 0.001f);
}

// The generation of the loaded player file, -1 when its parts disagree.
int32_t Check() {
    const qhUnique* state = qhUnique::Current();
    if (!state) return -1;
    const int32_t g = state->GetGlobalFlag("gen");
    if (g < 0) return -1;
    const auto& records = state->GetSceneRecords();
    // Earlier generations' records are removed before each save (below), so one is left.
    if (records.size() != 1 || records[0].scene != "Loop" || records[0].flags.size() != static_cast<size_t>(g % 7 + 1))
        return -1;
    for (const auto& [name, value] : records[0].flags)
        if (value != g) return -1;
    const auto& items = qhInventory::Instance()->GetRecords();
    if (items.size() != static_cast<size_t>(g % 5 + 1)) return -1;
    for (const auto& item : items)
        if (item.count != g || item.total != g + 1) return -1;
    for (int32_t rotation : qhLamps::Rotations())
        if (rotation != g) return -1;
    return g;
}

int32_t CommonGeneration() { return static_cast<int32_t>(std::lround(SoundManager::Instance()->GetVolume() * 1000.0f)); }

// A fresh state for the next generation: the previous scene flags go.
void Next(int32_t g) {
    qhUnique::Current()->Reset();
    Apply(g);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !platform::testing::InjectWriteFaultFromEnvironment()) return 2;
    const std::string folder = argv[1];
    const std::string mode = argv[2];

    Profile::SetVersion(22);
    Profile* profile = Profile::Instance();
    profile->SetCommonFactory(&qhCommon::Create);
    profile->SetUniqueFactory(&qhUnique::Create);
    profile->Init("somedata", folder.c_str());

    int result = 0;
    if (mode == "init") {
        profile->Add(u"Runner");
        Next(0);
        result = profile->Save() ? 0 : 4;
    } else if (mode == "check" || mode == "save-once" || mode == "loop") {
        if (!profile->Load()) {
            result = 3;
        } else {
            const int32_t g = Check();
            const int32_t c = CommonGeneration();
            // "common.dat" is written first: it may be one generation ahead, never behind.
            if (g < 0 || (c != g && c != g + 1)) {
                std::printf("bad generation %d common %d\n", g, c);
                result = 3;
            } else {
                std::printf("generation %d common %d\n", g, c);
                std::fflush(stdout);
                if (mode == "save-once") {
                    Next(g + 1);
                    result = profile->Save() ? 0 : 4;
                } else if (mode == "loop") {
                    for (int32_t next = g + 1; result == 0; ++next) {
                        Next(next);
                        if (!profile->Save()) result = 4;
                    }
                }
            }
        }
    } else {
        result = 2;
    }
    SingletonDestroyList::Global()->RunAll();
    return result;
}
