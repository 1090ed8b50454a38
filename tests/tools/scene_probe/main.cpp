// scene_probe SUBCOMMAND [--option value ...]
//   anim  plays an animation case frame by frame and prints a CSV timeline
//   move  moves a node frame by frame and prints a CSV timeline
//   render  renders a named scene headless: its sorted draw list or the frame
//   models  loads a model definition file and prints the model registry
//   text  lays a text out in a model and prints or renders it
#include "core/StandIn.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Fs.h"
#include "tests/tools/scene_probe/Probe.h"

namespace probe {

// The performance counter keeps separate runs of the probe apart, and the serial keeps two echoes
// of one process apart even when the counter reads the same.
LogEcho::LogEcho() {
    static int serial = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("scene_probe_log_" + std::to_string(platform::PerformanceCounter()) + "_" + std::to_string(serial++)))
                .string();
    SetLogPath(path_);
}

// RunRender, RunModels and RunText declare the echo first in their block, so this runs after their
// RunAll and also echoes what the teardown logged.
LogEcho::~LogEcho() {
    Flush();
    SetLogPath("");
}

void LogEcho::Flush() {
    FILE* in = platform::Open(path_, "rb");
    if (!in) return;
    char line[1024];
    // A line longer than 1023 characters arrives in several pieces, each printed with its own
    // "log: " prefix.
    while (std::fgets(line, sizeof line, in)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::fprintf(stderr, "log: %s\n", text.c_str());
    }
    std::fclose(in);
    // Without the removal a second Flush would print the same lines again. The file is closed
    // first because Windows normally refuses to delete an open one.
    platform::Remove(path_);
}

// A word after an option is its value unless it begins with "--", so "--dump --out a.png" stores
// an empty "dump" and "out" as "a.png", while "-5,3" still counts as a value. A repeated option
// keeps its last value.
bool Args::Parse(const std::vector<std::string>& words) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() < 3 || w.compare(0, 2, "--") != 0) {
            std::fprintf(stderr, "scene_probe: unexpected argument '%s'\n", w.c_str());
            return false;
        }
        const std::string name = w.substr(2);
        if (i + 1 < words.size() && words[i + 1].compare(0, 2, "--") != 0) values_[name] = words[++i];
        else values_[name] = "";
    }
    return true;
}

// The fallback is for an absent option; a bare flag gives its stored empty string.
std::string Args::Get(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

// An absent option succeeds and leaves out untouched, so the caller's initial value is the
// default.
bool Args::GetFloat(const std::string& name, float& out) const {
    auto it = values_.find(name);
    if (it == values_.end()) return true;
    char* end = nullptr;
    const double value = std::strtod(it->second.c_str(), &end);
    // The empty test is needed because strtod stops at once on "", where *end is already the
    // terminator. "1.5x" fails on the x.
    if (it->second.empty() || *end != '\0') {
        std::fprintf(stderr, "scene_probe: --%s needs a number\n", name.c_str());
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

bool Args::GetInt(const std::string& name, int& out) const {
    auto it = values_.find(name);
    if (it == values_.end()) return true;
    char* end = nullptr;
    // Base 10 reads "010" as 10 and rejects "0x10" at the x.
    const long value = std::strtol(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end != '\0') {
        std::fprintf(stderr, "scene_probe: --%s needs an integer\n", name.c_str());
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Both numbers are parsed before x or y is written, so a malformed pair changes neither. ",5",
// "1," and "1,2,3" all fail.
bool Args::GetPair(const std::string& name, float& x, float& y) const {
    auto it = values_.find(name);
    if (it == values_.end()) return true;
    char* end = nullptr;
    const char* text = it->second.c_str();
    const double a = std::strtod(text, &end);
    if (end == text || *end != ',') {
        std::fprintf(stderr, "scene_probe: --%s needs x,y\n", name.c_str());
        return false;
    }
    const char* second = end + 1;
    const double b = std::strtod(second, &end);
    if (end == second || *end != '\0') {
        std::fprintf(stderr, "scene_probe: --%s needs x,y\n", name.c_str());
        return false;
    }
    x = static_cast<float>(a);
    y = static_cast<float>(b);
    return true;
}

}  // namespace probe

namespace {

struct Subcommand {
    const char* name;
    // The result becomes the process's exit code.
    int (*run)(const probe::Args&);
};

const Subcommand kSubcommands[] = {
    {"anim", &probe::RunAnim},
    {"move", &probe::RunMove},
    {"render", &probe::RunRender},
    {"models", &probe::RunModels},
    {"text", &probe::RunText},
};

int Usage() {
    std::fprintf(stderr, "usage: scene_probe SUBCOMMAND [--option value ...]\nsubcommands:");
    for (const Subcommand& s : kSubcommands) std::fprintf(stderr, " %s", s.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    SetStandInRecording(true);  // timelines print the audio placeholder's calls
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    for (const Subcommand& s : kSubcommands) {
        if (command != s.name) continue;
        probe::Args args;
        // With no words after the subcommand the range is empty, which parses as no options.
        if (!args.Parse(std::vector<std::string>(argv + 2, argv + argc))) return 2;
        return s.run(args);
    }
    return Usage();
}
