// qhwalk: plays a walk file on the game in this process (tools/qhwalk/Walk.h).
//
//   qhwalk [--shots DIR] [--seed N] [--step-ms N] [--max-frames N] RUN_DIR WALK
//                                         exit 0: "walk ok ..."; 1: "walk failed ..."
//   qhwalk --lint RUN_DIR MANIFEST_DIR    the scene kit's lint (tools/scenekit/Lint.h)
//
// The game's player files go under the environment's HOME.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/qhwalk/Walk.h"
#include "tools/scenekit/Lint.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: qhwalk [--shots DIR] [--seed N] [--step-ms N] [--max-frames N] RUN_DIR WALK\n"
                 "       qhwalk --lint RUN_DIR MANIFEST_DIR\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    walk::Options options;
    int i = 1;
    if (i < argc && std::string(argv[i]) == "--lint") {
        if (argc != 4) return Usage();
        return scenekit::Lint(argv[2], argv[3], std::cout);
    }
    while (i + 1 < argc && argv[i][0] == '-') {
        const std::string option = argv[i];
        if (option == "--shots") {
            options.shotsDir = std::filesystem::absolute(argv[i + 1]).string();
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
    if (argc - i != 2) return Usage();
    options.runDir = std::filesystem::absolute(argv[i]).string();
    const std::string file = std::filesystem::absolute(argv[i + 1]).string();
    options.allowFile = std::string(QH_SOURCE_DIR) + "/data/scenes/lint-allow.txt";
    options.log = &std::cout;
    walk::Walk run(options);
    const int code = run.RunFile(file);
    std::cout.flush();
    return code;
}
