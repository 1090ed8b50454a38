#include "platform/shell/Shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/sys/Diag.h"
#include "platform/sys/Thread.h"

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
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket))
        authority = authority.substr(0, colon);
    return authority;
}

}  // namespace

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

bool SystemBackend::Run(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;

    {
        std::lock_guard<std::mutex> lock(children_->mutex);
        ++children_->running;
    }
    std::shared_ptr<Children> children = children_;
    Thread::StartDetached(
        [children, pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            std::lock_guard<std::mutex> lock(children->mutex);
            --children->running;
            children->reaped.notify_all();
        },
        "shell waiter");
    return true;
}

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

// ---- the backend in use ----

void SetBackend(std::unique_ptr<IShellBackend> backend) { Backend() = std::move(backend); }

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

bool OpenLink(std::string_view url) {
    if (!IsWebLink(url)) return false;
    return GetBackend()->Run({"xdg-open", std::string(TrimLineEnd(url))});
}

}  // namespace platform::shell
