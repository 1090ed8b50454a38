// The desktop shell: opening a web link in the user's browser. The game opens
// the link that "link.txt" beside it names when it closes; whoever can write
// that file must not choose what runs, so only a plain http(s) address goes
// out, as one argument of "xdg-open", never through a shell.
//
// Two backends (QH_SHELL=system|record, read by platform::Init): the system
// one starts "xdg-open" and reaps it on a detached waiter; the record one
// starts nothing, keeps the argument vectors and writes
// "shell: <arguments>\n" to the debug output.
#pragma once

#include <cstddef>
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

// Runs a program with its argument vector (argv[0] is the program, looked up
// on PATH); true when it was started.
class IShellBackend {
public:
    virtual ~IShellBackend() = default;
    virtual bool Run(const std::vector<std::string>& argv) = 0;
};

// posix_spawnp with the environment inherited and standard input, output and
// error on /dev/null; each child is reaped by a detached waiter thread.
class SystemBackend : public IShellBackend {
public:
    SystemBackend();
    ~SystemBackend() override;
    bool Run(const std::vector<std::string>& argv) override;
    // Blocks until every child started so far has been reaped (tests).
    void WaitForChildren();

private:
    struct Children;
    std::shared_ptr<Children> children_;
};

class RecordBackend : public IShellBackend {
public:
    bool Run(const std::vector<std::string>& argv) override;
    const std::vector<std::vector<std::string>>& Calls() const { return calls_; }

private:
    std::vector<std::vector<std::string>> calls_;
};

// The backend OpenLink uses; null restores the system backend.
void SetBackend(std::unique_ptr<IShellBackend> backend);
IShellBackend* GetBackend();

// QH_SHELL: "system" (the default) or "record"; another value gives a line on
// stderr and the default.
void InitFromEnvironment();

// Opens the link with "xdg-open" (the text trimmed as IsWebLink trims it);
// false, and nothing runs, for what IsWebLink refuses or when the program
// could not be started.
bool OpenLink(std::string_view url);

}  // namespace platform::shell
