/*
 * Turns the text of definition documents into values. An attribute object holds a name and its
 * element, and fetches the value when one of its As methods is called, starting from a default.
 * The registrator maps node names to loader factories, and the Parse functions map words to
 * numbers, mostly giving 0 for text they do not know.
 */
#include "core/Loader.h"

#include <cstring>

#include "core/Loading.h"
#include "core/Log.h"
#include "platform/base/Crt.h"

// Reads nothing yet; the result points back to this element, which must outlive it.
ElementAttribute IElementLoad::Attribute(const char* name) { return ElementAttribute(name, this); }

IDocumentLoad* IElementLoad::GetDocument() const {
    // The lock covers the read of the pointer, not the caller's later use of the document.
    EnterLoadingLock();
    IDocumentLoad* document = document_;
    LeaveLoadingLock();
    return document;
}

// Whatever GetInt returns is ignored, so if it leaves the local untouched the result is 0, the
// same as a stored 0.
int ElementAttribute::AsInt() const {
    int value = 0;
    element_->GetInt(name_, value);
    return value;
}

// Goes through a signed int, so -1 comes back as 4294967295.
unsigned ElementAttribute::AsUInt() const {
    int value = 0;
    element_->GetInt(name_, value);
    return static_cast<unsigned>(value);
}

float ElementAttribute::AsFloat() const {
    float value = 0.0f;
    element_->GetFloat(name_, value);
    return value;
}

// Can return null; AsStdString turns that into an empty string.
const char* ElementAttribute::AsString() const {
    const char* value = nullptr;
    element_->GetString(name_, value);
    return value;
}

std::string ElementAttribute::AsStdString() const {
    const char* value = AsString();
    return value ? std::string(value) : std::string();
}

bool ElementAttribute::AsBool() const {
    bool value = false;
    element_->GetBool(name_, value);
    return value;
}

// A later registration under the same name replaces the earlier one. A null name shares the entry
// of the empty name.
void NodeRegistrator::Register(const char* name, LoaderFactory factory) {
    Singleton<NodeRegistrator>::Instance()->factories_[name ? name : ""] = factory;
}

void NodeRegistrator::Unregister(const char* name) { factories_.erase(name ? name : ""); }

LoaderFactory NodeRegistrator::FindFactory(const char* name) const {
    auto it = factories_.find(name ? name : "");
    return it == factories_.end() ? nullptr : it->second;
}

std::vector<std::string> NodeRegistrator::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : factories_) names.push_back(entry.first);
    return names;
}

namespace {

struct Word {
    const char* text;
    int value;
};

// A '|' list: each name is matched as a prefix at the current position; the
// parse continues only when the next character is '|'.
int ParseBarList(const char* text, const Word* words, size_t count) {
    int bits = 0;
    const char* p = text;
    while (p) {
        const Word* hit = nullptr;
        for (size_t i = 0; i < count; ++i) {
            // The first matching word wins, so a word that begins another would have to stand
            // after it in the table.
            if (StrStartsWith(p, words[i].text)) {
                hit = &words[i];
                break;
            }
        }
        // An unknown word ends the parse but keeps the bits gathered so far.
        if (!hit) break;
        bits |= hit->value;
        p += std::strlen(hit->text);
        p = (*p == '|') ? p + 1 : nullptr;
    }
    return bits;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Other characters count as 0 yet keep their place, so "0x1F" still parses as 31.
    return 0;
}

// A decimal number at a fixed column; a column at or past the end reads as a
// non-digit.
int32_t NumberAt(const char* text, size_t column) {
    return column < std::strlen(text) ? StrToInt(text + column) : -1;
}

}  // namespace

int ParseBlendMode(const char* text) {
    if (!text) return 0;
    static const Word kModes[] = {
        {"NORMAL", 0}, {"ADDITIVE", 1}, {"WHITECOLOR", 2}, {"COLOR", 3},
        {"BLACKCOLOR", 4}, {"ALPHAREF", 5}, {"LINE", 6},
    };
    for (const Word& w : kModes)
        if (StrStartsWith(text, w.text)) return w.value;
    // The columns are fixed, so the first number must fill two characters: "COMMON_05_06" reads 5
    // at column 7 and 6 at column 10, giving 0x05060008. The 8 keeps the result apart from the
    // named modes 0 to 6.
    if (StrStartsWith(text, "COMMON")) {
        const uint32_t a = static_cast<uint32_t>(NumberAt(text, 7));
        const uint32_t b = static_cast<uint32_t>(NumberAt(text, 10));
        return static_cast<int>((a << 24) | 8u | (b << 16));
    }
    return 0;
}

