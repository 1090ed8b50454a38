/*
 * Opens web links and sets the desktop wallpaper by handing argument lists to a replaceable
 * backend. The free functions check their input first; the system backend then spawns xdg-open or
 * gsettings, while the recording one logs and remembers the calls. A wallpaper change takes two
 * steps in order: SetWallpaper stores the path, then ApplyChanges hands it to the backend. The
 * stored path and the backend are process-wide, and replacing the backend clears the path.
 */
#include "platform/shell/Shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/sys/Diag.h"
#include "platform/sys/Thread.h"

// POSIX leaves this declaration to the program; Run passes it on so that a child gets this
// process's environment.
extern char** environ;

namespace platform::shell {

namespace {

std::unique_ptr<IShellBackend>& Backend() {
    static std::unique_ptr<IShellBackend> backend;
    return backend;
}

bool IsBlank(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsUrlChar(char c) {
    if (IsAsciiLetter(c) || (c >= '0' && c <= '9')) return true;
    for (const char* p = "-._~:/?#[]@!$&'()*+,;=%"; *p; ++p)
        if (c == *p) return true;
    return false;
}

// The scheme's length with its "://" when the text starts with http:// or
// https:// in any letter case, else 0.
size_t SchemeLength(std::string_view text) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (text.size() < scheme.size()) continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == scheme[i];
        }
        if (same) return scheme.size();
    }
    return 0;
}

// The host of an authority "[userinfo@]host[:port]".
std::string_view HostOf(std::string_view authority) {
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // A colon inside brackets belongs to an IPv6 address: "[::1]:80" gives "[::1]", and a bare
    // "[::1]" stays whole because its last colon lies before the bracket.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket))
        authority = authority.substr(0, colon);
    return authority;
}

