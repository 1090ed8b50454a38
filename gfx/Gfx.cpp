/*
 * Does the part of rendering that needs no device: it sets up and tears down the scene tree,
 * gathers and orders each frame's sprites, switches display modes, and runs the cursor, the
 * dimming ramp and the debug text. Scene objects are reached through g_scene, which has to be
 * installed before InitCommon for a root to exist. TraverseScene passes the renderer to the scene,
 * sprites come back through AddToDrawList, SortDrawList puts them in order, and ExtendBatchRun
 * counts queued entries into runs. Mode changes store their new state first and then call
 * ResetDevice, which the device renderer supplies.
 */
#include "gfx/Gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/Mouse.h"
#include "core/Timer.h"
#include "gfx/GfxHost.h"
#include "platform/d3d/D3D.h"
#include "platform/sys/Diag.h"

using namespace platform::win;

namespace {
// Process-wide and not owned: the setters below just overwrite these pointers, without a lock and
// without deleting the old object.
WindowHandle g_window = nullptr;
GfxFactory g_factory = nullptr;
FullscreenCheckHook g_fullscreenCheck = nullptr;
IGfxScene* g_scene = nullptr;
IGfxHost* g_host = nullptr;

constexpr int32_t kCursorSort = 0x0FFFFFFF;
constexpr int32_t kCaptionSort = 0x10000001;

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
        // The calls run left to right and stop at the first failure, so pointer holds a position
        // only when valid_ is true; otherwise Restore does nothing.
        valid_ = window && ClientToScreen(window, &origin) && GetCursorPos(&pointer);
        if (!valid_) return;
        // The pointer's pixel centre, so that a switch there and back returns
        // to the same pixel whatever the scales round to.
        const WinMouse* mouse = GetWinMouse();
        const Point client{pointer.x - origin.x, pointer.y - origin.y};
        const math::vector2 low = mouse->ToScreen(client);
        const math::vector2 high = mouse->ToScreen(Point{client.x + 1, client.y + 1});
        // With a one-to-one mapping, client x 10 maps to 10 and its neighbour to 11, so 10.5 is
        // kept.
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

IGfxScene* GetGfxScene() { return g_scene; }

void SetGfxScene(IGfxScene* scene) { g_scene = scene; }

IGfxHost* GetGfxHost() { return g_host; }

void SetGfxHost(IGfxHost* host) { g_host = host; }

void SetFullscreenCheckHook(FullscreenCheckHook hook) { g_fullscreenCheck = hook; }

FullscreenCheckHook GetFullscreenCheckHook() { return g_fullscreenCheck; }

Gfx::Gfx() : batch_(kBatchEntries) {
    drawList_.reserve(kBatchEntries);
    runs_.reserve(4096);
}

Gfx::~Gfx() { Shutdown(); }

void Gfx::Shutdown() {
    // Cut first, so that a dim signal sent during teardown cannot reach a half-dismantled
    // renderer.
    dimConnection_.Disconnect();
    DeleteDebugTextSprite();
    if (root_) {
        ClipCursor(nullptr);
        TransformNode* root = root_;
        // Both members are null before the tree is destroyed, so code called back from dying nodes
        // finds no root and no pointer node. It also makes a second Shutdown, from the base
        // destructor, skip this block.
        root_ = nullptr;
        cursorNode_ = nullptr;
        if (g_scene) g_scene->DestroyRoot(root);  // the whole scene goes with it
    }
    // Emptied after the tree is gone, because a dying sprite may still clear its entries in
    // animated_. The fonts follow last, when the scene's text sprites no longer need them.
    drawList_.clear();
    animated_.clear();
    DeleteFonts();
}

// ---- creation and set-up ----

WindowHandle Gfx::GetWindowHandle() { return g_window; }

// Stores the rectangle pointers, not copies, so both rectangles must outlive their use here. With
// a null fullscreenRect, SetFullscreen and SetDisplayMode change their flags but do not reset the
// device.
void Gfx::AttachWindow(WindowHandle window, Rect* windowedRect, Rect* fullscreenRect, uint32_t windowedStyle,
                       uint32_t fullscreenStyle) {
    g_window = window;
    SetPointerWindow(window);
    windowedRect_ = windowedRect;
    fullscreenRect_ = fullscreenRect;
    windowedStyle_ = windowedStyle;
    fullscreenStyle_ = fullscreenStyle;
}

bool Gfx::InitCommon(int32_t width, int32_t height, bool windowed, int32_t, bool, bool) {
    windowed_ = windowed;
    screenWidth_ = renderWidth_ = width;
    screenHeight_ = renderHeight_ = height;

    // Without an installed scene, the root, the pointer node and the debug sprite are null, and
    // InitCommon still returns true.
    root_ = g_scene ? g_scene->CreateRoot() : nullptr;
    cursorNode_ = root_ ? g_scene->CreatePointerNode(root_) : nullptr;
    platform::DebugOutput("cursor created\n");

    DeleteDebugTextSprite();
    debugTextSprite_ = g_scene ? g_scene->CreateDebugText() : nullptr;

    dimConnection_.Connect(GetSignal(SIGNAL_SCREEN_DIM), &Gfx::OnDimSignal, this);
    systemCursor_ = ArrowCursor();

    Rect desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    const float desktopWidth = static_cast<float>(desktop.right - desktop.left);
    // Height over width: 1920 x 1080 gives 0.5625, 1024 x 768 gives 0.75. A desktop without width
    // counts as 0.75, which avoids dividing by zero.
    desktopAspect_ = desktopWidth > 0.0f ? static_cast<float>(desktop.bottom - desktop.top) / desktopWidth : 0.75f;
    // Decides only while the mode is still 0, so an earlier SetWideScreen stands. 0.5625 chooses 2
    // (wide), 0.75 chooses 1.
    if (wideScreenMode_ == 0) wideScreenMode_ = desktopAspect_ < 0.7f ? 2 : 1;
    // A taller desktop is held to 4:3: 1280 x 1024 gives 0.8 and is stored as 0.75.
    if (desktopAspect_ > 0.75f) desktopAspect_ = 0.75f;
    return true;
}

// ---- display mode and sizes ----

void Gfx::SetFullscreen(bool fullscreen) {
    // The two flags have opposite senses, so equal values mean a change: windowed_ true with
    // fullscreen true goes on, windowed_ false with fullscreen true is already there.
    if (windowed_ != fullscreen) return;
    // Has to be constructed before the reset, while the mouse still maps through the old window
    // and picture sizes.
    const PointerOnPicture pointer;
    windowed_ = !fullscreen;
    if (fullscreenRect_ && ResetDevice()) pointer.Restore();
}

void Gfx::SetDisplayMode(bool fullscreen, bool wide) {
    if (windowed_ && !fullscreen) return;  // a windowed display ignores the wide flag
    // These two tests drop a request for the width already in use. An undecided mode 0 matches
    // neither and goes on.
    if (!windowed_ && fullscreen && wide && wideScreenMode_ == 2) return;
    if (!windowed_ && fullscreen && !wide && wideScreenMode_ == 1) return;
    const bool wasWindowed = windowed_;
    const PointerOnPicture pointer;
    windowed_ = !fullscreen;
    // Stored on the way back to a window too, so the wide flag of that call replaces the earlier
    // one.
    SetWideScreen(wide);
    if (!fullscreenRect_) return;
    if (windowed_ != wasWindowed) {
        if (ResetDevice()) pointer.Restore();
    } else {
        // Still full screen and only the width changed: no device reset, but the pointer's clip is
        // set again.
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
    if (root_ && g_scene) g_scene->RenderTree(root_, this);
}

void Gfx::AddToDrawList(Sprite* sprite) {
    // Sprites reach the list only through a scene.
    if (g_scene->IsAnimated(sprite)) animated_.push_back(sprite);
    // An off-screen sprite that animates is already in animated_ here, so its update still runs
    // and can bring it into view.
    if (!g_scene->IsOnScreen(sprite)) return;
    drawList_.push_back(sprite);
}

void Gfx::UpdateAnimatedSprites() {
    ++spriteUpdates_;
    // Index-based: an update may destroy sprites, which empties their entries.
    for (size_t i = 0; i < animated_.size(); ++i)
        if (Sprite* s = animated_[i]) g_scene->UpdateSprite(s);
    // Sprites join again through AddToDrawList, so one that the next traversal does not hand over
    // gets no further updates.
    animated_.clear();
}

// Entries are nulled rather than erased because UpdateAnimatedSprites may be in the middle of its
// loop; erasing would shift the entries and make it skip one.
void Gfx::RemoveAnimatedSprite(Sprite* sprite) {
    // Every entry: a sprite drawn twice in a frame is listed twice.
    for (Sprite*& s : animated_)
        if (s == sprite) s = nullptr;
}

void Gfx::RegisterSprite3D(GfxCustomDraw* sprite) {
    // Registering the same object twice keeps one entry, so a single UnregisterSprite3D removes it
    // completely.
    if (std::find(sprites3D_.begin(), sprites3D_.end(), sprite) == sprites3D_.end()) sprites3D_.push_back(sprite);
}

void Gfx::UnregisterSprite3D(GfxCustomDraw* sprite) {
    auto it = std::find(sprites3D_.begin(), sprites3D_.end(), sprite);
    if (it != sprites3D_.end()) sprites3D_.erase(it);
}

namespace {
// NaN sorts below every number, so the order stays total.
float OrderedX(float x) { return std::isnan(x) ? -INFINITY : x; }

// Uses comparisons instead of a subtraction, which could overflow or wrap for integer keys.
// ThreeWay(2, 5) gives -1.
template <class T>
int ThreeWay(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

// Returns at the first key that differs. Keys that sort descending are passed with b before a:
// lastX 300 in a and 100 in b compares 100 with 300, giving -1, so a is drawn first. Without
// OrderedX a NaN would tie with every number, breaking the consistent ordering std::sort requires.
int Gfx::CompareDrawOrder(const GfxDrawOrder& a, const GfxDrawOrder& b) {
    if (int c = ThreeWay(a.drawKey, b.drawKey)) return c;
    // The sprite that was further right last frame first.
    if (int c = ThreeWay(OrderedX(b.lastX), OrderedX(a.lastX))) return c;
    // Later-created owners first, then later-created sprites.
    if (int c = ThreeWay(b.ownerSerial, a.ownerSerial)) return c;
    // The last tie-break: std::sort does not keep equal elements in their order, so sprites that
    // tie elsewhere need differing serials for a steady picture.
    return ThreeWay(b.serial, a.serial);
}

int Gfx::CompareDrawOrder(const Sprite* a, const Sprite* b) {
    return CompareDrawOrder(g_scene->GetDrawOrder(a), g_scene->GetDrawOrder(b));
}

void Gfx::SortDrawList() {
    // The keys are read once per sprite, then the list is sorted by them.
    drawOrder_.clear();
    for (Sprite* sprite : drawList_) drawOrder_.emplace_back(g_scene->GetDrawOrder(sprite), sprite);
    std::sort(drawOrder_.begin(), drawOrder_.end(),
              [](const auto& a, const auto& b) { return CompareDrawOrder(a.first, b.first) < 0; });
    // drawOrder_ holds one pair per list entry, so the sorted sprites overwrite drawList_ in
    // place.
    for (size_t i = 0; i < drawOrder_.size(); ++i) drawList_[i] = drawOrder_[i].second;
}

// run_ is the open run and runs_ holds the lengths of the closed ones. Quads with textures 5, 5, 7
// and one blend word leave runs_ with 2 and run_.length at 1; the last run stays open, so whoever
// reads runs_ must add it.
void Gfx::ExtendBatchRun(int32_t texture, uint32_t blend, GfxCustomDraw* custom) {
    if (custom) {
        run_.custom = true;
        run_.object = custom;
        run_.texture = -1;  // what an untextured NORMAL quad has: only the flag keeps them apart
        run_.blend = 0;
        // Length 0 means that no run is open yet, so there is nothing to close.
        if (run_.length > 0) runs_.push_back(run_.length);
        run_.length = 1;
        return;
    }
    // A quad never extends a custom draw's run, whatever the values.
    if (!run_.custom && texture == run_.texture && blend == run_.blend && !platform::d3d::IsPickRecording()) {
        ++run_.length;
        return;
    }
    run_.custom = false;
    run_.object = nullptr;
    run_.texture = texture;
    run_.blend = blend;
    // Closes the previous run; this must come before length is set to 1 for the new one.
    if (run_.length > 0) runs_.push_back(run_.length);
    run_.length = 1;
}

void Gfx::DrawCross(const math::vector2& centre, uint32_t argb, int32_t size) {
    // Integer halving: size 5 gives 2, so each line spans 4 pixels from end to end.
    const float half = static_cast<float>(size / 2);
    AddLine(math::vector2(centre.x - half, centre.y), math::vector2(centre.x + half, centre.y), argb);
    AddLine(math::vector2(centre.x, centre.y - half), math::vector2(centre.x, centre.y + half), argb);
}

// ---- cursor and caption ----

TransformNode* Gfx::FindCursorChild(const char* name, bool create) const {
    // Null before InitCommon has made the pointer node, or without a scene; the callers then leave
    // the model or caption alone.
    return cursorNode_ && g_scene ? g_scene->GetPointerModel(cursorNode_, name, create) : nullptr;
}

void Gfx::SetCursorModel(const char* name, CursorHandle cursor) {
    TransformNode* model = FindCursorChild("_cursor_", true);
    // Without a model the call ends here, and the cursor handle is not taken over either.
    if (!model) return;
    g_scene->LoadPointerModel(model, name);
    g_scene->SetPointerSort(model, kCursorSort);
    if (cursor) systemCursor_ = cursor;
    // Applies the current state again, since the newly loaded model must be shown or hidden to
    // match cursorShown_ and useSystemCursor_.
    if (cursorShown_)
        ShowCursor();
    else
        HideCursor();
}

// Shows either the system cursor or the model, hiding the other, so that two pointers do not
// appear together.
void Gfx::ShowCursor() {
    cursorShown_ = true;
    TransformNode* model = FindCursorChild("_cursor_");
    if (useSystemCursor_) {
        SetCursor(systemCursor_ ? systemCursor_ : ArrowCursor());
        if (model) g_scene->SetPointerVisible(model, false);
    } else {
        SetCursor(nullptr);
        if (model) g_scene->SetPointerVisible(model, true);
    }
}

void Gfx::HideCursor() {
    cursorShown_ = false;
    if (TransformNode* model = FindCursorChild("_cursor_")) g_scene->SetPointerVisible(model, false);
    SetCursor(nullptr);
}

void Gfx::SetSystemCursor(bool on) {
    useSystemCursor_ = on;
    // While the cursor is hidden only the choice is stored; the next ShowCursor acts on it.
    if (cursorShown_) ShowCursor();
}

void Gfx::SetCursorCaption(const char* text, const char* font, const math::vector2* offset) {
    TransformNode* model = FindCursorChild("_caption_", true);
    if (!model) return;
    g_scene->SetPointerText(model, text, font, offset);
    g_scene->SetPointerSort(model, kCaptionSort);
}

void Gfx::RemoveCursorCaption() {
    // Looked up without create, so removing a caption that was not set does nothing.
    if (TransformNode* caption = FindCursorChild("_caption_")) g_scene->ReleasePointerModel(caption);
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
    // At full brightness, a frame of 0.016 s while dimming gives 255 - 0.016 x 255 = 250.92. The
    // whole way to 119 is 136 levels, about 0.53 s.
    brightness_ += Timer::Instance()->GetRealDelta() * static_cast<float>(rampSpeed_) * 1.0f;
    // A long frame can overshoot, so the value is held at the end it passed and a zero speed stops
    // the ramp.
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
    // The newline goes between entries, so the text neither starts nor ends with an added one.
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
