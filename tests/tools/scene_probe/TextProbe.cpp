// scene_probe text: resolved texts, laid-out characters and rendered text.
//
// text --data DIR [--bounds X0,Y0,X1,Y1] [--font NAME] [--align ALIGN]
//      [--text TEXT] [--key KEY] [--dump-text] [--dump-layout]
//      [--size WxH] [--out PNG]
//   DIR becomes the working folder; its fonts.xml and text.txt are loaded into
//   a headless renderer (black clear colour, timer paused). One model at
//   (0, 0) gets the local bounds, the font (registry name), the alignment (the
//   "align" vocabulary: "Center", "LEFT|TOP|EXPAND", ...) and the text: a
//   text beginning "$ID_" through Model::SetText, any other as UTF-16 through
//   Model::SetTextW.
//   --key prints the localised text of KEY; --dump-text the wide text handed
//   to the text sprite; both as UTF-8 with line breaks written "\n".
//   --dump-layout prints "index char left,top-right,bottom colour" per
//   laid-out character. --out renders two frames of --size (160x120 by
//   default) and writes the second as an RGB PNG.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Loader.h"
#include "core/Singleton.h"
#include "core/Timer.h"
#include "gfx/Gfx_DX8.h"
#include "platform/d3d/D3D.h"
#include "platform/sys/Fs.h"
#include "platform/sys/PngWrite.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/scene/text/TextScene.h"
#include "tests/tools/scene_probe/Probe.h"
#include "ui/PanelManager.h"

namespace probe {
namespace {

// fonts.xml and text.txt of the working folder; false with the reason in *error.
bool LoadData(std::string* error) {
    if (!WalkDocument("fonts.xml")) {
        *error = "cannot read fonts.xml";
        return false;
    }
    if (!PanelManager::Instance()->LoadLocalisation("text.txt")) {
        *error = "cannot read text.txt";
        return false;
    }
    return true;
}

bool ParseBounds(const std::string& text, math::rect& out) {
    float v[4];
    char end = 0;
    if (std::sscanf(text.c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &end) != 4) return false;
    out = math::rect(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace

int RunText(const Args& args) {
    int width = 160, height = 120;
    if (args.Has("size") && (std::sscanf(args.Get("size").c_str(), "%dx%d", &width, &height) != 2 || width <= 0 ||
                             height <= 0)) {
        std::fprintf(stderr, "scene_probe: --size needs WxH\n");
        return 2;
    }
    textscene::Options options;
    if (args.Has("bounds") && !ParseBounds(args.Get("bounds"), options.bounds)) {
        std::fprintf(stderr, "scene_probe: --bounds needs x0,y0,x1,y1\n");
        return 2;
    }
    options.font = args.Get("font");
    if (args.Has("align")) {
        options.hasAlign = true;
        options.align = ParseAlign(args.Get("align").c_str());
    }
    options.hasText = args.Has("text");
    options.text = args.Get("text");
    // Before the working folder changes.
    const std::string out = args.Has("out") ? std::filesystem::absolute(args.Get("out")).string() : "";
    if (args.Has("data") && !platform::SetWorkingDir(args.Get("data"))) {
        std::fprintf(stderr, "scene_probe: no data folder %s\n", args.Get("data").c_str());
        return 1;
    }

    int result = 0;
    {
        LogEcho echo;
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        auto* gfx = static_cast<Gfx_DX8*>(Gfx::Instance());
        // The renderer announces its cursor on standard output; the probe's
        // standard output is its report alone.
        FILE* const report = stdout;
        stdout = stderr;
        const bool started = gfx->Init(width, height, true, 32, false, true);
        stdout = report;
        std::string error;
        if (!started) {
            std::fprintf(stderr, "scene_probe: the renderer did not start\n");
            result = 1;
        } else if (!LoadData(&error)) {
            std::fprintf(stderr, "scene_probe: %s\n", error.c_str());
            result = 1;
        } else {
            if (args.Has("key")) {
                const char16_t* text = PanelManager::Instance()->GetLocalisation(args.Get("key").c_str());
                std::printf("%s\n", textscene::Printable(text ? text : u"").c_str());
            }
            gfx->SetClearColor(0xFF000000u);
            Timer::Instance()->SetPaused(true);
            textscene::RecordingModel* model = textscene::Build(gfx->GetRootNode(), options);
            if (args.Has("dump-text")) std::printf("%s\n", textscene::Printable(model->shown).c_str());
            if (args.Has("dump-layout")) std::fputs(textscene::Layout(model->GetTextSprite()).c_str(), stdout);
            if (!out.empty()) {
                for (int frame = 0; frame < 2; ++frame) {
                    gfx->Render();
                    gfx->UpdateAnimatedSprites();
                }
                const platform::d3d::Image shown = gfx->GetDevice()->LastPresented();
                if (!platform::WritePngFile(out, shown.pixels.data(), shown.width, shown.height, false, &error)) {
                    std::fprintf(stderr, "scene_probe: %s\n", error.c_str());
                    result = 1;
                }
            }
        }
        SingletonDestroyList::Global()->RunAll();
        platform::win::ResetForTests();
    }
    return result;
}

}  // namespace probe
