// The desktop shell: opening a web link in the user's browser, and setting the
// desktop's wallpaper. The game opens the link that "link.txt" beside it names
// when it closes; whoever can write that file must not choose what runs, so
// only a plain http(s) address goes out, as one argument of "xdg-open", never
// through a shell. A wallpaper goes to the desktop as a file:// address in
// one argument of "gsettings".
//
// Two backends (QH_SHELL=system|record, read by platform::Init): the system
// one starts "xdg-open" or "gsettings" and reaps them on a detached waiter;
// the record one starts nothing, keeps the argument vectors and the wallpaper
// calls, and writes "shell: <arguments>\n" ("shell: SetWallpaper <path>\n",
// "shell: ApplyChanges <flags>\n") to the debug output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// The longest link accepted, in bytes (the line buffer of "link.txt" less its end).
constexpr size_t kMaxLinkBytes = 1023;

// The text less its trailing CR, LF, blanks and tabs.
std::string_view TrimLineEnd(std::string_view text);

// True when the text, less its line end (TrimLineEnd), is an absolute http or
// https address (scheme in any letter case) with a host, made only of URL
// characters (letters, digits and -._~:/?#[]@!$&'()*+,;=%), at most
// kMaxLinkBytes long.
bool IsWebLink(std::string_view text);

// The wallpaper buffer's size in UTF-16 units, terminator included: a path
// must be shorter to be stored.
constexpr size_t kWallpaperBufferUnits = 260;

// "file://" + the UTF-8 path with each byte other than an ASCII letter,
// digit, '-', '.', '_', '~' or '/' as %XX (upper-case hex).
std::string FileUri(std::string_view utf8Path);

// True when the desktop named by XDG_CURRENT_DESKTOP (a ':'-separated list)
// is GNOME, Unity or Budgie (any letter case) and "gsettings" is an
// executable file in a folder of PATH. Starts nothing.
bool DesktopTakesWallpaper();

// Runs a program with its argument vector (argv[0] is the program, looked up
// on PATH); true when it was started. The wallpaper calls go through the
// backend too, so that a recording backend sees them.
class IShellBackend {
public:
    virtual ~IShellBackend() = default;
    virtual bool Run(const std::vector<std::string>& argv) = 0;
    // Whether a wallpaper can be set here (GetWallpaper's answer).
    virtual bool CanSetWallpaper() = 0;
    // SetWallpaper stored this path (UTF-8).
    virtual void WallpaperStored(const std::string& path) { (void)path; }
    // Puts the stored wallpaper (UTF-8 path, never empty) on the desktop;
    // true when that was started.
    virtual bool ApplyWallpaper(uint32_t flags, const std::string& path) = 0;
};

// posix_spawnp with the environment inherited and standard input, output and
// error on /dev/null; each child is reaped by a detached waiter thread.
class SystemBackend : public IShellBackend {
public:
    SystemBackend();
    ~SystemBackend() override;
    bool Run(const std::vector<std::string>& argv) override;
    // DesktopTakesWallpaper().
    bool CanSetWallpaper() override;
    // "gsettings set org.gnome.desktop.background picture-uri <URI>", then
    // the same for "picture-uri-dark" (FileUri of the path).
    bool ApplyWallpaper(uint32_t flags, const std::string& path) override;
    // Blocks until every child started so far has been reaped (tests).
    void WaitForChildren();

private:
    struct Children;
    std::shared_ptr<Children> children_;
};

// Every desktop takes a wallpaper here; nothing is started.
class RecordBackend : public IShellBackend {
public:
    bool Run(const std::vector<std::string>& argv) override;
    bool CanSetWallpaper() override { return true; }
    void WallpaperStored(const std::string& path) override;
    bool ApplyWallpaper(uint32_t flags, const std::string& path) override;
    const std::vector<std::vector<std::string>>& Calls() const { return calls_; }
    // "SetWallpaper <path>" and "ApplyChanges <flags>", in order.
    const std::vector<std::string>& WallpaperCalls() const { return wallpaperCalls_; }

private:
    std::vector<std::vector<std::string>> calls_;
    std::vector<std::string> wallpaperCalls_;
};

// The backend OpenLink and the wallpaper calls use; null restores the system
// backend (the stored wallpaper is forgotten whenever the backend changes).
void SetBackend(std::unique_ptr<IShellBackend> backend);
IShellBackend* GetBackend();

// QH_SHELL: "system" (the default) or "record"; another value gives a line on
// stderr and the default.
void InitFromEnvironment();

// Opens the link with "xdg-open" (the text trimmed as IsWebLink trims it);
// false, and nothing runs, for what IsWebLink refuses or when the program
// could not be started.
bool OpenLink(std::string_view url);

// The desktop wallpaper, in the shape of the desktop object the game was
// written for: read, store, apply. The main thread's.
// True when a wallpaper can be set here (the backend's CanSetWallpaper); the
// buffer then holds the path stored last, cut to kWallpaperBufferUnits - 1
// units (empty before any). False leaves the buffer alone. Starts nothing.
bool GetWallpaper(std::u16string& buffer);
// Stores the path for ApplyChanges; false, and nothing stored, when no
// wallpaper can be set here, the path is empty, holds a NUL or is not shorter
// than kWallpaperBufferUnits.
bool SetWallpaper(const std::u16string& path);
// Puts the stored path on the desktop (flags as the caller's desktop object
// takes them: 7 saves, generates and refreshes); false when no wallpaper can
// be set here, none is stored, or nothing could be started.
bool ApplyChanges(uint32_t flags);

}  // namespace platform::shell
