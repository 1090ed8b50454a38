// scene_probe render / models.
//
// render --data DIR --case NAME [--size WxH] [--dump-draw-list] [--out PNG]
//   DIR becomes the working folder and its models.xml is loaded; the scene is
//   built under the root of a headless renderer (black clear colour, timer
//   paused) and two frames are rendered, the second being the one reported:
//   --dump-draw-list prints its sorted draw list as "key lastx node", --out
//   writes the presented frame as an RGB PNG.
//
// models --data DIR --file FILE [--dump]
//   loads one model definition file (XML or .xmlb) and prints every entry of
//   the model registry with every field of its record.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/Timer.h"
#include "gfx/Gfx_DX8.h"
#include "gfx/ModelRegistry.h"
#include "platform/d3d/D3D.h"
#include "platform/sys/Fs.h"
#include "platform/sys/PngWrite.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "scene/Model.h"
#include "gfx/ModelDescriptor.h"
#include "scene/ModelLoad.h"
#include "scene/Sprite.h"
#include "tests/scene/RecordText.h"
#include "tests/scene/SceneCases.h"
#include "tests/tools/scene_probe/Probe.h"

namespace probe {
namespace {

// The device renderer, keeping each frame's draw list in the order it is drawn.
class RecordingGfx : public Gfx_DX8 {
public:
    void TraverseScene() override {
        Gfx_DX8::TraverseScene();
        sorted_ = drawList_;
        std::sort(sorted_.begin(), sorted_.end(),
                  [](const Sprite* a, const Sprite* b) { return CompareDrawOrder(a, b) < 0; });
    }
    const std::vector<Sprite*>& Sorted() const { return sorted_; }

private:
    std::vector<Sprite*> sorted_;
};

Gfx* MakeRecordingGfx() { return new RecordingGfx(); }

bool ParseSize(const std::string& text, int& w, int& h) {
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

bool EnterDataFolder(const Args& args) {
    if (args.Has("data") && !platform::SetWorkingDir(args.Get("data"))) {
        std::fprintf(stderr, "scene_probe: no data folder %s\n", args.Get("data").c_str());
        return false;
    }
    return true;
}

}  // namespace

int RunRender(const Args& args) {
    int width = 160, height = 120;
    if (args.Has("size") && !ParseSize(args.Get("size"), width, height)) {
        std::fprintf(stderr, "scene_probe: --size needs WxH\n");
        return 2;
    }
    if (!args.Has("case")) {
        std::fprintf(stderr, "scene_probe: render needs --case\n");
        return 2;
    }
    // Before the working folder changes.
    const std::string out = args.Has("out") ? std::filesystem::absolute(args.Get("out")).string() : "";
    if (!EnterDataFolder(args)) return 1;

    int result = 0;
    {
        LogEcho echo;
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        SetGfxFactory(&MakeRecordingGfx);
        auto* gfx = static_cast<RecordingGfx*>(Gfx::Instance());
        // The renderer announces its cursor on standard output while it
        // starts; the probe's standard output is its report alone, so the
        // announcement goes to the error stream with the log lines.
        FILE* const report = stdout;
        stdout = stderr;
        const bool started = gfx->Init(width, height, true, 32, false, true);
        stdout = report;
        if (!started) {
            std::fprintf(stderr, "scene_probe: the renderer did not start\n");
            result = 1;
        } else if (!LoadModelsFile("models.xml")) {
            std::fprintf(stderr, "scene_probe: cannot read models.xml\n");
            result = 1;
        } else if (!scenecases::Build(args.Get("case"), gfx->GetRootNode())) {
            std::fprintf(stderr, "scene_probe: unknown case %s\n", args.Get("case").c_str());
            result = 2;
        } else {
            gfx->SetClearColor(0xFF000000u);
            Timer::Instance()->SetPaused(true);
            // The first frame records every sprite's x: the second is sorted by it.
            for (int frame = 0; frame < 2; ++frame) {
                gfx->Render();
                gfx->UpdateAnimatedSprites();
            }
            if (args.Has("dump-draw-list")) {
                for (const Sprite* s : gfx->Sorted())
                    std::printf("%d %g %s\n", s->GetDrawKey(), static_cast<double>(s->GetFirstVertexX()),
                                s->GetOwner() ? s->GetOwner()->GetName() : "");
            }
            if (!out.empty()) {
                const platform::d3d::Image shown = gfx->GetDevice()->LastPresented();
                std::string error;
                if (!platform::WritePngFile(out, shown.pixels.data(), shown.width, shown.height, false, &error)) {
                    std::fprintf(stderr, "scene_probe: %s\n", error.c_str());
                    result = 1;
                }
            }
        }
        SingletonDestroyList::Global()->RunAll();
        SetGfxFactory(nullptr);
        platform::win::ResetForTests();
    }
    return result;
}

int RunModels(const Args& args) {
    if (!args.Has("file")) {
        std::fprintf(stderr, "scene_probe: models needs --file\n");
        return 2;
    }
    if (!EnterDataFolder(args)) return 1;
    int result = 0;
    {
        LogEcho echo;
        if (!LoadModelsFile(args.Get("file").c_str())) {
            std::fprintf(stderr, "scene_probe: cannot read %s\n", args.Get("file").c_str());
            result = 1;
        } else if (args.Has("dump")) {
            std::fputs(recordtext::Registry(*Gfx::Instance()->GetModelRegistry()).c_str(), stdout);
        }
        SingletonDestroyList::Global()->RunAll();
    }
    return result;
}

}  // namespace probe
