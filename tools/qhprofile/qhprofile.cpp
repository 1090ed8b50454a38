// qhprofile: player files ("common.dat", "<hash>.prf") as text and back.
//   qhprofile dump FILE          the values, one per line (see ProfileText.h);
//                                at a value that cannot be read: "# error at byte N", exit 1
//   qhprofile write FILE [TEXT]  the values of TEXT (default: standard input) into FILE
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sys/Fs.h"
#include "tools/qhprofile/ProfileText.h"

namespace {

int Usage() {
    std::fputs("usage: qhprofile dump FILE | qhprofile write FILE [TEXT]\n", stderr);
    return 2;
}

int Dump(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        std::fprintf(stderr, "qhprofile: can't read %s\n", path.c_str());
        return 1;
    }
    std::string text;
    size_t errorAt = 0;
    const bool ok = profiletext::ToText(bytes, text, errorAt);
    std::fputs(text.c_str(), stdout);
    if (ok) return 0;
    std::printf("# error at byte %zu\n", errorAt);
    return 1;
}

int Write(const std::string& path, const char* textPath) {
    std::string text;
    if (textPath) {
        if (!platform::ReadWholeFile(textPath, text)) {
            std::fprintf(stderr, "qhprofile: can't read %s\n", textPath);
            return 1;
        }
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!profiletext::FromText(text, bytes, error)) {
        std::fprintf(stderr, "%s:%s\n", textPath ? textPath : "<stdin>", error.c_str());
        return 1;
    }
    if (!platform::WriteWholeFile(path, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "qhprofile: can't write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "write" && (argc == 3 || argc == 4)) return Write(argv[2], argc == 4 ? argv[3] : nullptr);
    return Usage();
}
