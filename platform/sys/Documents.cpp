/*
 * Finds the user's documents folder and prepares folders for writing. The lookup tries the
 * environment, then the user-dirs file, then a default under the home folder, and the first
 * non-empty answer wins. DocumentsFolder also demands that the result exists, while
 * MakeWritableFolder works on the path it is given and creates what is missing.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/sys/Fs.h"

namespace platform {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// XDG_DOCUMENTS_DIR from the xdg-user-dirs file: a line XDG_DOCUMENTS_DIR="$HOME/Docs".
std::string FromUserDirsFile(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) {
        if (home.empty()) return "";
        config = home + "/.config";
    }
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string line;
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // Comment lines and other keys fail this comparison; the first matching line decides, even
        // if its value is empty.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The search resumes after the inserted text, so a home path that itself contains $HOME is
        // not expanded again. With home /home/a, $HOME/Docs becomes /home/a/Docs.
        for (size_t at = value.find("$HOME"); at != std::string::npos; at = value.find("$HOME", at + home.size()))
            value.replace(at, 5, home);
        return value;
    }
    return "";
}

}  // namespace

bool DocumentsPath(std::string& out) {
    const std::string home = Env("HOME");
    std::string folder = Env("XDG_DOCUMENTS_DIR");
    if (folder.empty()) folder = FromUserDirsFile(home);
    if (folder.empty() && !home.empty()) folder = home + "/Documents";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return false;
    out = folder;
    return true;
}

bool DocumentsFolder(std::string& out) {
    std::string folder;
    if (!DocumentsPath(folder) || !IsDirectory(folder)) return false;
    out = folder;
    return true;
}

bool MakeWritableFolder(const std::string& path, int* error) {
    auto fail = [error](int code) {
        if (error) *error = code;
        return false;
    };
    const std::string native = Native(path);
    if (native.empty()) return fail(ENOENT);
    // Each parent in turn, from the top: every one may be missing. A file in
    // the way is no folder (ENOTDIR), whichever step meets it.
    auto make = [](const std::string& folder) {
        if (IsDirectory(folder)) return 0;
        if (Exists(folder)) return ENOTDIR;
        return MakeDir(folder) ? 0 : errno;
    };
    // Starting at index 1 skips a leading slash: /a/b/c makes /a, then /a/b, and the step after
    // the loop makes /a/b/c.
    for (size_t at = native.find('/', 1); at != std::string::npos; at = native.find('/', at + 1)) {
        if (const int code = make(native.substr(0, at))) return fail(code);
    }
    if (const int code = make(native)) return fail(code);
    // Creating files in a folder takes both write and search permission, and a folder that already
    // existed passed the steps above without either being checked.
    if (::access(Resolve(native).c_str(), W_OK | X_OK) != 0) return fail(errno);
    return true;
}

}  // namespace platform
