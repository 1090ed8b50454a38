// qhxmlb: writes the binary twin (.xmlb) of an XML definition file, and dumps one.
//
//   qhxmlb --types TABLE IN.xml OUT.xmlb
//   qhxmlb --dump IN.xmlb
//
// TABLE lines read "Element attribute type", optionally followed by a
// condition "attr=value" on the element's parent: such a row applies only
// when the parent element has that attribute with exactly that text, and
// wins over the row without condition (a key's value may be typed by the
// kind of its parent). A listed attribute is stored as exactly what the
// engine's XML accessor reads for that type (numbers as float/int/hex, bool
// as bool, vocabularies as int, colours as hex); every other attribute is
// stored as its text. Layout: the root record at 4, element
// records in document order each followed by its attribute records in source
// order, then the strings.
// The dump prints one line per element ("depth name") and per attribute
// ("depth name 0xHASH type value").

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Document.h"
#include "core/Hash.h"
#include "core/Loader.h"
#include "platform/sys/Fs.h"

namespace {

// String alone keeps the attribute's text. The others collapse in Encode to four stored types: Hex
// and Color share kHexType, while Blend, Flag, ControlType, Align, VelocityType, ForceType and
// InfluenceType are stored as kInt next to Int itself.
enum class Kind {
    String, Int, Float, Hex, Bool, Blend, Flag, Color, ControlType, Align, VelocityType, ForceType, InfluenceType,
};

// Type words a table may use, matched with exact case. Each name must appear once, because
// LoadTypes does not stop at the first match and a repeated name would add the row twice.
const std::pair<const char*, Kind> kKinds[] = {
    {"string", Kind::String}, {"int", Kind::Int}, {"float", Kind::Float}, {"hex", Kind::Hex},
    {"bool", Kind::Bool}, {"blend", Kind::Blend}, {"flag", Kind::Flag}, {"color", Kind::Color},
    {"ctype", Kind::ControlType}, {"align", Kind::Align}, {"velocity_type", Kind::VelocityType},
    {"force_type", Kind::ForceType}, {"influence_type", Kind::InfluenceType},
};

// These numbers go into the file at offset 8 of an attribute record, and Dump switches on them.
// Renumbering would make files already written read as other types.
enum : int32_t { kFloat = 1, kInt = 2, kHexType = 3, kBoolType = 4, kStringType = 5 };

// The rows of one (element, attribute): conditional rows first, in table order.
struct TypeRule {
    struct Condition {
        std::string attribute;
        std::string value;
        Kind kind;
    };
    // Tried in table order with the first match winning, so a later row repeating the same
    // condition has no effect. A repeated row without condition instead replaces the earlier kind.
    std::vector<Condition> conditions;
    bool hasDefault = false;
    Kind kind = Kind::String;

    // The condition is tested on the parent, not on the element that holds the attribute. The
    // root's parent is the document, for which ToElement gives null, so a root element can only
    // get the unconditional kind or String.
    Kind For(const TiXmlElement* element) const {
        const TiXmlNode* parentNode = element->Parent();
        const TiXmlElement* parent = parentNode ? parentNode->ToElement() : nullptr;
        if (parent) {
            for (const Condition& c : conditions) {
                const char* text = parent->Attribute(c.attribute.c_str());
                // Attribute gives null when the parent lacks the attribute, so the pointer is
                // tested before the comparison. The match is of exact text: a condition "type=1"
                // does not match a parent with type="01".
                if (text && c.value == text) return c.kind;
            }
        }
        return hasDefault ? kind : Kind::String;
    }
};
using TypeTable = std::map<std::pair<std::string, std::string>, TypeRule>;

// Stops at the first bad line and reports it. Rows read before that line stay in the table, so a
// caller must not use the table after false.
bool LoadTypes(const std::string& path, TypeTable& table) {
    std::string text;
    if (!platform::ReadWholeFile(path, text)) {
        std::fprintf(stderr, "qhxmlb: cannot read %s\n", path.c_str());
        return false;
    }
    size_t lineNo = 0, pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // When the last line has no newline, end is the text's size and pos lands one past it,
        // which ends the loop.
        pos = end + 1;
        ++lineNo;
        const size_t hash = line.find('#');
        // A '#' starts a comment wherever it stands in the line, so a condition's value cannot
        // contain one.
        if (hash != std::string::npos) line.erase(hash);
        std::vector<std::string> words;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::strchr(" \t\r", line[i])) ++i;
            // The carriage return counts as a blank, so a table with CRLF line ends gives the same
            // words.
            const size_t start = i;
            while (i < line.size() && !std::strchr(" \t\r", line[i])) ++i;
            if (i > start) words.push_back(line.substr(start, i - start));
        }
        if (words.empty()) continue;
        bool known = false;
        size_t equals = std::string::npos;
        if (words.size() == 4) equals = words[3].find('=');
        // The attribute before '=' must not be empty, but the value may be: "kind=" matches a
        // parent with kind="". For "Key value float type=2", equals is 4, which gives the
        // attribute "type" and the value "2".
        const bool conditional = words.size() == 4 && equals != std::string::npos && equals > 0;
        if (words.size() == 3 || conditional) {
            for (const auto& [name, kind] : kKinds) {
                if (words[2] != name) continue;
                TypeRule& rule = table[{words[0], words[1]}];
                if (conditional) {
                    rule.conditions.push_back({words[3].substr(0, equals), words[3].substr(equals + 1), kind});
                } else {
                    rule.hasDefault = true;
                    rule.kind = kind;
                }
                known = true;
            }
        }
        // A wrong number of words, a fourth word without a usable '=' and an unknown type all end
        // here, since none of them sets known.
        if (!known) {
            std::fprintf(stderr,
                         "qhxmlb: %s:%zu: expected \"Element attribute type [parent-attribute=value]\" with a "
                         "known type\n",
                         path.c_str(), lineNo);
            return false;
        }
    }
    return true;
}

