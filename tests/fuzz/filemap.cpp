// The file map: the bytes as "qh.data", read by the file-map loader with the
// five real mappers (renderer, panels, particles, animations, tutorials)
// registered; then every listed object is loaded and used as the document
// target uses what a definition made (tests/fuzz/UseObjects.h).
#include <cstdint>

#include "core/FileMap.h"
#include "core/Functors.h"
#include "core/Singleton.h"
#include "app/Application.h"
#include "tests/fuzz/Offline.h"
#include "tests/fuzz/UseObjects.h"

namespace {
class FuzzApp : public Application {
public:
    void OnClose() override {}
};

// The reader is made before main and outlives the input's singletons: its
// mapping and string tables go with the input.
struct MapReset {
    ~MapReset() { Singleton<FileMapperLoad>::Instance()->ResetForTests(); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapReset reset;
    fuzz::Input input;
    fuzz::KeepOffline();
    FuzzApp app;
    fuzz::WaitForLoadingAtEnd loading;
    Gfx* gfx = fuzz::StartRenderer();
    Functors::Instance()->Init();
    fuzz::WriteInput("qh.data", data, size);
    FileMapperLoad* loader = Singleton<FileMapperLoad>::Instance();
    if (!loader->LoadFile("qh.data")) return 0;
    fuzz::Accept();
    // The objects are used once every file is read (a loading thread may
    // still be walking one).
    WaitForLoadingThreads();
    fuzz::UseObjects(gfx);
    return 0;
}
