#include "platform/win/BoxClose.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace platform::win {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler uses these atomics");

std::atomic<bool> g_open{false};
std::atomic<bool> g_closed{false};
// Wakes a box waiting in this process; made once, never closed, so the
// handler never writes to a number that has been reused.
std::atomic<int> g_wakeRead{-1};
std::atomic<int> g_wakeWrite{-1};

// Set while no box is open, read by the handler while one is.
pid_t g_pid = 0;
std::atomic<long> g_tid{0};  // the thread showing the box (read by forks on any thread)
char g_childrenPath[80];  // "/proc/<pid>/task/<tid>/children" of the thread showing the box
constexpr int kMaxChildren = 64;
pid_t g_before[kMaxChildren];
int g_beforeCount = 0;

void MakeWakePipe() {
    if (g_wakeRead.load() >= 0) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_wakeWrite.store(fds[1]);
    g_wakeRead.store(fds[0]);
}

void DrainWakePipe() {
    const int fd = g_wakeRead.load();
    if (fd < 0) return;
    char sink[64];
    while (::read(fd, sink, sizeof sink) > 0) {
    }
}

// The children of the thread showing the box, parsed with async-signal-safe
// calls only (open, read, close).
int ReadChildren(pid_t* out, int max) {
    const int fd = ::open(g_childrenPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[1024];
    ssize_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, text + got, sizeof text - 1 - static_cast<size_t>(got));
        if (n > 0) {
            got += n;
            if (got < static_cast<ssize_t>(sizeof text - 1)) continue;
        } else if (n < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
    ::close(fd);
    int count = 0;
    pid_t value = 0;
    bool inNumber = false;
    for (ssize_t i = 0; i <= got && count < max; ++i) {
        const char c = i < got ? text[i] : ' ';
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            inNumber = true;
        } else if (inNumber) {
            out[count++] = value;
            value = 0;
            inNumber = false;
        }
    }
    return count;
}

// The box's own process (SDL forks one and waits for it): it holds our signal
// handlers, so only SIGKILL ends it.
void EndBoxProcesses() {
    pid_t now[kMaxChildren];
    const int count = ReadChildren(now, kMaxChildren);
    for (int i = 0; i < count; ++i) {
        bool earlier = false;
        for (int j = 0; j < g_beforeCount && !earlier; ++j) earlier = g_before[j] == now[i];
        if (!earlier && now[i] > 0) ::kill(now[i], SIGKILL);
    }
}

// A box process that the box's thread forks after the signal came (SDL forks
// its box process inside the box call, after the box opened): the handler
// found no process to end then, so the process ends itself as it starts.
// The kernel forks either wholly before the handler runs (the child has the
// handler's mark) or after it (the handler finds the child among the
// thread's children), never between.
thread_local bool t_forkingForBox = false;

void BeforeFork() { t_forkingForBox = g_open.load() && ::syscall(SYS_gettid) == g_tid.load(); }

void InForkedChild() {
    if (t_forkingForBox && g_closed.load()) ::kill(::getpid(), SIGKILL);
    t_forkingForBox = false;
}

void AfterForkInParent() { t_forkingForBox = false; }

}  // namespace

OpenBoxScope::OpenBoxScope() {
    static const bool forkWatched = ::pthread_atfork(&BeforeFork, &AfterForkInParent, &InForkedChild) == 0;
    (void)forkWatched;
    MakeWakePipe();
    DrainWakePipe();
    g_pid = ::getpid();
    const long tid = ::syscall(SYS_gettid);
    g_tid.store(tid);
    std::snprintf(g_childrenPath, sizeof g_childrenPath, "/proc/%ld/task/%ld/children", static_cast<long>(g_pid),
                  tid);
    g_beforeCount = ReadChildren(g_before, kMaxChildren);
    g_open.store(true);
}

OpenBoxScope::~OpenBoxScope() { g_open.store(false); }

bool BoxClosedBySignal() { return g_closed.load(); }

void CloseOpenBoxFromSignal() {
    const int savedErrno = errno;
    g_closed.store(true);
    // Only in the process that opened the box: a box process forked from it
    // runs this handler too.
    if (g_open.load() && ::getpid() == g_pid) {
        const int fd = g_wakeWrite.load();
        if (fd >= 0) {
            const char byte = 1;
            (void)!::write(fd, &byte, 1);
        }
        EndBoxProcesses();
    }
    errno = savedErrno;
}

void WaitUntilBoxClosed() {
    MakeWakePipe();
    while (!g_closed.load()) {
        pollfd wake{g_wakeRead.load(), POLLIN, 0};
        // The signal interrupts the poll or writes to the pipe. The poll
        // comes back now and then all the same: the thread sanitizer can
        // hold a signal for a thread asleep in a call until the call returns.
        if (::poll(&wake, 1, 100) < 0 && errno != EINTR) break;
        DrainWakePipe();
    }
}

void ResetBoxClose() {
    g_closed.store(false);
    DrainWakePipe();
}

}  // namespace platform::win