// The value the engine's XML accessor reads for the attribute as its listed type.
void Encode(const TiXmlElement* element, const char* name, const char* text, Kind kind, int32_t& type,
            uint32_t& value) {
    XMLElementLoad xml(nullptr, false, element);
    switch (kind) {
        // The value is left alone: Convert sees kStringType and later fills the field with the
        // offset of the text.
        case Kind::String: type = kStringType; return;
        case Kind::Int: {
            int i = 0;
            xml.GetInt(name, i);
            type = kInt;
            value = static_cast<uint32_t>(i);
            return;
        }
        case Kind::Float: {
            float f = 0.0f;
            xml.GetFloat(name, f);
            type = kFloat;
            // The float's bits are copied, not converted to an integer: 1.0f is stored as
            // 0x3F800000.
            std::memcpy(&value, &f, sizeof value);
            return;
        }
        case Kind::Hex: type = kHexType; value = static_cast<uint32_t>(xml.GetHex(name)); return;
        case Kind::Bool: {
            bool b = false;
            xml.GetBool(name, b);
            type = kBoolType;
            value = b ? 1 : 0;
            return;
        }
        case Kind::Color: type = kHexType; value = ParseHexColor(text); return;
        case Kind::Blend: value = static_cast<uint32_t>(ParseBlendMode(text)); break;
        case Kind::Flag: value = static_cast<uint32_t>(ParseFlagList(text)); break;
        case Kind::ControlType: value = static_cast<uint32_t>(ParseControlType(text)); break;
        case Kind::Align: value = static_cast<uint32_t>(ParseAlign(text)); break;
        // In hex the three masks are 0x00F, 0x0F0 and 0xF00, so the velocity, force and influence
        // types use separate groups of four bits.
        case Kind::VelocityType: value = static_cast<uint32_t>(ParseTypeBits(15, text)); break;
        case Kind::ForceType: value = static_cast<uint32_t>(ParseTypeBits(240, text)); break;
        case Kind::InfluenceType: value = static_cast<uint32_t>(ParseTypeBits(3840, text)); break;
    }
    // Only the cases that break reach this line. A new kind whose case breaks is stored as an
    // integer, and one stored otherwise must set its type and return.
    type = kInt;
}

