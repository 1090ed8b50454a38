/*
 * Applies the elements of the configuration file to the running program. Each handler is
 * registered under its element name at static initialisation, and its Begin reads the attributes
 * when the document walk meets that element. The results go to the Application, the music and
 * panel managers and the renderer. "Logo" elements fill the logo queue outside the full pass,
 * while a "Loading" element opens the loading screen and can start the phase that ends in
 * OnLoadingFinished.
 */
#include "app/Config.h"

#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "app/Application.h"
#include "core/Document.h"
#include "core/File.h"
#include "core/LoadData.h"
#include "core/Loading.h"
#include "core/Log.h"
#include "gfx/Gfx.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {
LoaderRegistration<InitialisationLoad> s_initialisationLoad("Initialisation");
LoaderRegistration<LogoLoad> s_logoLoad("Logo");
LoaderRegistration<DataLoad> s_dataLoad("Data");
LoaderRegistration<LoadingLoad> s_loadingLoad("Loading");
LoaderRegistration<AnimationsLoad> s_animationsLoad("Animations");
LoaderRegistration<LocalisationLoad> s_localisationLoad("Localisation");
LoaderRegistration<ThreadLoad> s_threadLoad("Thread");
LoaderRegistration<VersionLoad> s_versionLoad("Version");

// Version 0.1 stands until a "Version" element is met.
int32_t g_versionMajor = 0;
int32_t g_versionMinor = 1;

// The pass is told by the type of the data attached to the document. A file loaded through
// LoadData carries none, so it does not count as the full pass and its "Logo" elements are queued.
bool IsFullPass(IElementLoad* element) {
    IDocumentLoad* document = element->GetDocument();
    return document && dynamic_cast<NoLogo*>(document->GetData()) != nullptr;
}

