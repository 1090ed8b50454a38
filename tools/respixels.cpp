// respixels OUT.cpp NAME=FILE.png...: writes a C++ source holding the ARGB
// pixels of the pictures, for the program's own icon and cursors
// (platform/res). The pictures are named in the order given.
// Unreadable pictures: a message on stderr, exit 1; usage: exit 2.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sys/Fs.h"
#include "platform/testing/Png.h"

namespace {

// The name ends up inside a comment and a string literal of the generated source, which is why
// main accepts only names that pass PlainName.
struct Named {
    std::string name;
    platform::testing::Image image;
};

// Eight digits with leading zeros keep the columns even: 255 gives "0x000000FFu", whose 10
// characters and NUL fit the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08Xu", static_cast<unsigned>(value));
    return text;
}

// Writes one pixel array per picture and then a table that refers to them. Arrays are numbered,
// not named after the picture, so a name that starts with a digit or is given twice still yields
// valid C++.
std::string Source(const std::vector<Named>& pictures) {
    std::string out =
        "// Made by respixels from the pictures qhdatagen drew; not to be edited.\n"
        "#include \"platform/res/Pictures.h\"\n\n"
        "namespace platform::res {\n\nnamespace {\n";
    for (size_t i = 0; i < pictures.size(); ++i) {
        out += "\n// " + pictures[i].name + "\nconst uint32_t kPixels" + std::to_string(i) + "[] = {";
        const std::vector<uint32_t>& pixels = pictures[i].image.pixels;
        // A new line starts at pixels 0, 8, 16 and so on.
        for (size_t p = 0; p < pixels.size(); ++p) out += (p % 8 == 0 ? "\n    " : " ") + Hex(pixels[p]) + ",";
        out += "\n};\n";
    }
    out += "\n}  // namespace\n\nconst EmbeddedPicture kEmbeddedPictures[] = {\n";
    for (size_t i = 0; i < pictures.size(); ++i)
        out += "    {\"" + pictures[i].name + "\", " + std::to_string(pictures[i].image.width) + ", " +
               std::to_string(pictures[i].image.height) + ", kPixels" + std::to_string(i) + "},\n";
    out += "};\nconst size_t kEmbeddedPictureCount = " + std::to_string(pictures.size()) +
           ";\n\n}  // namespace platform::res\n";
    return out;
}

// Compares against ASCII ranges, so the result does not depend on the locale. Quotes, backslashes
// and line breaks, which would break the generated literal, are refused.
bool PlainName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

// Reads all pictures before writing, so a bad argument or picture leaves an existing output file
// as it was.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: respixels OUT.cpp NAME=FILE.png...\n");
        return 2;
    }
    std::vector<Named> pictures;
    for (int i = 2; i < argc; ++i) {
        const std::string pair = argv[i];
        // The first '=' splits the pair, so the path may hold more of them: "a=b=c.png" names the
        // picture a and reads "b=c.png".
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || !PlainName(pair.substr(0, eq))) {
            std::fprintf(stderr, "respixels: expected NAME=FILE.png (NAME of letters, digits, '_'), got '%s'\n",
                         pair.c_str());
            return 2;
        }
        Named named{pair.substr(0, eq), {}};
        std::string error;
        if (!platform::testing::ReadPng(pair.substr(eq + 1), &named.image, &error)) {
            std::fprintf(stderr, "respixels: %s\n", error.c_str());
            return 1;
        }
        pictures.push_back(std::move(named));
    }
    const std::string source = Source(pictures);
    if (!platform::WriteWholeFile(argv[1], source.data(), source.size())) {
        std::fprintf(stderr, "respixels: %s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
