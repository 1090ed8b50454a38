// qhwalk: plays a walk file on the game in this process (tools/qhwalk/Walk.h).
//
//   qhwalk [OPTIONS] RUN_DIR WALK         exit 0: "walk ok ..."; 1: "walk failed ..."
//   qhwalk --help                         the options (below and tools/qhwalk/Walk.h)
//   --repeat: the walk twice, each from a fresh HOME; the two logs must be the same.
//   --no-raster: frames are drawn only where a shot takes one (a faster walk, the same log).
//   --report: before the verdict, "report chapter-rss <MiB> level=.. chapter=.. frame=.." at each
//   chapter change, "report cpu-frame <ms> ..." for the five frames with the most main-thread CPU
//   time (" loading" behind a loading panel or opening one), "report cpu-frame-played <ms> ..." for the five
//   heaviest of the others, "report peak-rss <MiB> ..." and
//   "report slowest-frame <ms> ..." alike (main-thread CPU time: not with --repeat, whose logs must match).
//   --taps, --by-sight, --keep-going: playing as a person does (Walk.h).
//   --answers: every shown, labelled zone answers a tap (Walk.h).
//   --scenes DIR: manifests laid over data/scenes (a fixture's), for what shows each zone by sight.
//   qhwalk --lint RUN_DIR MANIFEST_DIR    the scene kit's lint (tools/scenekit/Lint.h)
//
// The game's player files go under the environment's HOME.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/Gfx.h"
#include "platform/sys/Thread.h"
#include "tools/qhwalk/Walk.h"
#include "tools/scenekit/Lint.h"

namespace {
const char kUsage[] =
    "usage: qhwalk [OPTIONS] RUN_DIR WALK\n"
    "       qhwalk --lint RUN_DIR MANIFEST_DIR\n"
    "options:\n"
    "  --shots DIR     where `shot` writes its pictures\n"
    "  --scenes DIR    manifests laid over data/scenes, as the run's data was made (a fixture's)\n"
    "  --seed N        the game's generator seed (a walk's `seed` line takes its place)\n"
    "  --step-ms N     the clock's step a frame (default 16)\n"
    "  --max-frames N  the walk fails past this many frames\n"
    "  --repeat        the walk twice from fresh HOMEs; the logs must be the same\n"
    "  --no-raster     frames drawn only where a shot (or a look by sight) needs one\n"
    "  --report        the peak resident set and the slowest frame before the verdict\n"
    "  --taps          click, rclick and use: move and press in one frame, release in the next\n"
    "  --by-sight      click where the node shows in the frame; fail when another node is drawn over it\n"
    "  --keep-going    with sight: report a step that fails by sight, play it as without, go on\n"
    "  --answers       at each settled step, tap every shown labelled zone not yet probed (in a forked\n"
    "                  copy of the game), with nothing held and with the bar's first item; fail the\n"
    "                  walk for each that answers nothing or cannot be probed\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One run from a fresh HOME (a folder of its own, removed after); its log.
int RunInFreshHome(const walk::Options& base, const std::string& file, std::string* log) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qhwalk-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        *log = "walk failed " + file + ":0: repeat: expected a fresh HOME, got none\n";
        return 1;
    }
    std::filesystem::create_directories(pattern + "/Documents");
    const char* oldHome = std::getenv("HOME");
    const std::string keep = oldHome ? oldHome : "";
    setenv("HOME", pattern.c_str(), 1);
    std::ostringstream out;
    walk::Options options = base;
    options.log = &out;
    int code = 1;
    {
        walk::Walk run(options);
        code = run.RunFile(file);
    }
    if (oldHome) setenv("HOME", keep.c_str(), 1);
    else unsetenv("HOME");
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    *log = out.str();
    return code;
}