// The pieces of a comma-separated list: an empty piece between two commas
// stays, a final empty piece is dropped.
std::vector<std::string> SplitFiles(const char* text) {
    // "a,,b," gives "a", "" and "b"; an empty text gives no pieces. Spaces are kept, and the text
    // must not be null.
    std::vector<std::string> pieces;
    std::string piece;
    for (const char* p = text; *p; ++p) {
        if (*p == ',') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += *p;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

void LoadingFinishedCallback(void* application, int32_t) {
    // The pointer is the Application that LoadingLoad passed to BeginLoading. The call is virtual,
    // so a game's override runs.
    static_cast<Application*>(application)->OnLoadingFinished();
}

// The configuration walk keeps the main loop from turning, so a new loading screen is drawn here
// at once.
void RenderOneFrame() {
    Gfx* gfx = Gfx::Instance();
    gfx->Render();
    gfx->UpdateAnimatedSprites();
}
}  // namespace

int32_t GetConfigVersionMajor() { return g_versionMajor; }
int32_t GetConfigVersionMinor() { return g_versionMinor; }

void ResetConfigVersion() {
    g_versionMajor = 0;
    g_versionMinor = 1;
}

void InitialisationLoad::Begin(ILoadable*, IElementLoad* element) {
    Application* app = Application::Get();
    const char* local = element->Attribute("local").AsString();
    const float fader = element->Attribute("fader").AsFloat();
    if (app) {
        app->SetLanguage(local ? local : "EN");
        app->SetOnline(element->Attribute("online").AsBool());
    }
    // A missing, zero or negative fader gives 3 seconds. It is set even without an application.
    MusicManager::Instance()->SetFadeTime(fader > 0.0f ? fader : 3.0f);
}

void LogoLoad::Begin(ILoadable*, IElementLoad* element) {
    Application* app = Application::Get();
    // The logos have already been shown by the time of the full pass.
    if (!app || IsFullPass(element)) return;
    Application::LogoRecord logo;
    if (const char* panel = element->Attribute("panel").AsString()) {
        // The files a logo panel needs are loaded before the logo is queued, so they are there
        // when it is shown.
        if (const char* files = element->Attribute("files").AsString()) {
            for (const std::string& file : SplitFiles(files)) {
                AnimationNameData name(file.c_str());
                app->LoadDataWith(file.c_str(), &name);
            }
        }
        logo.name = panel;
        logo.time = -1.0f;
        logo.hold = -1.0f;
        logo.kind = 1;
        logo.rotate = 0;
        logo.scale = 1.0f;
    } else {
        logo.name = element->Attribute("name").AsStdString();
        logo.time = element->Attribute("time").AsFloat();
        logo.hold = element->Attribute("hold").AsFloat();
        logo.kind = 0;
        logo.rotate = element->Attribute("rotate").AsInt();
        const float scale = element->Attribute("scale").AsFloat();
        // A missing or zero scale would shrink the image to nothing, so it becomes 1.
        logo.scale = scale == 0.0f ? 1.0f : scale;
    }
    app->AddLogo(logo);
}

void DataLoad::Begin(ILoadable*, IElementLoad* element) {
    const char* name = element->Attribute("name").AsString();
    Application* app = Application::Get();
    if (!name || !app) return;
    // A failure is reported and the walk goes on with the next element.
    if (!app->LoadData(name)) ReportError(StrFormat("can't load data:%s", name));
}

void LoadingLoad::Begin(ILoadable*, IElementLoad* element) {
    Application* app = Application::Get();
    if (!app) return;
    const std::string name = element->Attribute("name").AsStdString();
    // The loading screen opens panels and draws frames: only the main
    // thread may, while it draws its own frames beside a loading thread.
    if (IsLoadingThread()) {
        LogPrintf("loading screen on a loading thread:%s", name.c_str());
        return;
    }
    const auto mask = static_cast<uint32_t>(element->Attribute("val").AsInt());
    const float offset = element->Attribute("offset").AsFloat();
    const bool load = element->Attribute("load").AsBool();
    // Noted before the branches below, so that LoadConfig learns of every "Loading" element that
    // gets this far, whether it starts the loading or not.
    app->NoteLoadingElement(load, element->Attribute("load").AsString());

    // An open panel of the same name is released first, so the new one does not stand beside it.
    if (PaneObject* open = FindPanelNode(name.c_str())) open->Release();
    PaneObject* panel = PanelManager::Instance()->NewPanel(name.c_str(), nullptr);
    Gfx* gfx = Gfx::Instance();
    // Without a mask there is no panel or bar to track: loading may still start, and one frame
    // shows the screen.
    if (mask == 0) {
        if (load) gfx->BeginLoading(0, nullptr, nullptr, &LoadingFinishedCallback, app);
        RenderOneFrame();
        return;
    }
    PanelControlProgress* bar = app->FindProgressControl(panel);
    // The bar starts at the given offset; a panel without one leaves bar null, which is passed on
    // as it is.
    if (bar) bar->SetProgress(offset);
    if (load) {
        gfx->BeginLoading(mask, panel, bar, &LoadingFinishedCallback, app);
    } else {
        // A later screen with load off only moves the display to its own bar and draws it.
        gfx->SetLoadingBar(bar);
        RenderOneFrame();
    }
}

void AnimationsLoad::Begin(ILoadable*, IElementLoad* element) {
    const char* name = element->Attribute("name").AsString();
    Application* app = Application::Get();
    if (!name || !app) return;
    if (!app->LoadData(name)) ReportError(StrFormat("Can't load file:%s", name));
}

void LocalisationLoad::Begin(ILoadable*, IElementLoad* element) {
    const char* name = element->Attribute("name").AsString();
    // Without its texts every panel shows keys where words belong: the log
    // names the file that was looked for.
    if (!PanelManager::Instance()->LoadLocalisation(name))
        LogPrintf("can't load localisation:%s", name ? file::Localised(name).c_str() : "(no name)");
}

// Only lists the file with its weight; the walk starts when a later element asks for that name.
// "Thread" therefore has to stand before the element that loads the file.
void ThreadLoad::Begin(ILoadable*, IElementLoad* element) {
    const char* name = element->Attribute("name").AsString();
    Application* app = Application::Get();
    if (!name || !app) return;
    app->AddLoadingFile(name, element->Attribute("val").AsInt());
}

void VersionLoad::Begin(ILoadable*, IElementLoad* element) {
    // Stored before logging: major 1 and minor 4 for "Game" in English log "Application:Game 1.4
    // EN".
    g_versionMajor = element->Attribute("major").AsInt();
    g_versionMinor = element->Attribute("minor").AsInt();
    Application* app = Application::Get();
    LogPrintf("Application:%s %i.%i %s", app ? app->GetName() : "", g_versionMajor, g_versionMinor,
              app ? app->GetLanguage() : "EN");
}