// The path SetWallpaper stored (UTF-16, as the caller gave it).
std::u16string& StoredWallpaper() {
    static std::u16string path;
    return path;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Whether an executable file of that name lies in a folder of PATH.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (true) {
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty PATH entry means the current folder: "/usr/bin::/bin" tries "/usr/bin", "." and
        // "/bin".
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat info;
        // The file type is checked because a folder can pass the X_OK test too.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

std::string FileUri(std::string_view utf8Path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char ch : utf8Path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (IsAsciiLetter(ch) || (c >= '0' && c <= '9') || ch == '-' || ch == '.' || ch == '_' || ch == '~' ||
            ch == '/') {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// The variable is a colon-separated list, so "ubuntu:GNOME" matches on its second name. gsettings
// must be on PATH because the system backend's ApplyWallpaper runs it.
bool DesktopTakesWallpaper() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktop) return false;
    bool family = false;
    std::string_view rest(desktop);
    while (!family) {
        const size_t colon = rest.find(':');
        const std::string_view name = rest.substr(0, colon);
        family = SameIgnoringAsciiCase(name, "GNOME") || SameIgnoringAsciiCase(name, "Unity") ||
                 SameIgnoringAsciiCase(name, "Budgie");
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return family && OnPath("gsettings");
}

std::string_view TrimLineEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsWebLink(std::string_view text) {
    text = TrimLineEnd(text);
    if (text.empty() || text.size() > kMaxLinkBytes) return false;
    for (char c : text)
        if (!IsUrlChar(c)) return false;
    const size_t scheme = SchemeLength(text);
    if (scheme == 0) return false;
    std::string_view rest = text.substr(scheme);
    const size_t end = rest.find_first_of("/?#");
    return !HostOf(rest.substr(0, end)).empty();
}

// ---- system backend ----

struct SystemBackend::Children {
    std::mutex mutex;
    std::condition_variable reaped;
    int running = 0;
};

SystemBackend::SystemBackend() : children_(std::make_shared<Children>()) {}

// Waiters still running keep the shared count alive; nothing waits here.
SystemBackend::~SystemBackend() = default;

// True means that the program was started, not that it succeeded: its exit status is dropped. No
// shell reads the arguments.
bool SystemBackend::Run(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // The pointers refer to argv's own strings, which outlive the spawn call; the closing null
    // ends the list.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, and looks the program
    // up on PATH.
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;

    {
        std::lock_guard<std::mutex> lock(children_->mutex);
        // Counted before the waiter starts, so the waiter's decrement cannot come first and
        // WaitForChildren sees the child once Run has returned.
        ++children_->running;
    }
    // The waiter holds its own reference, so the count outlives a backend destroyed while the
    // child still runs.
    std::shared_ptr<Children> children = children_;
    Thread::StartDetached(
        [children, pid] {
            int status = 0;
            // A signal may interrupt the wait; without the retry the child could stay a zombie and
            // still be counted as gone.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            std::lock_guard<std::mutex> lock(children->mutex);
            --children->running;
            children->reaped.notify_all();
        },
        "shell waiter");
    return true;
}

bool SystemBackend::CanSetWallpaper() { return DesktopTakesWallpaper(); }

bool SystemBackend::ApplyWallpaper(uint32_t, const std::string& path) {
    // The flags of the old desktop object (save, generate, refresh) have one
    // meaning here: set both keys, which the desktop saves and shows itself.
    const std::string uri = FileUri(path);
    bool started = true;
    // Run stands before && so that the second key is tried even when the first could not be
    // started.
    for (const char* key : {"picture-uri", "picture-uri-dark"})
        started = Run({"gsettings", "set", "org.gnome.desktop.background", key, uri}) && started;
    return started;
}

// Blocks without a time limit until the count is zero, so a helper that never exits holds the
// caller here.
void SystemBackend::WaitForChildren() {
    std::unique_lock<std::mutex> lock(children_->mutex);
    children_->reaped.wait(lock, [this] { return children_->running == 0; });
}

// ---- record backend ----

bool RecordBackend::Run(const std::vector<std::string>& argv) {
    calls_.push_back(argv);
    std::string line = "shell:";
    for (const std::string& a : argv) line += " " + a;
    line += "\n";
    DebugOutput(line.c_str());
    return true;
}

void RecordBackend::WallpaperStored(const std::string& path) {
    wallpaperCalls_.push_back("SetWallpaper " + path);
    DebugOutput(("shell: " + wallpaperCalls_.back() + "\n").c_str());
}

bool RecordBackend::ApplyWallpaper(uint32_t flags, const std::string&) {
    wallpaperCalls_.push_back("ApplyChanges " + std::to_string(flags));
    DebugOutput(("shell: " + wallpaperCalls_.back() + "\n").c_str());
    return true;
}

// ---- the backend in use ----

void SetBackend(std::unique_ptr<IShellBackend> backend) {
    // The old backend is destroyed here, so pointers from an earlier GetBackend become invalid.
    // With the path cleared, ApplyChanges fails until SetWallpaper succeeds again.
    Backend() = std::move(backend);
    StoredWallpaper().clear();
}

// Creates the system backend when none is installed; the caller does not own the returned pointer.
IShellBackend* GetBackend() {
    std::unique_ptr<IShellBackend>& backend = Backend();
    if (!backend) backend = std::make_unique<SystemBackend>();
    return backend.get();
}

void InitFromEnvironment() {
    const char* asked = std::getenv("QH_SHELL");
    std::string mode = asked && *asked ? asked : "system";
    if (mode != "system" && mode != "record") {
        std::fprintf(stderr, "QH_SHELL: unknown backend '%s' (system or record); using the default\n", mode.c_str());
        mode = "system";
    }
    if (mode == "record") SetBackend(std::make_unique<RecordBackend>());
    else SetBackend(std::make_unique<SystemBackend>());
}

// The link travels as a single argument, so '&' or ';' in it reaches xdg-open literally.
bool OpenLink(std::string_view url) {
    if (!IsWebLink(url)) return false;
    return GetBackend()->Run({"xdg-open", std::string(TrimLineEnd(url))});
}

// Gives the path last stored by SetWallpaper, empty if there is none, and does not ask the
// desktop. On false the buffer is left untouched.
bool GetWallpaper(std::u16string& buffer) {
    if (!GetBackend()->CanSetWallpaper()) return false;
    buffer = StoredWallpaper().substr(0, kWallpaperBufferUnits - 1);
    return true;
}

bool SetWallpaper(const std::u16string& path) {
    IShellBackend* backend = GetBackend();
    if (!backend->CanSetWallpaper()) return false;
    // A refused path leaves the earlier one stored, so a later ApplyChanges would still use that
    // one.
    if (path.empty() || path.size() >= kWallpaperBufferUnits || path.find(u'\0') != std::u16string::npos)
        return false;
    StoredWallpaper() = path;
    backend->WallpaperStored(ToUtf8(path));
    return true;
}

// Passes the flags on unchanged: the system backend ignores them and the recording one logs them.
bool ApplyChanges(uint32_t flags) {
    IShellBackend* backend = GetBackend();
    if (!backend->CanSetWallpaper() || StoredWallpaper().empty()) return false;
    return backend->ApplyWallpaper(flags, ToUtf8(StoredWallpaper()));
}

}  // namespace platform::shell
