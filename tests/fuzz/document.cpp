// Definition documents: the bytes as "in.xmlb" when they begin "_NIB", else
// as "in.xml", walked with the real loaders (every vocabulary registered
// before main) through the data loader; then every object they defined is
// used (tests/fuzz/UseObjects.h). A binary walk makes at most one loader per
// 16 bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Document.h"
#include "core/Functors.h"
#include "app/Application.h"
#include "tests/fuzz/Offline.h"
#include "tests/fuzz/UseObjects.h"

namespace {
// The application the configuration's elements ("Data", "Logo", ...) reach:
// nested data files go through its data loader.
class FuzzApp : public Application {
public:
    void OnClose() override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    fuzz::KeepOffline();
    FuzzApp app;
    fuzz::WaitForLoadingAtEnd loading;
    Gfx* gfx = fuzz::StartRenderer();
    Functors::Instance()->Init();
    const bool binary = size >= 4 && std::memcmp(data, "_NIB", 4) == 0;
    const char* path = binary ? "in.xmlb" : "in.xml";
    fuzz::WriteInput(path, data, size);
    IDocumentLoad* walker = CreateDocumentLoad(path);
    const bool ok = walker->Load(path, false);
    if (binary && walker->GetLoaders().size() > size / 16) {
        std::fprintf(stderr, "document: %zu loaders from %zu bytes\n", walker->GetLoaders().size(), size);
        std::abort();
    }
    delete walker;
    if (!ok) return 0;
    fuzz::Accept();
    // The objects are used once every file is read (a loading thread may
    // still be walking one).
    WaitForLoadingThreads();
    fuzz::UseObjects(gfx);
    return 0;
}