// The walk twice; the first run's log is printed, then the verdict: a failed
// run, or the first line where the second run's log differs.
int Repeat(const walk::Options& options, const std::string& file) {
    std::string first, second;
    const int code = RunInFreshHome(options, file, &first);
    std::vector<std::string> a = Lines(first);
    if (code != 0) {
        std::cout << first;
        return code;
    }
    const int again = RunInFreshHome(options, file, &second);
    std::vector<std::string> b = Lines(second);
    for (size_t i = 0; i + 1 < a.size(); ++i) std::cout << a[i] << "\n";
    if (again != 0) {
        std::cout << "walk failed " << file << ":0: repeat: expected the second run to pass, got "
                  << (b.empty() ? std::string("nothing") : b.back()) << "\n";
        return 1;
    }
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "(end)";
        const std::string y = i < b.size() ? b[i] : "(end)";
        if (x != y) {
            std::cout << "walk failed " << file << ":0: repeat: expected the same log twice, got line " << i + 1
                      << " \"" << x << "\" then \"" << y << "\"\n";
            return 1;
        }
    }
    std::cout << a.back() << "\n";
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    // As the game has it: a loading step's textures decoded on up to three more of the cores the process may use.
    Gfx::SetLoadingHelpers(std::min(3, platform::UsableCores() - 1));
    walk::Options options;
    bool repeat = false;
    std::vector<std::string> extraScenes;
    int i = 1;
    if (i < argc && (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (i < argc && std::string(argv[i]) == "--lint") {
        if (argc != 4) return Usage();
        return scenekit::Lint(argv[2], argv[3], std::cout);
    }
    while (i + 1 < argc && argv[i][0] == '-') {
        const std::string option = argv[i];
        if (option == "--repeat" || option == "--no-raster" || option == "--report" || option == "--taps" ||
            option == "--by-sight" || option == "--keep-going" || option == "--answers") {
            if (option == "--repeat") repeat = true;
            else if (option == "--no-raster") options.noRaster = true;
            else if (option == "--taps") options.taps = true;
            else if (option == "--by-sight") options.bySight = true;
            else if (option == "--keep-going") options.keepGoing = true;
            else if (option == "--answers") options.answers = true;
            else options.report = true;
            ++i;
            continue;
        }
        if (option == "--shots") {
            options.shotsDir = std::filesystem::absolute(argv[i + 1]).string();
        } else if (option == "--scenes") {
            extraScenes.push_back(std::filesystem::absolute(argv[i + 1]).string());
        } else if (option == "--seed" || option == "--step-ms" || option == "--max-frames") {
            char* end = nullptr;
            const unsigned long long value = std::strtoull(argv[i + 1], &end, 10);
            if (*argv[i + 1] == '\0' || *argv[i + 1] == '-' || *end != '\0') return Usage();
            if (option == "--seed") {
                if (value > 0xFFFFFFFFull) return Usage();
                options.seed = static_cast<uint32_t>(value);
            } else if (option == "--step-ms") {
                if (value == 0 || value > 1000) return Usage();
                options.stepMs = static_cast<int64_t>(value);
            } else {
                options.maxFrames = value;
            }
        } else {
            return Usage();
        }
        i += 2;
    }
    if (argc - i != 2 || (repeat && options.report) || (options.keepGoing && !options.bySight)) return Usage();
    options.runDir = std::filesystem::absolute(argv[i]).string();
    const std::string file = std::filesystem::absolute(argv[i + 1]).string();
    options.allowFile = std::string(QH_SOURCE_DIR) + "/data/scenes/lint-allow.txt";
    options.sceneDirs.push_back(std::string(QH_SOURCE_DIR) + "/data/scenes");
    options.sceneDirs.insert(options.sceneDirs.end(), extraScenes.begin(), extraScenes.end());
    if (repeat) {
        const int code = Repeat(options, file);
        std::cout.flush();
        return code;
    }
    options.log = &std::cout;
    walk::Walk run(options);
    const int code = run.RunFile(file);
    std::cout.flush();
    return code;
}
