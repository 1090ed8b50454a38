// A termination signal (SIGTERM, SIGINT) while a message box is open closes
// the box as its OK would, so the program goes on to end the way it does after
// OK. A box that opens after such a signal closes at once. SDL shows its box
// from a child process that it forks and waits for; the signal ends that
// process, and one the box's thread forks after the signal ends as it starts.
// The headless backend can hold a box open for tests.
#pragma once

namespace platform::win {

// MessageBox holds one around the backend's box.
class OpenBoxScope {
public:
    OpenBoxScope();
    ~OpenBoxScope();
    OpenBoxScope(const OpenBoxScope&) = delete;
    OpenBoxScope& operator=(const OpenBoxScope&) = delete;
};

// True once a termination signal has come (since the last ResetBoxClose).
bool BoxClosedBySignal();

// Async-signal safe: from the termination handler.
void CloseOpenBoxFromSignal();

// Blocks until a termination signal closes the box (at once when one came
// already). For boxes that wait in this process (the headless backend's).
void WaitUntilBoxClosed();

// Forgets an earlier signal (tests, with the rest of the window layer).
void ResetBoxClose();

}  // namespace platform::win
