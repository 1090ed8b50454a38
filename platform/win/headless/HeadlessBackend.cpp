/*
 * Backs the window layer without any native window: what a real window system would hold lives in
 * plain members instead. Placements are stored per window handle, while the pointer, its clip and
 * the desktop size follow one clamping rule. Message boxes, traced calls and requests to simulated
 * other instances go into one shared log in the order they happen, which CallTexts reads back.
 * Input methods pass straight to the simulate functions, and the backend registers itself under
 * "headless" during static initialization.
 */
#include <algorithm>

#include "platform/win/Backends.h"
#include "platform/win/Headless.h"
#include "platform/win/Internal.h"

namespace platform::win {

// Shares ownership of both the instance entry and the log, so a proxy that outlives the backend
// still has valid objects to write to.
class HeadlessBackend::Proxy final : public IInstanceProxy {
public:
    Proxy(std::shared_ptr<Other> other, std::shared_ptr<std::vector<RecordedCall>> calls)
        : other_(std::move(other)), calls_(std::move(calls)) {}
    bool Send(const char* request) override {
        // A null request is logged as empty text; constructing a std::string from null would be
        // undefined.
        const std::string text = request ? request : "";
        if (text == "show") ++other_->shows;
        calls_->push_back(RecordedCall{"OtherInstance", other_->className + ", " + other_->title + ": " + text});
        return true;
    }

private:
    std::shared_ptr<Other> other_;
    std::shared_ptr<std::vector<RecordedCall>> calls_;
};

// The log is created here so that calls_ can be dereferenced without a null check.
HeadlessBackend::HeadlessBackend()
    : cursor_(ArrowCursor()), calls_(std::make_shared<std::vector<RecordedCall>>()) {}

HeadlessBackend::~HeadlessBackend() = default;

// The simulate:: qualifier matters in these forwarders: an unqualified call would find the member
// itself and recurse without end.
void HeadlessBackend::MoveMouse(int x, int y) { simulate::MoveMouse(x, y); }
void HeadlessBackend::Press(MouseButton button) { simulate::Press(button); }
void HeadlessBackend::Release(MouseButton button) { simulate::Release(button); }
void HeadlessBackend::DoubleClick(MouseButton button) { simulate::DoubleClick(button); }
void HeadlessBackend::KeyDown(uint8_t vk, std::u16string_view text) { simulate::KeyDown(vk, text); }
void HeadlessBackend::KeyUp(uint8_t vk) { simulate::KeyUp(vk); }
void HeadlessBackend::AltEnter() { simulate::AltEnter(); }
void HeadlessBackend::Focus(bool on) { simulate::Focus(on); }
void HeadlessBackend::Minimize() { simulate::Minimize(); }
void HeadlessBackend::Restore() { simulate::Restore(); }
void HeadlessBackend::Close() { simulate::Close(); }

void HeadlessBackend::SetDesktop(int width, int height) {
    // At least one pixel each way keeps the bounds non-empty. Shrinking an unclipped 1024x768
    // desktop to 800x600 moves a pointer at (900, 700) to (799, 599).
    desktopWidth_ = std::max(width, 1);
    desktopHeight_ = std::max(height, 1);
    pointer_ = ClampToClip(pointer_);
}

void HeadlessBackend::AddOtherInstance(const std::string& className, const std::string& title) {
    auto other = std::make_shared<Other>();
    other->className = className;
    other->title = title;
    others_.push_back(std::move(other));
}

// Sums over duplicates, although FindOtherInstance hands out only the first match.
int HeadlessBackend::ShowRequests(const std::string& className, const std::string& title) const {
    int shows = 0;
    for (const auto& other : others_)
        if (other->className == className && other->title == title) shows += other->shows;
    return shows;
}

std::vector<std::string> HeadlessBackend::CallTexts(const std::string& name) const {
    std::vector<std::string> texts;
    for (const RecordedCall& call : *calls_)
        if (name.empty() || call.name == name) texts.push_back(call.Text());
    return texts;
}

// Without a clip the caller's rectangle is left untouched, so check the result before reading it.
bool HeadlessBackend::Clipped(Rect* clip) const {
    if (clipped_ && clip) *clip = clip_;
    return clipped_;
}

// The result points into natives_ and must not be used after DestroyNative for that window.
const WindowPlacement* HeadlessBackend::NativePlacement(WindowHandle window) const {
    auto it = natives_.find(window);
    return it == natives_.end() ? nullptr : &it->second;
}

bool HeadlessBackend::CreateNative(WindowHandle window, const char* title, const WindowPlacement& placement) {
    (void)title;
    natives_[window] = placement;
    return true;
}

void HeadlessBackend::DestroyNative(WindowHandle window) { natives_.erase(window); }

void HeadlessBackend::ApplyPlacement(WindowHandle window, const WindowPlacement& placement) {
    // Looks up with find because operator[] would add an entry for a window that was never
    // created.
    auto it = natives_.find(window);
    if (it != natives_.end()) it->second = placement;
}

// With no other program on the desktop, a shown window gets the focus at once.
void HeadlessBackend::Activate(WindowHandle window) {
    (void)window;
    input::Activate(true);
}

void HeadlessBackend::Raise(WindowHandle window) { (void)window; }

void HeadlessBackend::SetIcon(WindowHandle window, IconHandle icon, bool big) { (void)window, (void)icon, (void)big; }

DisplayMode HeadlessBackend::DesktopMode() { return DisplayMode{desktopWidth_, desktopHeight_, DisplayFormat::X8R8G8B8}; }

std::vector<DisplayMode> HeadlessBackend::Modes() {
    std::vector<DisplayMode> modes = {{640, 480, DisplayFormat::X8R8G8B8},
                                      {800, 600, DisplayFormat::X8R8G8B8},
                                      {1024, 768, DisplayFormat::X8R8G8B8}};
    const DisplayMode desktop = DesktopMode();
    if (std::find(modes.begin(), modes.end(), desktop) == modes.end()) modes.push_back(desktop);
    std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        // The 64-bit product avoids int overflow. Equal areas fall back to width: 800x600 and
        // 1200x400 both cover 480000 pixels, so 800x600 comes first.
        const int64_t areaA = int64_t{a.width} * a.height, areaB = int64_t{b.width} * b.height;
        return areaA != areaB ? areaA < areaB : a.width < b.width;
    });
    return modes;
}

