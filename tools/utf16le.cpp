// utf16le: UTF-8 text file -> UTF-16 little-endian file with a byte-order
// mark, the form our localisation files take. Sources stay readable UTF-8 in
// the tree and the build makes the UTF-16 twins.
//
//   utf16le [--crlf] IN OUT
//
// --crlf writes every line feed as carriage return + line feed (a carriage
// return already before it is kept, not doubled). The text is copied as it is
// otherwise: a missing final line feed stays missing.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/Text.h"
#include "platform/sys/Fs.h"

namespace {

bool ReadAll(const std::string& path, std::string& out) {
    FILE* f = platform::Open(path, "rb");
    if (!f) return false;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    FILE* f = platform::Open(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int Usage() {
    std::fprintf(stderr, "usage: utf16le [--crlf] IN OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool crlf = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--crlf") == 0) {
        crlf = true;
        ++arg;
    }
    if (argc - arg != 2) return Usage();
    const std::string in = argv[arg];
    const std::string out = argv[arg + 1];

    std::string utf8;
    if (!ReadAll(in, utf8)) {
        std::fprintf(stderr, "utf16le: cannot read %s\n", in.c_str());
        return 1;
    }
    const std::u16string text = platform::FromUtf8(utf8);
    std::string bytes = "\xFF\xFE";
    auto put = [&bytes](char16_t unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (crlf && text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) put(u'\r');
        put(text[i]);
    }
    if (!WriteAll(out, bytes)) {
        std::fprintf(stderr, "utf16le: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
