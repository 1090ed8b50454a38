#include "platform/testing/ForkedChild.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace platform::testing {

namespace {

// A forked child shares each open file's position with its parent: its reads
// and seeks would move the parent's, and the parent's buffered stream (a pack
// read in order, whose buffer ends before the entry does) would read its next
// bytes from wherever the child left off. Each file open for reading is
// opened again under its number, at the same position, the child's own. Files
// open for writing stay shared: their lines follow the parent's, none lands
// on another. False when one could not be made the child's own.
bool OwnReadPositions() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return false;
    std::vector<int> fds;
    const int listing = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != listing) fds.push_back(fd);
    }
    ::closedir(dir);
    bool ok = true;
    for (const int fd : fds) {
        struct stat st {};
        const int flags = ::fcntl(fd, F_GETFL);
        const int fdFlags = ::fcntl(fd, F_GETFD);
        if (flags < 0 || fdFlags < 0 || ::fstat(fd, &st) != 0) continue;  // closed meanwhile
        if (!S_ISREG(st.st_mode) || (flags & O_ACCMODE) != O_RDONLY) continue;
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const int own = ::open(path.c_str(), flags);
        if (own < 0) {
            ok = false;
            continue;
        }
        const bool placed = (at < 0 || ::lseek(own, at, SEEK_SET) == at) &&
                            ::dup3(own, fd, (fdFlags & FD_CLOEXEC) ? O_CLOEXEC : 0) == fd;
        ::close(own);
        ok = ok && placed;
    }
    return ok;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The waits sleep in slices and come back to this code between them: the
// thread sanitizer can hold a signal that reaches a thread asleep in poll
// until the call returns (seen: a child that waits for its box process heard
// the test's SIGTERM only when its 60-second guard ran out), so a child that
// waits in one long poll would not run its handler while it waits.
constexpr int kSliceMs = 100;

// poll on fd for input: 1 ready, 0 nothing before end (a hang guard), -1 an error.
int PollUntil(int fd, int64_t end) {
    for (;;) {
        const int64_t left = end - NowMs();
        if (left <= 0) return 0;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left < kSliceMs ? left : kSliceMs));
        if (ready > 0) return 1;
        if (ready < 0 && errno != EINTR) return -1;
    }
}

}  // namespace

ForkedChild::ForkedChild(const std::function<int(ForkedChild&)>& body, Kin kin) : kin_(kin) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        if (kin == Kin::Own) {
            ::setpgid(0, 0);
            // Ended with the parent; a parent gone before this took hold
            // leaves the child another parent.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);
        }
        ::close(fds[0]);
        toChild_ = fds[1];
        if (!OwnReadPositions()) {
            std::fprintf(stderr, "forked child: a file open for reading stays shared with the parent\n");
            ::_exit(kSharedFiles);
        }
        int code = body(*this);
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(fds[1]);
    // Both sides set the group, so that it stands before either goes on.
    if (kin == Kin::Own) ::setpgid(pid, pid);
    pid_ = pid;
    toTest_ = fds[0];
}

ForkedChild::~ForkedChild() {
    if (pid_ > 0 && !ended_) {
        Kill();
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
    }
    if (toTest_ >= 0) ::close(toTest_);
}

void ForkedChild::Tell(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(toChild_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

bool ForkedChild::Hear(std::string* line, int guardMs) {
    const int64_t end = NowMs() + guardMs;
    for (;;) {
        const size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            *line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return true;
        }
        if (toTest_ < 0 || PollUntil(toTest_, end) <= 0) return false;
        char chunk[256];
        const ssize_t n = ::read(toTest_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the child ended (its end of the pipe closed)
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

void ForkedChild::Kill() {
    // Its group while it is not reaped (the group's number is its own).
    if (kin_ == Kin::Own) ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
}

void ForkedChild::Signal(int signalNumber) {
    if (pid_ > 0 && !ended_) ::kill(pid_, signalNumber);
}

int ForkedChild::Wait(int guardMs) {
    if (pid_ <= 0) return -1;
    if (!ended_) {
        // The pipe closes when the child ends: wait for that, then reap.
        const int64_t end = NowMs() + guardMs;
        // A hang: the child is killed (with its group) and reaped.
        const auto hung = [this] {
            Kill();
            while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            ended_ = true;
            return -1;
        };
        for (;;) {
            if (PollUntil(toTest_, end) <= 0) return hung();
            char chunk[256];
            const ssize_t n = ::read(toTest_, chunk, sizeof chunk);
            if (n > 0) {
                buffered_.append(chunk, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
    }
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return -1;
}

void ForkedChild::BlockForever() {
    for (;;) ::pause();
}

int64_t ForkedChild::ReapedChildrenCpuNs() {
    rusage usage{};
    if (::getrusage(RUSAGE_CHILDREN, &usage) != 0) return 0;
    const auto ns = [](const timeval& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_usec * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

bool ForkedChild::AdoptOrphans(bool on) { return ::prctl(PR_SET_CHILD_SUBREAPER, on ? 1 : 0) == 0; }

std::vector<std::string> ForkedChild::LiveChildren() {
    std::vector<std::string> live;
    for (int tries = 0; tries < 100; ++tries) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        live.clear();
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // pid (comm) state ppid ...
            std::istringstream rest(line.substr(line.rfind(')') + 2));
            char state = 0;
            long ppid = 0;
            rest >> state >> ppid;
            if (ppid == ::getpid() && state != 'Z') live.push_back(entry.path().filename().string());
        }
        if (live.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return live;
}

}  // namespace platform::testing
