// fuzz_filemap_seeds OUT FIXTURES DEMO: the file-map target's seeds, written
// by the program's own writer. For each fixture area (FIXTURES/<area>) and
// for the demo data (DEMO, from its data/config.xml), every definition file
// is loaded with the real loaders and the five mappers' records are written
// to OUT/<area>.data.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Document.h"
#include "core/FileMap.h"
#include "core/Functors.h"
#include "app/Application.h"
#include "scene/AnimationManager.h"
#include "scene/ParticleManager.h"
#include "tests/common/MapFile.h"
#include "tests/fuzz/HarnessGfx.h"
#include "ui/PanelManager.h"
#include "ui/TutorialManager.h"

namespace fs = std::filesystem;

namespace {
class SeedApp : public Application {
public:
    void OnClose() override {}
};

// Loads the files (relative to dir) and writes the map; the count of listed objects.
bool WriteSeed(const fs::path& dir, const std::vector<std::string>& files, const fs::path& out) {
    fuzz::Input input;
    SeedApp app;
    fuzz::StartRenderer();
    Functors::Instance()->Init();
    PanelManager::Instance();
    ParticleManager::Instance();
    AnimationManager::Instance();
    TutorialManager::Instance();
    std::error_code ec;
    const fs::path before = fs::current_path(ec);
    fs::current_path(dir, ec);
    for (const std::string& file : files) {
        IDocumentLoad* walker = CreateDocumentLoad(file.c_str());
        walker->Load(file.c_str(), false);
        delete walker;
    }
    WaitForLoadingThreads();
    fs::current_path(before, ec);
    return testutil::WriteFileMap(out.string());
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fuzz_filemap_seeds OUT FIXTURES DEMO\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]), fixtures = fs::absolute(argv[2]), demo = fs::absolute(argv[3]);
    fuzz::Folder();
    fs::create_directories(out);
    int failures = 0, written = 0;
    std::vector<fs::path> areas;
    for (const auto& entry : fs::directory_iterator(fixtures))
        if (entry.is_directory()) areas.push_back(entry.path());
    std::sort(areas.begin(), areas.end());
    for (const fs::path& area : areas) {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(area))
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                files.push_back(fs::relative(entry.path(), area).string());
        if (files.empty()) continue;
        std::sort(files.begin(), files.end());
        if (WriteSeed(area, files, out / (area.filename().string() + ".data"))) ++written;
        else ++failures;
    }
    if (WriteSeed(demo, {"data/config.xml"}, out / "demo.data")) ++written;
    else ++failures;
    std::printf("fuzz_filemap_seeds: %d maps written\n", written);
    if (failures) std::fprintf(stderr, "fuzz_filemap_seeds: %d maps not written\n", failures);
    return failures ? 1 : 0;
}
