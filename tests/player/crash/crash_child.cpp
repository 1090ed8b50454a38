// The program the crash tests kill: it keeps a store of one player,
// "Runner", in the folder it is given, and saves generation after generation
// of a game state (Generation.h).
//   player_crash_child FOLDER init       a new store at generation 0
//   player_crash_child FOLDER check      loads and checks the store
//   player_crash_child FOLDER save-once  loads, checks, saves the next generation
//   player_crash_child FOLDER loop       loads, checks, then saves forever
// After loading it prints "generation <player file's> common <common.dat's>".
// Exit codes: 0 done, 2 usage or a bad QH_TEST_WRITE_FAULT, 3 a failed load
// or check, 4 a failed save. QH_TEST_WRITE_FAULT=kill:<n> kills it at write step n.
#include <cstdio>
#include <string>

#include "core/Singleton.h"
#include "game/qhCommon.h"
#include "game/qhUnique.h"
#include "platform/testing/WriteFaults.h"
#include "player/Profile.h"
#include "tests/player/crash/Generation.h"

using namespace crashtest;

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
            if (!Consistent(g, c)) {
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
