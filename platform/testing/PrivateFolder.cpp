/*
 * Moves the test process into a fresh temporary folder, points its home there and removes the
 * folder at normal exit.
 */
#include "platform/testing/PrivateFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform::testing {

namespace {
std::string g_folder;

// Leaves the folder before deleting it, and uses error codes so that nothing throws during exit.
void RemoveFolder() {
    if (g_folder.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(ec), ec);
    std::filesystem::remove_all(g_folder, ec);
}
}  // namespace

// Later calls return the first folder, whatever their prefix. On failure the result is empty and a
// later call tries again.
const std::string& EnterPrivateFolder(const char* prefix) {
    if (!g_folder.empty()) return g_folder;
    std::error_code ec;
    std::string pattern = std::filesystem::temp_directory_path(ec).string();
    if (ec || pattern.empty()) pattern = "/tmp";
    pattern += std::string("/") + (prefix ? prefix : "qh") + "_XXXXXX";
    if (!mkdtemp(pattern.data())) return g_folder;
    if (chdir(pattern.c_str()) != 0) {
        std::filesystem::remove_all(pattern, ec);
        return g_folder;
    }
    g_folder = pattern;
    std::atexit(RemoveFolder);
    setenv("HOME", g_folder.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        // If standard input was closed, open may return descriptor 0 itself, which must then stay
        // open.
        if (null != STDIN_FILENO) close(null);
    }
    return g_folder;
}

}  // namespace platform::testing
