#include "game/Extras.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "audio/MusicManager.h"
#include "core/Log.h"
#include "core/Ref.h"
#include "game/PlayAnimationThen.h"
#include "game/WalktroughManager.h"
#include "gfx/Gfx.h"
#include "gfx/ModelDescriptor.h"
#include "platform/base/Text.h"
#include "platform/shell/Shell.h"
#include "platform/sys/Fs.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace extras {

namespace {

constexpr float kComicFade = 0.3f;
constexpr float kWallpaperFade = 0.5f;
// The desktop object took at most 100 UTF-16 units with the terminator: a
// longer path would reach the desktop cut or not at all.
constexpr size_t kMaxWallpaperPathUnits = 99;

// The wallpaper files: the small ones are the previews too. The files
// numbered 03 are not used.
const char* const kSmall[kWallpaperCount] = {"1280_00.jpg", "1280_01.jpg", "1280_02.jpg", "1280_04.jpg",
                                             "1280_05.jpg", "1280_06.jpg", "1280_07.jpg", "1280_08.jpg"};
const char* const kLarge[kWallpaperCount] = {"1920_00.jpg", "1920_01.jpg", "1920_02.jpg", "1920_04.jpg",
                                             "1920_05.jpg", "1920_06.jpg", "1920_07.jpg", "1920_08.jpg"};
// The preview pictures as the renderer opens them; the model record keeps a
// pointer, so the names live as long as the program.
const char* const kPreviews[kWallpaperCount] = {
    "wallpapers\\1280_00.jpg", "wallpapers\\1280_01.jpg", "wallpapers\\1280_02.jpg", "wallpapers\\1280_04.jpg",
    "wallpapers\\1280_05.jpg", "wallpapers\\1280_06.jpg", "wallpapers\\1280_07.jpg", "wallpapers\\1280_08.jpg"};

int32_t g_comicPage = 1;
ref<Model> g_shownComic;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Adds the book's frame and gives its caption the text, when the caption is there.
void OpenFrame(const char* caption) {
    if (!PanelManager::Instance()->AddPanel("FrameBig", nullptr)) LogPrintf("panel not found:%s", "FrameBig");
    TransformNode* root = TransformNode::GetSceneRoot();
    auto* title = root ? root->FindChild<PanelControl>("btn_CurChapter") : nullptr;
    if (!title) {
        LogPrintf("node not found:%s", "btn_CurChapter");
        return;
    }
    title->SetText(caption);
}

// A new model under the panel, on its layer, fading in.
Model* AddFadingModel(PaneObject* panel, const char* model, float fade) {
    Model* node = Model::Create(panel);
    node->SetLayer(panel->GetLayer(), true);
    if (!node->Load(model)) LogPrintf("model not found:%s", model);
    node->PlayAnimation("fadein", fade);
    return node;
}

void FadeOutAndRelease(Model* node, float fade) {
    if (node) PlayAnimationByNameThen(node, "fadeout", fade, &ReleaseNodeCallback);
}

// Shows the comic page on the open "Comix" panel.
void ShowComic() {
    PaneObject* panel = PanelManager::Instance()->FindPanel("Comix");
    if (!panel) {
        LogPrintf("panel not found:%s", "Comix");
        return;
    }
    FadeOutAndRelease(g_shownComic.Get(), kComicFade);
    char name[32];
    std::snprintf(name, sizeof name, "comik-%i", g_comicPage);
    Model* page = AddFadingModel(panel, name, kComicFade);
    page->SetPosition(math::vector2(640.0f, 512.0f));
    g_shownComic = page;
}

}  // namespace

const char* WallpaperFile(int32_t index, bool large) {
    if (index < 0 || index >= kWallpaperCount) return nullptr;
    return large ? kLarge[index] : kSmall[index];
}

int32_t GetComicPage() { return g_comicPage; }

void ResetComicPage() {
    g_comicPage = 1;
    g_shownComic = nullptr;
}

// ---- comics ----

void ComixCreated(PaneObject*) {
    OpenFrame("$ID_COMIX");
    ShowComic();
}

