#include "gfx/Gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/Mouse.h"
#include "core/Timer.h"
#include "scene/Model.h"
#include "scene/Sprite.h"
#include "scene/SpriteText.h"
#include "scene/TransformNode.h"

using namespace platform::win;

namespace {
WindowHandle g_window = nullptr;
GfxFactory g_factory = nullptr;
GfxModelHooks g_modelHooks;
FullscreenCheckHook g_fullscreenCheck = nullptr;

constexpr int32_t kCursorSort = 0x0FFFFFFF;
constexpr int32_t kCaptionSort = 0x10000001;

Model* CreateModel(TransformNode* parent) {
    if (g_modelHooks.create) return g_modelHooks.create(parent);
    auto* model = new Model();
    model->SetParent(parent, false);
    return model;
}

// The point of the game's picture under the system pointer, read before a
// switch between window and full screen moves and scales the picture, and the
// pointer put back on it afterwards through the new client-to-screen mapping:
// the pointer stays on what it pointed at, not on the same screen point or
// (as some window systems do) the same client point.
class PointerOnPicture {
public:
    PointerOnPicture() {
        const WindowHandle window = Gfx::GetWindowHandle();
        Point origin{0, 0};
        Point pointer;
        valid_ = window && ClientToScreen(window, &origin) && GetCursorPos(&pointer);
        if (!valid_) return;
        // The pointer's pixel centre, so that a switch there and back returns
        // to the same pixel whatever the scales round to.
        const WinMouse* mouse = GetWinMouse();
        const Point client{pointer.x - origin.x, pointer.y - origin.y};
        const math::vector2 low = mouse->ToScreen(client);
        const math::vector2 high = mouse->ToScreen(Point{client.x + 1, client.y + 1});
        at_ = math::vector2((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f);
    }
    void Restore() const {
        if (valid_) GetWinMouse()->SetPosition(at_);
    }

private:
    bool valid_ = false;
    math::vector2 at_;
};

// Log-sized text (511 characters at most), as the log formats it.
std::string FormatText(const char* format, va_list args) {
    char text[512];
    platform::VFormat(text, sizeof text, format, args);
    return text;
}
}  // namespace

Gfx* SingletonFactory<Gfx>::Make() { return g_factory ? g_factory() : CreateGfxDX8(); }

void SetGfxFactory(GfxFactory factory) { g_factory = factory; }

void SetGfxModelHooks(const GfxModelHooks& hooks) { g_modelHooks = hooks; }

void SetFullscreenCheckHook(FullscreenCheckHook hook) { g_fullscreenCheck = hook; }

FullscreenCheckHook GetFullscreenCheckHook() { return g_fullscreenCheck; }

Gfx::Gfx() : batch_(kBatchEntries) {
    drawList_.reserve(kBatchEntries);
    runs_.reserve(4096);
}

Gfx::~Gfx() { Shutdown(); }

void Gfx::Shutdown() {
    dimConnection_.Disconnect();
    DeleteDebugTextSprite();
    if (root_) {
        ClipCursor(nullptr);
        if (TransformNode::GetSceneRoot() == root_) TransformNode::SetSceneRoot(nullptr);
        TransformNode* root = root_;
        root_ = nullptr;
        cursorNode_ = nullptr;
        root->Release();  // the whole scene goes with it
    }
    drawList_.clear();
    animated_.clear();
    DeleteFonts();
}

// ---- creation and set-up ----

WindowHandle Gfx::GetWindowHandle() { return g_window; }

void Gfx::AttachWindow(WindowHandle window, Rect* windowedRect, Rect* fullscreenRect, uint32_t windowedStyle,
                       uint32_t fullscreenStyle) {
    g_window = window;
    windowedRect_ = windowedRect;
    fullscreenRect_ = fullscreenRect;
    windowedStyle_ = windowedStyle;
    fullscreenStyle_ = fullscreenStyle;
}

bool Gfx::InitCommon(int32_t width, int32_t height, bool windowed, int32_t, bool, bool) {
    windowed_ = windowed;
    screenWidth_ = renderWidth_ = width;
    screenHeight_ = renderHeight_ = height;

    root_ = new TransformNode();
    TransformNode::SetSceneRoot(root_);
    root_->SetName("root");
    cursorNode_ = new TransformNode();
    cursorNode_->SetParent(root_, false);
    std::fputs("cursor created\n", stdout);
    std::fflush(stdout);

    DeleteDebugTextSprite();
    debugTextSprite_ = SpriteText::Create(nullptr);
    debugTextSprite_->SetOffset(math::vector2(10.0f, 10.0f));
    debugTextSprite_->SetAlign(5);
    debugTextSprite_->SetColor(0xFFFFFFFFu);

    dimConnection_.Connect(GetSignal(SIGNAL_SCREEN_DIM), &Gfx::OnDimSignal, this);
    systemCursor_ = ArrowCursor();

    Rect desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    const float desktopWidth = static_cast<float>(desktop.right - desktop.left);
    desktopAspect_ = desktopWidth > 0.0f ? static_cast<float>(desktop.bottom - desktop.top) / desktopWidth : 0.75f;
    if (wideScreenMode_ == 0) wideScreenMode_ = desktopAspect_ < 0.7f ? 2 : 1;
    if (desktopAspect_ > 0.75f) desktopAspect_ = 0.75f;
    return true;
}

// ---- display mode and sizes ----

void Gfx::SetFullscreen(bool fullscreen) {
    if (windowed_ != fullscreen) return;
    const PointerOnPicture pointer;
    windowed_ = !fullscreen;
    if (fullscreenRect_ && ResetDevice()) pointer.Restore();
}

void Gfx::SetDisplayMode(bool fullscreen, bool wide) {
    if (windowed_ && !fullscreen) return;  // a windowed display ignores the wide flag
    if (!windowed_ && fullscreen && wide && wideScreenMode_ == 2) return;
    if (!windowed_ && fullscreen && !wide && wideScreenMode_ == 1) return;
    const bool wasWindowed = windowed_;
    const PointerOnPicture pointer;
    windowed_ = !fullscreen;
    SetWideScreen(wide);
    if (!fullscreenRect_) return;
    if (windowed_ != wasWindowed) {
        if (ResetDevice()) pointer.Restore();
    } else {
        ClipCursorToScreen();
    }
}

void Gfx::SetWideScreen(bool wide) { wideScreenMode_ = wide ? 2 : 1; }

void Gfx::SetScreenSize(int32_t width, int32_t height) {
    screenWidth_ = width;
    screenHeight_ = height;
    ResetDevice();
}

void Gfx::SetRenderSize(int32_t width, int32_t height) {
    renderWidth_ = width;
    renderHeight_ = height;
}

void Gfx::GetScreenSize(int32_t* width, int32_t* height) const {
    if (width) *width = screenWidth_;
    if (height) *height = screenHeight_;
}

void Gfx::GetRenderSize(int32_t* width, int32_t* height) const {
    if (width) *width = renderWidth_;
    if (height) *height = renderHeight_;
}

// ---- scene and drawing ----

void Gfx::TraverseScene() {
    if (root_) root_->Render(this);
}

void Gfx::AddToDrawList(Sprite* sprite) {
    if (sprite->IsAnimated()) animated_.push_back(sprite);
    if (!sprite->IsOnScreen()) return;
    drawList_.push_back(sprite);
}

void Gfx::UpdateAnimatedSprites() {
    // Index-based: an update may destroy sprites, which empties their entries.
    for (size_t i = 0; i < animated_.size(); ++i)
        if (Sprite* s = animated_[i]) s->Update();
    animated_.clear();
}

void Gfx::RemoveAnimatedSprite(Sprite* sprite) {
    // Every entry: a sprite drawn twice in a frame is listed twice.
    for (Sprite*& s : animated_)
        if (s == sprite) s = nullptr;
}

void Gfx::RegisterSprite3D(Sprite3D* sprite) {
    if (std::find(sprites3D_.begin(), sprites3D_.end(), sprite) == sprites3D_.end()) sprites3D_.push_back(sprite);
}

void Gfx::UnregisterSprite3D(Sprite3D* sprite) {
    auto it = std::find(sprites3D_.begin(), sprites3D_.end(), sprite);
    if (it != sprites3D_.end()) sprites3D_.erase(it);
}

namespace {
// NaN sorts below every number, so the order stays total.
float OrderedX(float x) { return std::isnan(x) ? -INFINITY : x; }

template <class T>
int ThreeWay(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

int Gfx::CompareDrawOrder(const Sprite* a, const Sprite* b) {
    if (int c = ThreeWay(a->GetDrawKey(), b->GetDrawKey())) return c;
    // The sprite that was further right last frame first.
    if (int c = ThreeWay(OrderedX(b->GetFirstVertexX()), OrderedX(a->GetFirstVertexX()))) return c;
    // Later-created owners first, then later-created sprites.
    if (int c = ThreeWay(b->GetOwnerSerial(), a->GetOwnerSerial())) return c;
    return ThreeWay(b->GetSerial(), a->GetSerial());
}

void Gfx::ExtendBatchRun(int32_t texture, uint32_t blend, Sprite3D* custom) {
    if (custom) {
        run_.custom = true;
        run_.object = custom;
        run_.texture = -1;  // what an untextured NORMAL quad has: only the flag keeps them apart
        run_.blend = 0;
        if (run_.length > 0) runs_.push_back(run_.length);
        run_.length = 1;
        return;
    }
    // A quad never extends a custom draw's run, whatever the values.
    if (!run_.custom && texture == run_.texture && blend == run_.blend) {
        ++run_.length;
        return;
    }
    run_.custom = false;
    run_.object = nullptr;
    run_.texture = texture;
    run_.blend = blend;
    if (run_.length > 0) runs_.push_back(run_.length);
    run_.length = 1;
}

void Gfx::DrawCross(const math::vector2& centre, uint32_t argb, int32_t size) {
    const float half = static_cast<float>(size / 2);
    AddLine(math::vector2(centre.x - half, centre.y), math::vector2(centre.x + half, centre.y), argb);
    AddLine(math::vector2(centre.x, centre.y - half), math::vector2(centre.x, centre.y + half), argb);
}

// ---- cursor and caption ----

TransformNode* Gfx::FindCursorChild(const char* name) const {
    return cursorNode_ ? cursorNode_->FindByPath<Model>(name) : nullptr;
}

void Gfx::SetCursorModel(const char* name, CursorHandle cursor) {
    if (!cursorNode_) return;
    auto* model = static_cast<Model*>(FindCursorChild("_cursor_"));
    if (!model) {
        model = CreateModel(cursorNode_);
        if (!model) return;
        model->SetName("_cursor_");
    }
    if (g_modelHooks.load) g_modelHooks.load(model, name);
    model->SetSort(kCursorSort, false, false);
    if (cursor) systemCursor_ = cursor;
    if (cursorShown_)
        ShowCursor();
    else
        HideCursor();
}

void Gfx::ShowCursor() {
    cursorShown_ = true;
    TransformNode* model = FindCursorChild("_cursor_");
    if (useSystemCursor_) {
        SetCursor(systemCursor_ ? systemCursor_ : ArrowCursor());
        if (model) model->SetVisible(false);
    } else {
        SetCursor(nullptr);
        if (model) model->SetVisible(true);
    }
}

void Gfx::HideCursor() {
    cursorShown_ = false;
    if (TransformNode* model = FindCursorChild("_cursor_")) model->SetVisible(false);
    SetCursor(nullptr);
}

void Gfx::SetSystemCursor(bool on) {
    useSystemCursor_ = on;
    if (cursorShown_) ShowCursor();
}

void Gfx::SetCursorCaption(const char* text, const char* font, const math::vector2* offset) {
    if (!cursorNode_) return;
    auto* model = static_cast<Model*>(FindCursorChild("_caption_"));
    if (!model) {
        model = CreateModel(cursorNode_);
        if (!model) return;
        model->SetName("_caption_");
    }
    if (g_modelHooks.setText) g_modelHooks.setText(model, text, font, offset);
    model->SetSort(kCaptionSort, false, false);
}

void Gfx::RemoveCursorCaption() {
    if (TransformNode* caption = FindCursorChild("_caption_")) caption->Release();
}

// ---- dimming ----

void Gfx::OnDimSignal(bool on) { rampSpeed_ = on ? -kRampSpeed : kRampSpeed; }

void Gfx::DimNow() {
    brightness_ = kDimBrightness;
    rampSpeed_ = 0;
}

void Gfx::UndimNow() {
    brightness_ = kFullBrightness;
    rampSpeed_ = 0;
}

void Gfx::AdvanceDim() {
    if (rampSpeed_ == 0) return;
    brightness_ += Timer::Instance()->GetRealDelta() * static_cast<float>(rampSpeed_) * 1.0f;
    if (brightness_ <= kDimBrightness) {
        brightness_ = kDimBrightness;
        rampSpeed_ = 0;
    } else if (brightness_ >= kFullBrightness) {
        brightness_ = kFullBrightness;
        rampSpeed_ = 0;
    }
}

// ---- debugging aids ----

void Gfx::DebugPrint(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    if (!debugText_.empty()) debugText_ += "\n";
    debugText_ += text;
}

void Gfx::AddDebugMessage(uint32_t value, const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    debugMessages_.emplace_back(std::move(text), value);
}

void Gfx::ClearDebugText() {
    debugText_.clear();
    debugMessages_.clear();
}