Point HeadlessBackend::ClampToClip(Point p) const {
    Rect bounds{0, 0, desktopWidth_, desktopHeight_};
    if (clipped_) bounds = clip_;
    // Right and bottom are exclusive: with a clip from 100 to 200, x = 250 becomes 199. The inner
    // max covers an empty clip: left = right = 10 gives 10 rather than 9.
    p.x = std::max(bounds.left, std::min(p.x, std::max(bounds.left, bounds.right - 1)));
    p.y = std::max(bounds.top, std::min(p.y, std::max(bounds.top, bounds.bottom - 1)));
    return p;
}

void HeadlessBackend::WarpPointer(Point screen) { pointer_ = ClampToClip(screen); }

// Scripted positions are taken as given (a test may place the pointer outside the client).
void HeadlessBackend::NotePointer(Point screen) { pointer_ = screen; }

void HeadlessBackend::ClipPointer(const Rect* screen) {
    // Set before the clamp, which reads both clipped_ and clip_. Releasing leaves the pointer
    // where it is.
    clipped_ = screen != nullptr;
    if (screen) {
        clip_ = *screen;
        pointer_ = ClampToClip(pointer_);
    }
}

void HeadlessBackend::Present(WindowHandle window, const uint32_t* argb, int width, int height, int pitchBytes,
                              bool vsync, int changedY0, int changedY1) {
    // The layer keeps the frame itself (LastPresented).
    (void)window, (void)argb, (void)width, (void)height, (void)pitchBytes;
    ++presents_;
    lastVsync_ = vsync;
    // Stored as passed, not limited to the frame height.
    lastRows_ = {changedY0, changedY1};
}

void HeadlessBackend::ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
    (void)owner, (void)type;
    // Logged before the hook runs, so the hook can already find the entry. Both text and caption
    // must be non-null.
    calls_->push_back(RecordedCall{"MessageBox", std::string(caption) + ", " + text});
    if (holdBoxes_) holdBoxes_();
}

std::unique_ptr<IInstanceProxy> HeadlessBackend::FindOtherInstance(const char* className, const char* title) {
    // The proxy gets the entry itself, not a copy, so its "show" requests are counted by
    // ShowRequests.
    for (const auto& other : others_)
        if (other->className == className && other->title == title) return std::make_unique<Proxy>(other, calls_);
    return nullptr;
}

void HeadlessBackend::Trace(const char* call, const std::string& args) {
    calls_->push_back(RecordedCall{call, args});
}

// Null when no backend is set or another kind is active.
HeadlessBackend* Headless() { return dynamic_cast<HeadlessBackend*>(L().backend.get()); }

namespace {
// Always built: the window layer's fallback, and QH_VIDEO=headless.
const bool g_registered = (RegisterWindowBackend({"headless", false,
                                                  [](std::vector<std::string>*) -> std::unique_ptr<IWindowBackend> {
                                                      return std::make_unique<HeadlessBackend>();
                                                  },
                                                  nullptr}),
                           true);
}  // namespace

}  // namespace platform::win
