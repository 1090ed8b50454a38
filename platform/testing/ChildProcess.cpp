/*
 * Spawns a program with its standard output on a pipe and turns what it writes into lines, then
 * reaps it and records how it ended. ReadLine and Wait both draw on FillBuffer, which moves bytes
 * from the pipe into one shared buffer, so lines left unread at Wait can still be read afterwards.
 * An object serves a single successful Start, since the pid is kept after the child is reaped.
 */
#include "platform/testing/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform::testing {

namespace {

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// With "A=1" and "B=2" inherited, the changes "A=3" and "B" give just "A=3": both inherited
// entries are dropped by name, and the bare "B" adds nothing back.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> merged;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& change : changes)
            if (NameOf(change) == NameOf(entry)) replaced = true;
        if (!replaced) merged.push_back(entry);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos) merged.push_back(change);
    return merged;
}

// The pointers lead into the given strings, which must outlive them unchanged; the closing null
// marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::~ChildProcess() {
    // Killing comes first because Wait reads until the output closes, which a child that runs on
    // might never do.
    if (IsRunning()) {
        Kill();
        Wait();
    }
    if (out_ >= 0) ::close(out_);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    if (pid_ > 0 || argv.empty()) return false;
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the spawned program; the copy that dup2 makes as
    // its standard output lacks the flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);

    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(environment);
    std::vector<char*> argPointers = Pointers(args);
    std::vector<char*> envPointers = Pointers(env);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        return false;
    }
    pid_ = pid;
    out_ = pipeFds[0];
    reaped_ = false;
    status_ = Status();
    buffer_.clear();
    return true;
}

bool ChildProcess::FillBuffer() {
    if (out_ < 0) return false;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(out_, chunk, sizeof chunk);
        if (got > 0) {
            buffer_.append(chunk, static_cast<size_t>(got));
            return true;
        }
        // An interrupted read is tried again; end of output and any other error both close the
        // pipe for good.
        if (got < 0 && errno == EINTR) continue;
        ::close(out_);
        out_ = -1;
        return false;
    }
}

bool ChildProcess::ReadLine(std::string& line) {
    for (;;) {
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        if (!FillBuffer()) break;
    }
    // A last line without its break still counts.
    if (buffer_.empty()) return false;
    line = buffer_;
    buffer_.clear();
    return true;
}

void ChildProcess::Kill() {
    if (IsRunning()) ::kill(pid_, SIGKILL);
}

ChildProcess::Status ChildProcess::Wait() {
    if (pid_ <= 0 || reaped_) return status_;
    // Draining precedes waitpid, as a child blocked on a full pipe would never exit.
    while (FillBuffer()) {
    }
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    if (WIFEXITED(raw)) {
        status_.exited = true;
        status_.code = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        status_.signal = WTERMSIG(raw);
    }
    return status_;
}

}  // namespace platform::testing