// Each word is a separate bit: "A_ROTATION|A_ONCE" gives 0x90000. Null text gives 0.
int ParseFlagList(const char* text) {
    static const Word kFlags[] = {
        {"DYNAMIC", 0x10},       {"B_NORMAL", 0x100},    {"B_ACTIVE", 0x200},      {"B_PRESSED", 0x400},
        {"B_DISABLED", 0x800},   {"B_CHECKED", 0x1000},  {"B_UNCHECKED", 0x2000},  {"A_ROTATION", 0x10000},
        {"A_POSITION", 0x20000}, {"A_SCALE", 0x40000},   {"A_ONCE", 0x80000},      {"A_RESET", 0x100000},
    };
    return ParseBarList(text, kFlags, sizeof kFlags / sizeof kFlags[0]);
}

uint32_t ParseHexNumber(const char* text) {
    if (!text) return 0;
    const size_t n = std::strlen(text);
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t fromEnd = n - 1 - i;
        // Digits are placed by their distance from the end: "1F" is 1 << 4 plus 15, or 31. The
        // remainder keeps the shift below 32, so a ninth digit from the right is ORed onto the
        // last one.
        value |= static_cast<uint32_t>(HexDigit(text[i])) << ((4 * fromEnd) % 32);
    }
    return value;
}

uint32_t ParseHexColor(const char* text) {
    // Missing or empty text gives all bits set here, where ParseHexNumber would give 0.
    if (!text || !*text) return 0xFFFFFFFFu;
    return ParseHexNumber(text);
}

int ParseControlType(const char* text) {
    if (!text) return 0;
    static const Word kTypes[] = {
        {"Button", 1}, {"Checkbox", 2}, {"Editbox", 3}, {"Progress", 4},
        {"Sliderhor", 5}, {"Particle", 6}, {"Panel", 7},
    };
    for (const Word& w : kTypes)
        if (platform::Stricmp(text, w.text) == 0) return w.value;
    return 0;
}

// Case matters. The named forms are tried first as whole strings, then the bar list: "Top" is 7
// but "TOP" is 4, and "LeftTop" equals "LEFT|TOP", 5.
int ParseAlign(const char* text) {
    if (!text) return 0;
    static const Word kNamed[] = {
        {"Center", 15}, {"Top", 7}, {"Bottom", 11}, {"Left", 13},
        {"LeftTop", 5}, {"Right", 14}, {"RightTop", 6}, {"Expand", 31},
    };
    for (const Word& w : kNamed)
        if (std::strcmp(text, w.text) == 0) return w.value;
    static const Word kBits[] = {{"LEFT", 1}, {"RIGHT", 2}, {"TOP", 4}, {"BOTTOM", 8}, {"EXPAND", 16}};
    return ParseBarList(text, kBits, sizeof kBits / sizeof kBits[0]);
}

// The masks are 0xF, 0xF0 and 0xF00, three neighbouring four-bit fields of one value.
const char* TypeBitsAttribute(int mask) {
    switch (mask) {
        case 15: return "velocity_type";
        case 240: return "force_type";
        case 3840: return "influence_type";
        default: return nullptr;
    }
}

// The mask picks the table because words repeat: "TANGENT" is 2 under mask 15 and 16 under mask
// 240. Results stay inside their mask, so the three can be ORed together. They are numbers, not
// flags: SQRT, 768, has the bits of both LINEAR and SQUARE, so mask and compare.
int ParseTypeBits(int mask, const char* text) {
    if (!text) return 0;
    static const Word kVelocity[] = {{"NORMAL", 1}, {"TANGENT", 2}, {"CENTER", 3}};
    static const Word kForce[] = {{"TANGENT", 16}, {"CENTER", 32}};
    static const Word kInfluence[] = {{"LINEAR", 256}, {"SQUARE", 512}, {"SQRT", 768}};
    const Word* words = nullptr;
    size_t count = 0;
    switch (mask) {
        case 15: words = kVelocity; count = 3; break;
        case 240: words = kForce; count = 2; break;
        case 3840: words = kInfluence; count = 3; break;
        default: return 0;
    }
    for (size_t i = 0; i < count; ++i)
        if (platform::Stricmp(text, words[i].text) == 0) return words[i].value;
    return 0;
}

// Case is ignored, but "1" and "yes" count as false, as does null.
bool IsTrueString(const char* text) { return text && platform::Stricmp(text, "true") == 0; }
