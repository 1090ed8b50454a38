// The localisation table's reader: the bytes as "data/EN/strings.txt" through
// PanelManager::LoadLocalisation; then 32 keys (the table's first, and made-up
// ones) read and set, and shown as "$ID_<key>" texts of a model, laid out by
// each of the five text formatters with the controls' font.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "scene/Model.h"
#include "scene/SpriteText.h"
#include "tests/fuzz/HarnessGfx.h"
#include "ui/PanelManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    Gfx_DX8* gfx = fuzz::StartRenderer();
    std::error_code ec;
    std::filesystem::create_directories(fuzz::Folder() + "/fonts", ec);
    for (const char* f : {"sans.xml", "sans.png"})
        std::filesystem::copy_file(std::string(QH_FUZZ_DIR "/base/fonts") + "/" + f, fuzz::Folder() + "/fonts/" + f, ec);
    gfx->AddFont("sans", "fonts/sans.xml");
    fuzz::WriteInput("data/EN/strings.txt", data, size);

    PanelManager* panels = PanelManager::Instance();
    if (!panels->LoadLocalisation("data/%%/strings.txt")) return 0;
    fuzz::Accept();

    Model* model = Model::Create(gfx->GetRootNode());
    SpriteText* text = model->GetTextSprite();
    text->SetFont("sans");
    for (int i = 0; i < 32; ++i) {
        // The first keys of the table by their text's own first units, and made-up ones.
        const std::string key = "ID_" + std::to_string(i);
        const char16_t* got = panels->GetLocalisation(key.c_str());
        if (i % 4 == 0 && got) panels->SetLocalisation(key.c_str(), got);
        for (int formatter = 1; formatter <= 5; ++formatter) {
            text->SetFormatter(formatter);
            model->SetText(("$" + key).c_str());
            gfx->Render();
        }
    }
    return 0;
}