// Works in two passes: the first gives each element its offset, the second fills the records,
// whose links may point forward. The image is built in memory, so a failure to read or parse
// leaves the output path untouched.
int Convert(const std::string& typesPath, const std::string& inPath, const std::string& outPath) {
    TypeTable types;
    if (!LoadTypes(typesPath, types)) return 1;
    std::string text;
    if (!platform::ReadWholeFile(inPath, text)) {
        std::fprintf(stderr, "qhxmlb: cannot read %s\n", inPath.c_str());
        return 1;
    }
    // Owns the nodes and texts that order, recordOf and strings point into, so it must live until
    // the last string is copied.
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (doc.Error()) {
        std::fprintf(stderr, "qhxmlb: %s:%d: %s\n", inPath.c_str(), doc.ErrorRow(), doc.ErrorDesc());
        return 1;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root) {
        std::fprintf(stderr, "qhxmlb: %s: no root element\n", inPath.c_str());
        return 1;
    }

    // Element records in document order, each followed by its attributes.
    std::vector<const TiXmlElement*> order;
    std::map<const TiXmlElement*, uint32_t> recordOf;
    std::vector<const TiXmlElement*> work{root};
    uint32_t next = 4;
    while (!work.empty()) {
        const TiXmlElement* e = work.back();
        work.pop_back();
        order.push_back(e);
        recordOf[e] = next;
        // An element takes 16 bytes and so does each attribute. A root with two attributes sits at
        // 4, its attributes at 20 and 36, and the next element at 52.
        next += 16;
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) next += 16;
        std::vector<const TiXmlElement*> children;
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) children.push_back(c);
        // Pushed in reverse so that the first child is popped next. With children a and b, a's
        // whole subtree gets its offsets before b, which is document order.
        work.insert(work.end(), children.rbegin(), children.rend());
    }

    // Sized for the records alone. Strings are appended behind them, so record offsets stay valid
    // when the vector grows; put reaches the buffer by index for the same reason.
    std::vector<uint8_t> out(next, 0);
    std::memcpy(out.data(), "_NIB", 4);
    auto put = [&out](size_t at, uint32_t v) {
        // Writes the low byte first, whatever the host's byte order: 0x3F800000 becomes 00 00 80
        // 3F.
        for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    // A missing link is 0xFFFFFFFF, which Dump reads back as -1. Zero would not be clear as a
    // mark, being a plain offset into the file.
    auto link = [&recordOf](const TiXmlElement* e) { return e ? recordOf.at(e) : 0xFFFFFFFFu; };
    auto addString = [&out](const char* s) {
        const uint32_t at = static_cast<uint32_t>(out.size());
        // The terminating NUL is copied too, because the file stores no string lengths. Equal
        // strings are not shared; each use gets its own copy.
        out.insert(out.end(), s, s + std::strlen(s) + 1);
        return at;
    };
    std::vector<std::pair<size_t, const char*>> strings;  // field, text: strings follow the records
    for (const TiXmlElement* e : order) {
        const uint32_t record = recordOf[e];
        // An element record holds its first child at 0, its next sibling at 4, its first attribute
        // at 8 and its name's offset at 12.
        put(record, link(e->FirstChildElement()));
        put(record + 4, link(e->NextSiblingElement()));
        put(record + 8, e->FirstAttribute() ? record + 16 : 0xFFFFFFFFu);
        strings.push_back({record + 12, e->Value()});
        uint32_t at = record + 16;
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next(), at += 16) {
            put(at, a->Next() ? at + 16 : 0xFFFFFFFFu);
            // Only the hash of the attribute's name is stored, so the name cannot be recovered
            // from the file and the dump prints the hash.
            put(at + 4, HashName(a->Name()));
            auto it = types.find({e->Value(), a->Name()});
            int32_t type = kStringType;
            uint32_t value = 0;
            Encode(e, a->Name(), a->Value(), it == types.end() ? Kind::String : it->second.For(e), type, value);
            put(at + 8, static_cast<uint32_t>(type));
            if (type == kStringType)
                strings.push_back({at + 12, a->Value()});
            else
                put(at + 12, value);
        }
    }
    for (const auto& [field, text] : strings) put(field, addString(text));
    // Dump reads offsets as signed 32-bit numbers, so an offset past 0x7FFFFFFF would come back
    // negative.
    if (out.size() > 0x7FFFFFFFu) {
        std::fprintf(stderr, "qhxmlb: %s: too large\n", inPath.c_str());
        return 1;
    }

    FILE* f = platform::Open(outPath, "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may fail to reach the disk only at the close, so its result counts as well.
    // The close comes first in the expression so that it runs even after a short write.
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        platform::Remove(outPath);
        std::fprintf(stderr, "qhxmlb: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

// --- dump -------------------------------------------------------------------

int32_t Get32(const std::string& d, int64_t at) {
    // Copied through memcpy because the offset need not be aligned. The caller must have checked
    // that four bytes lie there.
    uint32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return static_cast<int32_t>(v);
}

// Follows links from the file itself, so offsets are checked before a record is read. Lines are
// printed as the walk goes, so a damaged file may give partial output before exit code 1.
int Dump(const std::string& path) {
    std::string d;
    if (!platform::ReadWholeFile(path, d)) {
        std::fprintf(stderr, "qhxmlb: cannot read %s\n", path.c_str());
        return 1;
    }
    // Twenty bytes are the mark and one record, which lets the walk start at offset 4 without a
    // further check.
    if (d.size() < 20 || d.compare(0, 4, "_NIB") != 0) {
        std::fprintf(stderr, "qhxmlb: %s: not a binary document\n", path.c_str());
        return 1;
    }
    const int64_t size = static_cast<int64_t>(d.size());
    d.push_back('\0');  // ends a last string that lacks its NUL
    // The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap and pass. In a
    // file of 20 bytes only offset 4 is accepted.
    auto isRecord = [size](int32_t at) { return at >= 4 && static_cast<int64_t>(at) + 16 <= size; };
    auto text = [&d, size](int32_t at) -> std::string {
        if (at == -1) return "";
        if (at < 0 || at >= size) return "<bad string>";
        return std::string(d.c_str() + at);
    };
    bool damaged = false;
    // No more than size / 16 separate records fit in the file, so a sound file never runs out,
    // while links that form a loop do.
    int64_t budget = size / 16;
    struct Item {
        int32_t record;
        int depth;
    };
    std::vector<Item> work{{4, 0}};
    while (!work.empty() && budget-- > 0) {
        const Item item = work.back();
        work.pop_back();
        const int32_t r = item.record;
        std::printf("%d %s\n", item.depth, text(Get32(d, r + 12)).c_str());
        int32_t a = Get32(d, r + 8);
        for (int64_t steps = size / 16; a != -1 && steps > 0; --steps) {
            if (!isRecord(a)) {
                damaged = true;
                break;
            }
            const uint32_t hash = static_cast<uint32_t>(Get32(d, a + 4));
            const int32_t type = Get32(d, a + 8);
            const int32_t raw = Get32(d, a + 12);
            std::string value;
            const char* typeName = "unknown";
            char buf[64];
            switch (type) {
                case kFloat: {
                    float f;
                    std::memcpy(&f, d.data() + a + 12, 4);
                    // Nine significant digits are enough to get the same float back from the
                    // printed text.
                    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
                    typeName = "float";
                    value = buf;
                    break;
                }
                case kInt: typeName = "int"; value = std::to_string(raw); break;
                case kHexType:
                    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(raw));
                    typeName = "hex";
                    value = buf;
                    break;
                case kBoolType: typeName = "bool"; value = raw ? "true" : "false"; break;
                case kStringType: typeName = "string"; value = text(raw); break;
                // An unknown type is shown with its raw number and does not count as damage.
                default: value = std::to_string(raw); break;
            }
            std::printf("%d %s 0x%08X %s %s\n", item.depth, text(Get32(d, r + 12)).c_str(), hash, typeName,
                        value.c_str());
            a = Get32(d, a);
        }
        // The sibling is pushed before the child, so the child is popped first and the lines come
        // in document order. The root's sibling link is not followed.
        const int32_t sibling = Get32(d, r + 4);
        const int32_t child = Get32(d, r);
        if (item.depth > 0 && sibling != -1) {
            if (isRecord(sibling))
                work.push_back({sibling, item.depth});
            else
                damaged = true;
        }
        if (child != -1) {
            if (isRecord(child))
                work.push_back({child, item.depth + 1});
            else
                damaged = true;
        }
    }
    // Work left over means that the budget ran out before the links did.
    if (!work.empty()) damaged = true;
    if (damaged) {
        std::fprintf(stderr, "qhxmlb: %s: damaged links\n", path.c_str());
        return 1;
    }
    return 0;
}

// Returns the exit code for bad arguments, so main can return the call directly.
int Usage() {
    std::fprintf(stderr,
                 "usage: qhxmlb --types TABLE IN.xml OUT.xmlb\n"
                 "       qhxmlb --dump IN.xmlb\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "--types") return Convert(args[1], args[2], args[3]);
    if (args.size() == 2 && args[0] == "--dump") return Dump(args[1]);
    return Usage();
}
