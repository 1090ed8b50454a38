// The cost of a scene change's save: both profile files of a player with 300
// game flags, replaced atomically (a temporary, fsync, rename, fsync of the
// folder), beside the same bytes written in place without any sync.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhCommon.h"
#include "game/qhUnique.h"
#include "platform/sys/Fs.h"
#include "player/Profile.h"

namespace {

// Times saving a profile in two ways over one shared store. A lambda builds the store once, as the
// initialiser of a function-local static, so both benchmarks work on the same flags. The second
// benchmark saves first, reads both files back and then times plain rewrites of those bytes.
Profile* BenchStore() {
    static Profile* profile = [] {
        const auto dir = std::filesystem::temp_directory_path() / "qh_player_bench";
        // Leftovers of an earlier run are removed so that Init starts in an empty folder.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Profile::SetVersion(22);
        Profile* p = Profile::Instance();
        p->SetCommonFactory(&qhCommon::Create);
        p->SetUniqueFactory(&qhUnique::Create);
        p->Init("somedata", dir.string().c_str());
        p->Add(u"Bench");
        for (int i = 0; i < 300; ++i) {
            // The index at the end keeps the 300 names distinct while eight prefixes repeat: i =
            // 11 gives ch3_flag_11.
            const std::string name = "ch" + std::to_string(i % 8) + "_flag_" + std::to_string(i);
            SetGlobalFlag(name.c_str(), i);
        }
        return p;
    }();
    return profile;
}

void BM_ProfileSave(benchmark::State& state) {
    Profile* profile = BenchStore();
    for (auto _ : state) benchmark::DoNotOptimize(profile->Save());
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

void BM_ProfileSaveInPlace(benchmark::State& state) {
    Profile* profile = BenchStore();
    // Both files must exist before they are read; the timed loop then leaves out building their
    // contents.
    profile->Save();
    const std::string commonPath = profile->GetCommonPath();
    const std::string playerPath = profile->GetProfilePath(profile->GetCurrentIndex());
    std::vector<uint8_t> common, player;
    platform::ReadWholeFile(commonPath, common);
    platform::ReadWholeFile(playerPath, player);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::WriteWholeFile(commonPath, common.data(), common.size()));
        benchmark::DoNotOptimize(platform::WriteWholeFile(playerPath, player.data(), player.size()));
    }
}
BENCHMARK(BM_ProfileSaveInPlace)->Unit(benchmark::kMicrosecond);

}  // namespace