void ComixNextPrev(PanelControl* control) {
    if (!control) return;
    if (Contains(control->GetName(), "leftbtn")) {
        if (g_comicPage < 2) return;
        --g_comicPage;
    } else {
        if (g_comicPage > kComicPages - 1) return;
        ++g_comicPage;
    }
    ShowComic();
}

// ---- soundtrack ----

void SoundCreated(PaneObject*) { OpenFrame("$ID_SOUNDS"); }

void SoundButton(PanelControl* control) {
    if (!control) return;
    const std::string name = control->GetName();
    // The download buttons open nothing: no link leaves the game from here.
    if (Contains(name, "dwnl_")) return;
    if (Contains(name, "stop")) {
        PlayMusic("null", -1.0f);
        return;
    }
    MusicManager::Instance()->Play(name.c_str());
}

// ---- wallpapers ----

void WallpapersCreated(PaneObject*) {
    OpenFrame("$ID_WALLPAPERS");
    ShowWallpaper(-1);
}

void ShowWallpaper(int32_t index) {
    WalktroughManager* book = WalktroughManager::Instance();
    if (index < 0) index = book->wallpaperIndex;
    if (index >= kWallpaperCount) return;
    PaneObject* panel = PanelManager::Instance()->FindPanel("Wallpapers");
    if (!panel) {
        LogPrintf("panel not found:%s", "Wallpapers");
        return;
    }
    MODEL_DESCRIPTOR* record = Gfx::Instance()->AcquireModelDescriptor("WallPaperModel");
    if (!record || record->sprites.empty()) {
        LogPrintf("model not found:%s", "WallPaperModel");
        return;
    }
    FadeOutAndRelease(book->wallpaperPreview.Get(), kWallpaperFade);
    SPRITE_DESCRIPTOR& picture = record->sprites.front();
    picture.texture = kPreviews[index];
    picture.w = 1280;
    picture.h = 1024;
    picture.sort = -100;
    book->wallpaperPreview = AddFadingModel(panel, "WallPaperModel", kWallpaperFade);
}

void WallNextPrev(PanelControl* control) {
    if (!control) return;
    WalktroughManager* book = WalktroughManager::Instance();
    const std::string name = control->GetName();
    if (name == "leftbtn") {
        if (book->wallpaperIndex > 0) ShowWallpaper(--book->wallpaperIndex);
    } else if (name == "rightbtn") {
        if (book->wallpaperIndex < kWallpaperCount - 1) ShowWallpaper(++book->wallpaperIndex);
    } else if (name == "SetWallpaperBig" || name == "SetWallpaperSmall") {
        book->wallpaperLarge = name == "SetWallpaperBig";
        if (!PanelManager::Instance()->AddPanel("WallInstall", nullptr)) LogPrintf("panel not found:%s", "WallInstall");
    }
}

void QuestionButton(PanelControl* control) {
    if (control && std::strcmp(control->GetName(), "Yes") == 0) InstallWallpaper();
}

void InstallWallpaper() {
    WalktroughManager* book = WalktroughManager::Instance();
    const char* file = WallpaperFile(book->wallpaperIndex, book->wallpaperLarge);
    if (!file) return;
    const std::string module = platform::ModulePath();
    const size_t slash = platform::LastSeparator(module);
    const std::string folder = slash == std::string::npos ? std::string(".") : module.substr(0, slash);
    const std::string path = folder + "/wallpapers/" + file;
    const std::u16string wide = platform::FromUtf8(path);
    if (wide.size() > kMaxWallpaperPathUnits) {
        LogPrintf("wallpaper path too long:%s", path.c_str());
        return;
    }
    // The desktop is handed the path as UTF-16: a folder name in another
    // encoding would come back as a different path.
    if (!platform::IsUtf8(path)) {
        LogPrintf("wallpaper path not UTF-8:%s", path.c_str());
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        LogPrintf("wallpaper missing:%s", path.c_str());
        return;
    }
    // A desktop that takes no wallpaper leaves everything as it was, silently.
    std::u16string buffer;
    if (!platform::shell::GetWallpaper(buffer)) return;
    buffer = wide;
    if (!platform::shell::SetWallpaper(buffer)) return;
    platform::shell::ApplyChanges(7);
}

}  // namespace extras
