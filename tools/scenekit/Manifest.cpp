/*
 * Turns the text of manifest files into Manifest records and a folder of them into a Tree.
 * ParseTree finds the files and hands the text of each to ParseManifest, which splits it into
 * words and feeds one Parser line by line: the head line first, then the rest, then Finish for
 * references that need the whole file. A bad line throws a LineFault, which becomes a Fault with
 * file and line, and reading goes on, so one run can report many faults. The naming functions at
 * the top derive node and panel names from the records, and the parser uses several of them to
 * claim names, so that a derived name clashing with a declared one is caught.
 */
#include "tools/scenekit/Manifest.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace scenekit {

std::string Fault::Text() const {
    return line > 0 ? file + ":" + std::to_string(line) + ": " + reason : file + ": " + reason;
}

// The last part of the path: "a/b/c" gives "c", and a path without a slash is its own name.
std::string Node::Name() const {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path without its last part: "a/b/c" gives "a/b". A top-level node gives an empty string,
// which callers test to tell top level from nested.
std::string Node::Parent() const {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// `goto Attic ...` gives "zone_goto_Attic". Parser::Line claims this name, so a top-level node or
// another way of the same name is refused.
std::string Way::NodeName() const { return "zone_" + verb + "_" + target; }

// "zone_goto_Attic" gives "bg_way_goto_Attic". A name without the "zone_" prefix is kept whole
// behind "bg_way_"; compare() on a name shorter than five characters just finds a difference, so
// no length test is needed.
std::string WaySignName(const std::string& zone) {
    return "bg_way_" + (zone.compare(0, 5, "zone_") == 0 ? zone.substr(5) : zone);
}

// Same rule as WaySignName with another prefix: "zone_door" gives "bg_sign_door". Parser::AddNode
// makes a node of this name for sign=, and ZonePictures looks it up by the same rule, so the two
// must stay in step.
std::string ZoneSignName(const std::string& zone) {
    return "bg_sign_" + (zone.compare(0, 5, "zone_") == 0 ? zone.substr(5) : zone);
}

// Uses the last part of the zone's path, not the whole path: zone "desk/zone_drawer" in scene Hall
// of chapter 2 gives "ID_ch2_Hall_zone_drawer".
std::string ZoneLineId(const Manifest& m, const Node& zone) { return "ID_" + m.PanelName() + "_" + zone.Name(); }

// Finds the pictures that show a zone, by the first rule that applies: a way's sign, then look (no
// picture, *look set), then sign=, then drawn=, then a sibling named after the zone. An empty
// result with *look false means that the zone is unknown or nothing is drawn for it.
std::vector<std::string> ZonePictures(const Manifest& m, const std::string& zonePath, bool* look) {
    // Set before any return, so the caller's flag is defined on every path out.
    if (look) *look = false;
    for (const Way& w : m.ways)
        if (w.NodeName() == zonePath) return {WaySignName(zonePath)};
    const Node* zone = nullptr;
    // Nodes of the "Main_" panel are passed over because they have their own set of paths: the
    // same path may be declared once in each panel, and the wrong one could be found.
    for (const Node& n : m.nodes)
        if (!n.main && n.path == zonePath) zone = &n;
    if (!zone) return {};
    if (zone->look) {
        if (look) *look = true;
        return {};
    }
    const std::string parent = zone->Parent();
    // The pictures looked for next to a zone share its parent, so the parent's path goes in front:
    // zone "desk/zone_drawer" with sign= has the picture "desk/bg_sign_drawer".
    const std::string prefix = parent.empty() ? std::string() : parent + "/";
    if (!zone->sign.empty()) return {prefix + ZoneSignName(zone->Name())};
    // These are full paths as written in the manifest; no parent is put in front of them.
    if (!zone->drawn.empty()) return zone->drawn;
    // The last resort goes by name: "zone_door" is shown by a node "bg_door" under the same
    // parent. Both sides pass through Lowered, and the path returned is the one declared, with its
    // own spelling.
    const std::string rest = zone->Name().compare(0, 5, "zone_") == 0 ? zone->Name().substr(5) : zone->Name();
    for (const Node& n : m.nodes)
        if (!n.main && n.Parent() == parent && Lowered(n.Name()) == Lowered("bg_" + rest)) return {n.path};
    return {};
}

// The prefixes mirror the three way verbs that Parser::Line accepts ("goto", "gomini", "gomg") as
// Way::NodeName spells them. A new way verb must be added here too, or its zones will not count as
// ways.
bool IsWayName(const std::string& name) {
    for (const char* prefix : {"zone_goto_", "zone_gomini_", "zone_gomg_"})
        if (name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0) return true;
    return false;
}

// A scene's chapter is part of its panel name, so Hall in chapter 2 is "ch2_Hall" and chapters may
// each have a Hall. A minigame takes its own name unless panel=P names another.
std::string Manifest::PanelName() const {
    switch (kind) {
        case ManifestKind::Scene:
            return "ch" + std::to_string(chapter) + "_" + name;
        case ManifestKind::Minigame:
            return panel.empty() ? name : panel;
        case ManifestKind::Panel:
            return name;
    }
    // Reached only if kind holds a value outside the three cases; it keeps the function from
    // ending without a result.
    return name;
}

// Empty for a close-up, a minigame and a panel, none of which has a second panel. ParseTree skips
// the empty name when it looks for clashes.
std::string Manifest::MainPanelName() const {
    return kind == ManifestKind::Scene && !closeup ? "Main_" + PanelName() : std::string();
}

namespace {

// A `names=` pattern's one number field: "%d" or "%0Wd" (W 1..9, padded
// with zeros). Its start and length; false unless the pattern holds exactly
// one field and no other '%'.
bool NumberField(const std::string& pattern, size_t& at, size_t& length) {
    // Scans for '%' and accepts one field: "coin_%02d" gives at 5 and length 4, "coin_%d" gives at
    // 5 and length 2. A second field, "%%" or "%0d" makes it fail. When it returns false, at and
    // length may already have been written and mean nothing.
    bool found = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        size_t j = i + 1;
        if (j + 1 < pattern.size() && pattern[j] == '0' && pattern[j + 1] >= '1' && pattern[j + 1] <= '9') j += 2;
        if (j >= pattern.size() || pattern[j] != 'd' || found) return false;
        found = true;
        at = i;
        length = j + 1 - i;
        // Jumps to the 'd', so that the loop goes on behind the field.
        i = j;
    }
    return found;
}

}  // namespace

std::string Pool::NodeName(int i) const {
    // i counts from 0.
    switch (kind) {
        // Labels and decoys are numbered from 1 while objects are numbered from 0, so index 0 is
        // "label_1" for the prefix "label_" but the plain key for an object.
        case PoolKind::Labels:
            return name + std::to_string(i + 1);
        case PoolKind::Object: {
            size_t at = 0, length = 0;
            // Without a pattern the first object has the bare key and the others a suffix: lamp,
            // lamp_1, lamp_2. PoolOptions refuses patterns without a proper field, so for a parsed
            // pool this branch means that names= was not given.
            if (names.empty() || !NumberField(names, at, length)) return i == 0 ? name : name + "_" + std::to_string(i);
            // A field of length 4 is "%0Wd" with its width digit two characters behind the '%';
            // "%d" has length 2 and no padding. With "coin_%02d", index 7 becomes "coin_07", and a
            // number wider than W is kept whole.
            const size_t width = length == 4 ? static_cast<size_t>(names[at + 2] - '0') : 0;
            std::string number = std::to_string(i);
            if (number.size() < width) number.insert(0, width - number.size(), '0');
            return names.substr(0, at) + number + names.substr(at + length);
        }
        case PoolKind::Decoys:
            return "decoy" + std::to_string(i + 1);
    }
    return std::string();
}

// Built on NodeName, so padding and suffix are the same: "coin_07" has the shape "Shape_coin_07".
std::string Pool::ShapeName(int i) const { return "Shape_" + NodeName(i); }

// Lists the last part of each name for the scene's own panel, leaving out "Main_" nodes. The signs
// made for sign= are in it, since AddNode stores them as nodes. Nested nodes under different
// parents may share a last part, so a name can occur twice.
std::vector<std::string> Manifest::NodeNames() const {
    std::vector<std::string> names;
    for (const Node& n : nodes)
        if (!n.main) names.push_back(n.Name());
    for (const Way& w : ways) names.push_back(w.NodeName());
    for (const Item& i : items) names.push_back("item_" + i.name);
    for (const Pool& p : pools)
        for (int i = 0; i < p.count; ++i) {
            names.push_back(p.NodeName(i));
            if (p.shapes) names.push_back(p.ShapeName(i));
        }
    return names;
}

// The result points at the element inside the tree, not at a copy, so it must not outlive the
// tree. The chapter is not looked at: for a scene name used in several chapters this gives the
// first, and FindScene is the one to ask.
const Manifest* Tree::Find(ManifestKind kind, const std::string& name) const {
    for (const Manifest& m : manifests)
        if (m.kind == kind && m.name == name) return &m;
    return nullptr;
}

// A negative chapter means any chapter, and then the first scene of that name is taken. Null when
// there is none.
const Manifest* Tree::FindScene(const std::string& name, int chapter) const {
    for (const Manifest& m : manifests)
        if (m.kind == ManifestKind::Scene && m.name == name && (chapter < 0 || m.chapter == chapter)) return &m;
    return nullptr;
}

// Splits at spaces, tabs and '\r', the last so that files with CRLF line ends read alike. Quotes
// may start inside a word: label="Old lamp" is the one word `label=Old lamp`. False means an
// unclosed quote, and words then holds just those before the broken one.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>* quoted) {
    words.clear();
    if (quoted) quoted->clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        // Tested only where a word begins, so '#' opens a comment after a blank but stays an
        // ordinary character inside a word, as in a#b, or in quotes.
        if (line[i] == '#') break;
        std::string word;
        // A word counts as quoted only if all of it lay in quotes: "door" does, label="door" does
        // not. An empty pair of quotes gives an empty word that is still counted, so line checks
        // must look for empty values themselves.
        bool anyQuote = false, allQuoted = true;
        while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '"') {
                anyQuote = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                        word += line[i + 1];
                        i += 2;
                    } else if (line[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    } else {
                        word += line[i++];
                    }
                }
                if (!closed) return false;
            } else {
                allQuoted = false;
                word += line[i++];
            }
        }
        words.push_back(word);
        if (quoted) quoted->push_back(anyQuote && allQuoted);
    }
    return true;
}

namespace {

// Thrown by the checks below with the reason alone. ParseManifest catches it and adds the file and
// line, so no helper has to know where its word came from.
struct LineFault {
    std::string reason;
};

// Accepts an optional sign and decimal digits, nothing else, and leaves v alone on failure.
bool ToInt(const std::string& w, long long& v) {
    if (w.empty()) return false;
    size_t i = (w[0] == '-' || w[0] == '+') ? 1 : 0;
    if (i >= w.size()) return false;
    for (size_t k = i; k < w.size(); ++k)
        if (w[k] < '0' || w[k] > '9') return false;
    // At most ten digits, leading zeros included, so the number always fits a long long and
    // strtoll cannot overflow. The caller does the range check.
    if (w.size() - i > 10) return false;
    v = std::strtoll(w.c_str(), nullptr, 10);
    return true;
}

// The range is checked in long long before the cast, so the cast cannot cut anything off as long
// as lo and hi fit an int. The default range is meant for coordinates and offsets; sizes, counts
// and rates pass their own.
int Int(const std::string& w, const char* what, long long lo = -100000, long long hi = 100000) {
    long long v = 0;
    if (!ToInt(w, v)) throw LineFault{std::string(what) + " is not a whole number: '" + w + "'"};
    if (v < lo || v > hi)
        throw LineFault{std::string(what) + " " + w + " is outside " + std::to_string(lo) + ".." + std::to_string(hi)};
    return static_cast<int>(v);
}

// Covers both the signed and the unsigned 32-bit range, so -1 and 4294967295 are both allowed and
// stay different numbers. Hex takes up to eight digits: 0xFFFFFFFF gives 4294967295, never a
// negative. A bare "0x" falls through to the decimal test and is refused there.
long long Value(const std::string& w) {
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        if (w.size() > 10) throw LineFault{"value '" + w + "' has more than 8 hex digits"};
        for (size_t k = 2; k < w.size(); ++k)
            if (!std::isxdigit(static_cast<unsigned char>(w[k]))) throw LineFault{"bad hex value '" + w + "'"};
        return std::strtoll(w.c_str() + 2, nullptr, 16);
    }
    long long v = 0;
    if (!ToInt(w, v) || v < -2147483648LL || v > 4294967295LL)
        throw LineFault{"value '" + w + "' is not a decimal or 0x-hex number"};
    return v;
}

// Seconds: digits with an optional fraction, not negative.
double Secs(const std::string& w, const char* what) {
    // The characters are checked before strtod sees them, because strtod would also take "1e3",
    // "inf", a sign or leading blanks. ".5" and "5." pass, "." fails for want of a digit. Zero is
    // allowed here; callers that need more than 0 test it themselves.
    bool dot = false, digit = false;
    for (char c : w) {
        if (c == '.' && !dot)
            dot = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            throw LineFault{std::string(what) + " is not a number of seconds: '" + w + "'"};
    }
    if (!digit) throw LineFault{std::string(what) + " is not a number of seconds: '" + w + "'"};
    const double v = std::strtod(w.c_str(), nullptr);
    if (v > 3600) throw LineFault{std::string(what) + " " + w + " is above 3600 seconds"};
    return v;
}

// The cast matters: where char is signed, bytes from 0x80 up would be negative and fail the 0x20
// test, which would refuse every UTF-8 name. A space is allowed and reaches a name through quotes.
bool IsNameChar(char c) { return c != '/' && c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; }

void CheckName(const std::string& name, const char* what) {
    if (name.empty()) throw LineFault{std::string(what) + " is empty"};
    for (char c : name)
        if (!IsNameChar(c)) throw LineFault{std::string(what) + " '" + name + "' holds a bad character"};
}

// Every part between slashes must have text, since Node::Name and Node::Parent cut at the last
// slash and AddNode looks the parent up by the rest.
void CheckPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        throw LineFault{"node path '" + path + "' has an empty part"};
    for (char c : path)
        if (c != '/' && !IsNameChar(c)) throw LineFault{"node path '" + path + "' holds a bad character"};
}

// The counts include the verb itself: `point NODE NAME X Y` needs exactly 5. Callers rely on this
// before they index into w.
void Need(const std::vector<std::string>& w, size_t at_least, size_t at_most, const char* usage) {
    if (w.size() < at_least || w.size() > at_most) throw LineFault{std::string("usage: ") + usage};
}

// "key=value" -> key, value; no '=' -> the word, empty value, false.
bool SplitOption(const std::string& word, std::string& key, std::string& value) {
    // The first '=' splits, so a value may hold more of them: sign=a=b gives the value "a=b".
    const size_t eq = word.find('=');
    if (eq == std::string::npos) {
        key = word;
        value.clear();
        return false;
    }
    key = word.substr(0, eq);
    value = word.substr(eq + 1);
    return true;
}

std::vector<std::string> SplitOn(const std::string& text, char sep) {
    // There is always at least one part, and empty parts are kept: "a,,b" gives three and an empty
    // text gives one empty part. Callers therefore catch a missing number by the count or by the
    // check on the part itself.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Reads the options from word `from` on into node. Rules that tie options together are checked
// after the loop, since options may come in any order. node.path must be set already, because the
// zone rules look at the node's name.
void ParseNodeOptions(const std::vector<std::string>& w, size_t from, Node& node) {
    std::set<std::string> seen;
    for (size_t i = from; i < w.size(); ++i) {
        std::string key, value;
        const bool hasValue = SplitOption(w[i], key, value);
        // action= may be repeated, and the actions are kept in the order written. Any other option
        // may be given once, so a later one cannot silently replace an earlier one.
        if (key != "action" && !seen.insert(key).second) throw LineFault{"option '" + key + "' given twice"};
        if (!hasValue) {
            if (key == "hidden")
                node.hidden = true;
            else if (key == "cut")
                node.cut = true;
            else if (key == "looks")
                node.looks = true;
            else if (key == "look")
                node.look = true;
            else
                throw LineFault{"unknown node option '" + w[i] + "'"};
            continue;
        }
        if (key == "value") {
            node.hasValue = true;
            // hasValue is kept beside the number so that value=0 differs from no value at all;
            // hasSort does the same for sort=.
            node.value = Value(value);
        } else if (key == "sort") {
            node.hasSort = true;
            node.sort = Int(value, "sort");
        } else if (key == "shape") {
            if (value == "rect") {
                node.shape = Shape::Rect;
            } else if (value == "disc") {
                node.shape = Shape::Disc;
            } else if (value.compare(0, 5, "ring:") == 0) {
                node.shape = Shape::Ring;
                node.ring = Int(value.substr(5), "ring width", 1, 4096);
            } else if (value.compare(0, 5, "poly:") == 0) {
                node.shape = Shape::Poly;
                // Corners are split at ';' and each at ',': poly:0,0;40,0;0,30 is a triangle. Int
                // refuses an empty coordinate, so a trailing ';' is caught by the corner count, as
                // it leaves an empty corner of one part.
                for (const std::string& corner : SplitOn(value.substr(5), ';')) {
                    const std::vector<std::string> xy = SplitOn(corner, ',');
                    if (xy.size() != 2) throw LineFault{"polygon corner '" + corner + "' is not X,Y"};
                    node.poly.push_back({Int(xy[0], "polygon x"), Int(xy[1], "polygon y")});
                }
                if (node.poly.size() < 3) throw LineFault{"a polygon needs at least three corners"};
            } else {
                throw LineFault{"unknown shape '" + value + "' (rect, disc, ring:R, poly:X,Y;...)"};
            }
        } else if (key == "hit") {
            if (value == "box")
                node.hit = Hit::Box;
            else if (value == "poly")
                node.hit = Hit::Poly;
            else if (value == "alpha")
                node.hit = Hit::Alpha;
            else
                throw LineFault{"unknown hit test '" + value + "' (box, poly, alpha)"};
        } else if (key == "action") {
            Action a;
            const size_t colon = value.find(':');
            // The first colon parts name and parameter: open:a:b is the action "open" with "a:b".
            // Without a colon, substr up to npos takes the whole value as the name.
            a.name = value.substr(0, colon);
            if (colon != std::string::npos) a.param = value.substr(colon + 1);
            CheckName(a.name, "action name");
            node.actions.push_back(a);
        } else if (key == "text") {
            CheckName(value, "text id");
            node.text = value;
        } else if (key == "art") {
            // art=lamp.png@10,20,64,32 is the file lamp.png with a rectangle at 10,20 that is 64
            // wide and 32 high. Without '@' the whole value is the file and hasArtRect stays as it
            // was.
            const size_t at = value.find('@');
            node.art = value.substr(0, at);
            if (node.art.empty()) throw LineFault{"art names no file"};
            if (at != std::string::npos) {
                const std::vector<std::string> r = SplitOn(value.substr(at + 1), ',');
                if (r.size() != 4) throw LineFault{"art rectangle is not X,Y,W,H"};
                node.hasArtRect = true;
                node.artX = Int(r[0], "art x", 0, 4096);
                node.artY = Int(r[1], "art y", 0, 4096);
                node.artW = Int(r[2], "art width", 1, 4096);
                node.artH = Int(r[3], "art height", 1, 4096);
            }
        } else if (key == "key") {
            if (value != "ESC" && value != "ENTER") throw LineFault{"unknown key '" + value + "' (ESC, ENTER)"};
            node.key = value;
        } else if (key == "pivot") {
            if (value != "center") throw LineFault{"unknown pivot '" + value + "' (center)"};
            node.pivotCenter = true;
        } else if (key == "play") {
            CheckName(value, "animation name");
            node.play = value;
        } else if (key == "label") {
            if (value.empty()) throw LineFault{"label=TEXT says nothing"};
            node.label = value;
        } else if (key == "sign") {
            if (value.empty()) throw LineFault{"sign=TEXT says nothing"};
            node.sign = value;
        } else if (key == "say") {
            if (value.empty()) throw LineFault{"say=TEXT says nothing"};
            node.say = value;
        } else if (key == "drawn") {
            for (const std::string& path : SplitOn(value, ',')) {
                // Only the form of each path is tested at this point, so drawn= may name a picture
                // declared further down.
                CheckPath(path);
                node.drawn.push_back(path);
            }
        } else {
            throw LineFault{"unknown node option '" + key + "'"};
        }
    }
    // A ring counts as well as a polygon, so hit=poly is refused for a rectangle or a disc only.
    if (node.hit == Hit::Poly && node.shape != Shape::Poly && node.shape != Shape::Ring)
        throw LineFault{"hit=poly needs shape=poly:... or shape=ring:R"};
    if (node.cut && (node.shape != Shape::Poly || !node.hasArtRect))
        throw LineFault{"cut needs shape=poly:... and art=FILE@X,Y,W,H"};
    if (node.looks && node.art.empty()) throw LineFault{"looks needs art=..."};
    if (!node.key.empty() && node.actions.empty()) throw LineFault{"key=" + node.key + " needs an action=..."};
    const bool zone = node.Name().compare(0, 5, "zone_") == 0;
    // Empty text means "not given" here, which holds because the loop refuses an empty sign= and
    // say=, and CheckPath an empty drawn=.
    if ((node.look || !node.sign.empty() || !node.drawn.empty() || !node.say.empty()) && !zone)
        throw LineFault{"look, sign=, drawn= and say= are a zone's options"};
    // Adds the three up as 0 or 1 each. As at most one can be set, the order in which ZonePictures
    // asks for them makes no difference to a parsed zone.
    if (static_cast<int>(node.look) + static_cast<int>(!node.sign.empty()) + static_cast<int>(!node.drawn.empty()) > 1)
        throw LineFault{"a zone takes one of look, sign= and drawn="};
}

// Needs four words from w[at] on; callers check the length first. x and y may be negative, while
// the size runs from 0 to 8192.
void ParseBox(const std::vector<std::string>& w, size_t at, int& x, int& y, int& width, int& height) {
    x = Int(w[at], "x");
    y = Int(w[at + 1], "y");
    width = Int(w[at + 2], "width", 0, 8192);
    height = Int(w[at + 3], "height", 0, 8192);
}

// Reads one manifest. The caller gives it the non-empty lines in file order through Line, then
// calls Finish once. Line reports by throwing at the first fault of a line, while Finish appends
// to the fault list, since it can find many faults and each belongs to an earlier line. The
// Manifest and the fault list are held by reference and must outlive the Parser.
class Parser {
public:
    Parser(const std::string& file, Manifest& m, std::vector<Fault>& faults) : file_(file), m_(m), faults_(faults) {}

    void Line(int line, const std::vector<std::string>& w) {
        // The flag is set after Head returns. If Head throws it stays false, and ParseManifest
        // then skips the lines that follow.
        if (!headSeen_) {
            Head(line, w);
            headSeen_ = true;
            return;
        }
        const std::string& verb = w[0];
        if (verb == "scene" || verb == "minigame" || verb == "panel") throw LineFault{"a second head line ('" + verb + "')"};
        if (verb == "stub") {
            Need(w, 1, 1, "stub");
            SceneOnly(verb);
            if (m_.stub) throw LineFault{"'stub' given twice"};
            m_.stub = true;
        } else if (verb == "node") {
            AddNode(line, w, 1, false);
        } else if (verb == "main") {
            if (w.size() < 2 || w[1] != "node") throw LineFault{"usage: main node PATH X Y W H [options]"};
            SceneOnly("main node");
            if (m_.closeup) throw LineFault{"a close-up has no \"Main_\" panel for 'main node'"};
            // The path stands one word further on than in a plain `node` line, hence index 2
            // instead of 1.
            AddNode(line, w, 2, true);
        } else if (verb == "goto" || verb == "gomini" || verb == "gomg") {
            Need(w, 6, 7, "goto|gomini|gomg TARGET X Y W H [hidden]");
            SceneOnly(verb);
            Way way;
            way.line = line;
            way.verb = verb;
            way.target = w[1];
            CheckName(way.target, "target");
            ParseBox(w, 2, way.x, way.y, way.w, way.h);
            if (w.size() == 7) {
                if (w[6] != "hidden") throw LineFault{"unknown option '" + w[6] + "' (hidden)"};
                way.hidden = true;
            }
            // Claimed before it is stored, so a duplicate throws and does not enter the list.
            Claim(way.NodeName());
            m_.ways.push_back(way);
        } else if (verb == "item") {
            Need(w, 4, 5, "item NAME X Y [hidden]");
            SceneOnly(verb);
            Item item;
            item.line = line;
            item.name = w[1];
            CheckName(item.name, "item name");
            item.x = Int(w[2], "x");
            item.y = Int(w[3], "y");
            if (w.size() == 5) {
                if (w[4] != "hidden") throw LineFault{"unknown option '" + w[4] + "' (hidden)"};
                item.hidden = true;
            }
            Claim("item_" + item.name);
            m_.items.push_back(item);
        } else if (verb == "point") {
            Need(w, 5, 5, "point NODE NAME X Y");
            NamedPoint p;
            p.line = line;
            // The node is not looked up yet: Finish does that with the whole file read, so a point
            // may stand above the node it belongs to.
            p.node = w[1];
            p.name = w[2];
            CheckName(p.name, "point name");
            p.x = Int(w[3], "x");
            p.y = Int(w[4], "y");
            m_.points.push_back(p);
        } else if (verb == "frames") {
            Need(w, 4, 6, "frames NODE N FPS [loop] [labels=L|digits]");
            Frames f;
            f.line = line;
            f.node = w[1];
            f.count = Int(w[2], "frame count", 1, 256);
            f.fps = Int(w[3], "frames per second", 1, 120);
            // Each option may come once, and labels=L and digits shut each other out, whichever
            // comes first. A `labels=` with nothing behind it ends in the fault too.
            for (size_t i = 4; i < w.size(); ++i) {
                if (w[i] == "loop" && !f.loop)
                    f.loop = true;
                else if (w[i].compare(0, 7, "labels=") == 0 && f.labels.empty() && !f.digits && w[i].size() > 7)
                    f.labels = w[i].substr(7);
                else if (w[i] == "digits" && f.labels.empty() && !f.digits)
                    f.digits = true;
                else
                    throw LineFault{"unknown or repeated frames option '" + w[i] + "'"};
            }
            for (const Frames& other : m_.frames)
                if (other.node == f.node) throw LineFault{"frames for '" + f.node + "' given twice"};
            m_.frames.push_back(f);
        } else if (verb == "pool") {
            AddPool(line, w);
        } else if (verb == "uses") {
            AddUse(line, w);
        } else if (verb == "text") {
            Need(w, 2, 3, "text ID [\"line\"]");
            Text t;
            t.line = line;
            t.id = w[1];
            CheckName(t.id, "text id");
            // Without a line of its own the text shows its id.
            t.value = w.size() == 3 ? w[2] : w[1];
            for (const Text& other : m_.texts)
                if (other.id == t.id) throw LineFault{"text '" + t.id + "' given twice"};
            m_.texts.push_back(t);
        } else if (verb == "place") {
            Need(w, 2, 2, "place \"words\"");
            ChapterOnly(verb);
            if (!m_.place.empty()) throw LineFault{"'place' given twice"};
            if (w[1].empty()) throw LineFault{"a place's words are not empty"};
            m_.place = w[1];
        } else if (verb == "anim") {
            Need(w, 4, 5, "anim NAME SECS fadein|fadeout|pulse|move:DX,DY|turn:DEG [loop]");
            Anim a;
            a.line = line;
            a.name = w[1];
            CheckName(a.name, "animation name");
            a.secs = Secs(w[2], "duration");
            // Secs lets 0 through, so an animation without length has to be refused separately.
            if (a.secs <= 0) throw LineFault{"an animation lasts more than 0 seconds"};
            const std::string& k = w[3];
            if (k == "fadein") {
                a.kind = AnimKind::FadeIn;
            } else if (k == "fadeout") {
                a.kind = AnimKind::FadeOut;
            } else if (k == "pulse") {
                a.kind = AnimKind::Pulse;
            } else if (k.compare(0, 5, "move:") == 0) {
                a.kind = AnimKind::Move;
                const std::vector<std::string> d = SplitOn(k.substr(5), ',');
                if (d.size() != 2) throw LineFault{"move needs DX,DY"};
                a.dx = Int(d[0], "dx");
                a.dy = Int(d[1], "dy");
            } else if (k.compare(0, 5, "turn:") == 0) {
                a.kind = AnimKind::Turn;
                a.deg = Int(k.substr(5), "degrees", -3600, 3600);
            } else {
                throw LineFault{"unknown animation '" + k + "' (fadein, fadeout, pulse, move:DX,DY, turn:DEG)"};
            }
            if (w.size() == 5) {
                if (w[4] != "loop") throw LineFault{"unknown option '" + w[4] + "' (loop)"};
                a.loop = true;
            }
            for (const Anim& other : m_.anims)
                if (other.name == a.name) throw LineFault{"animation '" + a.name + "' given twice"};
            m_.anims.push_back(a);
        } else if (verb == "clue" || verb == "story") {
            Need(w, 3, verb == "clue" ? 4 : 3,
                 verb == "clue" ? "clue N \"text\" [done=DEED] (DEED: flag:NAME or sceneflag:SCENE:NAME, each with >=N "
                                   "or not, or item:NAME, joined by & (both) and | (either))"
                                 : "story N \"text\"");
            ChapterOnly(verb);
            // Clues and story entries share this record; the verb decides further down which list
            // gets it.
            DiaryText t;
            t.line = line;
            t.index = Int(w[1], verb == "clue" ? "clue" : "story entry", 0, 19);
            t.text = w[2];
            if (w.size() == 4) {
                std::string key, value;
                SplitOption(w[3], key, value);
                if (key != "done") throw LineFault{"unknown option '" + key + "' (done)"};
                // '&' binds tighter than '|'. t.done is a list of alternatives, each a list of
                // deeds that belong together: done=flag:a&flag:b|item:c gives {{a, b}, {c}}.
                for (const std::string& either : SplitOn(value, '|')) {
                    std::vector<ClueDeed> all;
                    for (std::string one : SplitOn(either, '&')) {
                        // Kept because `one` loses its ">=N" below. The item rule needs the full
                        // spelling to refuse a value, and the fault message shows it as written.
                        const std::string written = one;
                        ClueDeed deed;
                        // sceneflag:Hall:lit>=2 sets atLeast to 2 and leaves "sceneflag:Hall:lit"
                        // to be split at the colons. Without ">=" the field keeps its default.
                        if (const size_t at = one.find(">="); at != std::string::npos) {
                            deed.atLeast = Int(one.substr(at + 2), "done's value", 0, 1000000);
                            one = one.substr(0, at);
                        }
                        const std::vector<std::string> part = SplitOn(one, ':');
                        if (part.size() == 2 && part[0] == "flag" && !part[1].empty()) {
                            deed.flag = part[1];
                        } else if (part.size() == 3 && part[0] == "sceneflag" && !part[1].empty() && !part[2].empty()) {
                            deed.scene = part[1];
                            deed.flag = part[2];
                        } else if (part.size() == 2 && part[0] == "item" && !part[1].empty() &&
                                   written.find(">=") == std::string::npos) {
                            deed.item = part[1];
                        } else {
                            throw LineFault{
                                "done needs flag:NAME or sceneflag:SCENE:NAME (>=N), or item:NAME (& and |), not '" +
                                written + "'"};
                        }
                        all.push_back(deed);
                    }
                    t.done.push_back(all);
                }
            }
            // Numbers are unique within each list only, so clue 3 and story 3 can stand side by
            // side.
            std::vector<DiaryText>& list = verb == "clue" ? m_.clues : m_.stories;
            for (const DiaryText& other : list)
                if (other.index == t.index) throw LineFault{verb + " " + w[1] + " given twice"};
            list.push_back(t);
        } else if (verb == "slide") {
            Need(w, 3, 6, "slide N \"text\" mark=NODE [scene=SCENE] [hide=NODE,...]");
            ChapterOnly(verb);
            SlideStep s;
            s.line = line;
            // The same slide number may come again: each line is one step, and the steps are
            // stored in file order.
            s.slide = Int(w[1], "slide", 1, 99);
            s.text = w[2];
            std::set<std::string> given;
            for (size_t i = 3; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                const std::string key = eq == std::string::npos ? w[i] : w[i].substr(0, eq);
                const std::string value = eq == std::string::npos ? std::string() : w[i].substr(eq + 1);
                // A word without '=' has an empty value, so it is refused here together with
                // unknown keys and empty values.
                if ((key != "mark" && key != "scene" && key != "hide") || value.empty())
                    throw LineFault{"unknown option '" + w[i] + "' (mark=NODE, scene=SCENE, hide=NODE,...)"};
                if (!given.insert(key).second) throw LineFault{"option '" + key + "=' given twice"};
                if (key == "mark") s.mark = value;
                else if (key == "scene") s.scene = value;
                else
                    for (const std::string& node : SplitOn(value, ',')) {
                        if (node.empty()) throw LineFault{"hide= names an empty node"};
                        s.hide.push_back(node);
                    }
            }
            m_.slides.push_back(s);
        } else {
            throw LineFault{"unknown line '" + verb + "'"};
        }
    }

    // Checks that need the whole file: named nodes exist.
    void Finish() {
        // A mark stands on a node, a way, an item or an object a pool places.
        std::set<std::string> markable = paths_;
        // paths_ holds the nodes of the scene's own panel, so a node declared only with `main
        // node` cannot be marked or hidden by a step. Points and frames are looser: HasNode
        // accepts "Main_" nodes as well.
        for (const Way& w : m_.ways) markable.insert(w.NodeName());
        for (const Item& i : m_.items) markable.insert("item_" + i.name);
        for (const Pool& p : m_.pools)
            if (p.kind != PoolKind::Labels)
                for (int i = 0; i < p.count; ++i) markable.insert(p.NodeName(i));
        // A step shown on another scene is checked against that scene's by the generator.
        for (const SlideStep& s : m_.slides) {
            // This skips the hide= names along with the mark, as both belong to the other scene.
            if (!s.scene.empty()) continue;
            if (!s.mark.empty() && !markable.count(s.mark))
                faults_.push_back({file_, s.line, "mark on '" + s.mark + "', which no node, way, item or pool line declares"});
            for (const std::string& node : s.hide)
                if (!markable.count(node))
                    faults_.push_back({file_, s.line, "hide= names '" + node + "', which no node, way, item or pool line declares"});
        }
        for (const NamedPoint& p : m_.points)
            if (!HasNode(p.node)) faults_.push_back({file_, p.line, "point on '" + p.node + "', which no line declares"});
        for (const Frames& f : m_.frames)
            if (!HasNode(f.node)) faults_.push_back({file_, f.line, "frames of '" + f.node + "', which no line declares"});
    }

    // ParseManifest asks this before each call of Line, to know whether a fault came from the head
    // line.
    bool HeadSeen() const { return headSeen_; }

private:
    // Fills in the kind, on which SceneOnly and ChapterOnly rely for every later line, so it must
    // run first. The head's line number is kept for the faults that ParseTree finds about the
    // manifest as a whole.
    void Head(int line, const std::vector<std::string>& w) {
        const std::string& verb = w[0];
        m_.line = line;
        if (verb == "scene") {
            Need(w, 3, 4, "scene NAME N [closeup]");
            m_.kind = ManifestKind::Scene;
            m_.name = w[1];
            CheckName(m_.name, "scene name");
            // 0..99 is also what a folder name can say, as ChapterFolder reads one or two digits.
            m_.chapter = Int(w[2], "chapter", 0, 99);
            if (w.size() == 4) {
                if (w[3] != "closeup") throw LineFault{"unknown option '" + w[3] + "' (closeup)"};
                m_.closeup = true;
            }
        } else if (verb == "minigame") {
            Need(w, 3, 4, "minigame NAME N [panel=P]");
            m_.kind = ManifestKind::Minigame;
            m_.name = w[1];
            CheckName(m_.name, "minigame name");
            m_.chapter = Int(w[2], "chapter", 0, 99);
            if (w.size() == 4) {
                if (w[3].compare(0, 6, "panel=") != 0) throw LineFault{"unknown option '" + w[3] + "' (panel=P)"};
                m_.panel = w[3].substr(6);
                CheckName(m_.panel, "panel name");
            }
        } else if (verb == "panel") {
            Need(w, 2, 9, "panel NAME [modal] [layer=L] [create=F] [destroy=F] [anim=F] [fade=S] [title=ID]");
            m_.kind = ManifestKind::Panel;
            m_.name = w[1];
            CheckName(m_.name, "panel name");
            std::set<std::string> seen;
            // Each option is tested together with whether it has a value, so `modal=1` and a bare
            // `layer` both end in the fault below. hasLayer and hasFade are set so that layer=0
            // and fade=0 differ from options not given.
            for (size_t i = 2; i < w.size(); ++i) {
                std::string key, value;
                const bool has = SplitOption(w[i], key, value);
                if (!seen.insert(key).second) throw LineFault{"option '" + key + "' given twice"};
                if (!has && key == "modal") {
                    m_.modal = true;
                } else if (has && key == "layer") {
                    m_.hasLayer = true;
                    m_.layer = Int(value, "layer", 0, 1000000);
                } else if (has && (key == "create" || key == "destroy" || key == "anim")) {
                    CheckName(value, "function name");
                    (key == "create" ? m_.createFunc : key == "destroy" ? m_.destroyFunc : m_.animFunc) = value;
                } else if (has && key == "fade") {
                    m_.hasFade = true;
                    m_.fade = Secs(value, "fade");
                } else if (has && key == "title") {
                    CheckName(value, "title text id");
                    m_.title = value;
                } else {
                    throw LineFault{"unknown panel option '" + w[i] + "'"};
                }
            }
        } else {
            throw LineFault{"the first line is 'scene NAME N', 'minigame NAME N' or 'panel NAME', not '" + verb + "'"};
        }
    }

    // A chapter's scene or minigame: the diary and the book belong to chapters.
    void ChapterOnly(const std::string& what) {
        if (m_.kind == ManifestKind::Panel) throw LineFault{"'" + what + "' belongs in a scene or minigame manifest"};
    }

    // For lines that make sense only in a scene. m_.kind is valid by now because Head has run.
    void SceneOnly(const std::string& what) {
        if (m_.kind != ManifestKind::Scene) throw LineFault{"'" + what + "' belongs in a scene manifest"};
    }

    // One set for every top-level name of the scene's own panel, whether it comes from a node, a
    // sign, a way, an item or a pool. `item key` and `node item_key` thus clash although they are
    // different kinds of line.
    void Claim(const std::string& name) {
        if (!topNames_.insert(name).second) throw LineFault{"node '" + name + "' declared twice"};
    }

    // Nested nodes are found by full path in the first two sets. Ways, items and pool objects have
    // no entry there and are found in topNames_.
    bool HasNode(const std::string& path) const {
        return mainPaths_.count(path) || paths_.count(path) || topNames_.count(path);
    }

    // at is the index of the path in w, with X Y W H behind it and the options from at + 5. Nodes
    // of the "Main_" panel go through the same checks but against their own set of paths, so both
    // panels may use one path.
    void AddNode(int line, const std::vector<std::string>& w, size_t at, bool main) {
        if (w.size() < at + 5) throw LineFault{"usage: node PATH X Y W H [options]"};
        Node node;
        node.line = line;
        node.main = main;
        node.path = w[at];
        CheckPath(node.path);
        ParseBox(w, at + 1, node.x, node.y, node.w, node.h);
        ParseNodeOptions(w, at + 5, node);
        // The scene says the line of a zone of its own panel (ZoneLineId).
        if (!node.say.empty() && (main || m_.kind != ManifestKind::Scene))
            throw LineFault{"say= is for a zone of a scene's panel"};
        std::set<std::string>& paths = main ? mainPaths_ : paths_;
        // A parent has to stand above its children, so m_.nodes always lists a parent before the
        // nodes in it.
        const std::string parent = node.Parent();
        if (!parent.empty() && !paths.count(parent))
            throw LineFault{"parent '" + parent + "' of '" + node.path + "' is not declared above"};
        if (paths.count(node.path)) throw LineFault{"node '" + node.path + "' declared twice"};
        if (!node.sign.empty()) {
            // The zone's sign: a picture of its own in the zone's place and
            // shape, saying what the zone is, listed before the zone so that
            // it draws above what the zone lies on.
            Node sign;
            // The sign carries the zone's line number, so that a fault about it leads to the line
            // that asked for it.
            sign.line = line;
            sign.main = main;
            // The sign is the zone's sibling, not its child: "desk/zone_drawer" gets
            // "desk/bg_sign_drawer". Box, shape and hidden are copied from the zone, and the text
            // of sign= becomes the label.
            sign.path = (parent.empty() ? std::string() : parent + "/") + ZoneSignName(node.Name());
            sign.x = node.x, sign.y = node.y, sign.w = node.w, sign.h = node.h;
            sign.hidden = node.hidden;
            sign.shape = node.shape;
            sign.ring = node.ring;
            sign.poly = node.poly;
            sign.label = node.sign;
            // Catches a manifest that declares a node of the sign's name by hand above the zone.
            // One declared below fails at its own line, because the sign's path is in the set by
            // then.
            if (paths.count(sign.path)) throw LineFault{"node '" + sign.path + "' declared twice"};
            // Just top-level nodes of the scene's own panel are claimed. Ways, items and pool
            // objects are top-level there too, so a nested node or one of the "Main_" panel cannot
            // collide with them.
            if (!main && parent.empty()) Claim(sign.path);
            paths.insert(sign.path);
            m_.nodes.push_back(sign);
        }
        if (!main && parent.empty()) Claim(node.path);
        paths.insert(node.path);
        m_.nodes.push_back(node);
    }

    void AddPool(int line, const std::vector<std::string>& w) {
        SceneOnly("pool");
        if (w.size() < 2) throw LineFault{"usage: pool labels PREFIX N | pool object KEY N [hidden] | pool decoys N"};
        Pool p;
        p.line = line;
        if (w[1] == "labels") {
            Need(w, 4, 4, "pool labels PREFIX N");
            p.kind = PoolKind::Labels;
            p.name = w[2];
            CheckName(p.name, "label prefix");
            p.count = Int(w[3], "count", 1, 100);
        } else if (w[1] == "object") {
            Need(w, 4, 7, "pool object KEY N [hidden] [shapes] [names=PATTERN]");
            p.kind = PoolKind::Object;
            p.name = w[2];
            CheckName(p.name, "object key");
            p.count = Int(w[3], "count", 1, 100);
            PoolOptions(w, p);
        } else if (w[1] == "decoys") {
            Need(w, 3, 4, "pool decoys N [names=THING,...]");
            p.kind = PoolKind::Decoys;
            p.count = Int(w[2], "count", 1, 100);
            if (w.size() == 4) {
                std::string key, value;
                if (!SplitOption(w[3], key, value) || key != "names") throw LineFault{"unknown option '" + w[3] + "' (names=THING,...)"};
                // Takes the names between commas one by one: names=key,cup,hat gives three things.
                // An empty piece, as after a trailing comma, is refused.
                for (size_t start = 0;;) {
                    const size_t comma = value.find(',', start);
                    const std::string thing = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                    if (thing.empty()) throw LineFault{"an empty name in names="};
                    p.things.push_back(thing);
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
                // One thing for each decoy, so the list and the count can be walked with the same
                // index.
                if (static_cast<int>(p.things.size()) != p.count)
                    throw LineFault{"names= names " + std::to_string(p.things.size()) + " things for " + std::to_string(p.count) + " decoys"};
            }
            // Decoy names carry no pool name (decoy1, decoy2, ...), so a second pool would repeat
            // them. The test here gives a clearer reason than the clash in Claim would.
            for (const Pool& other : m_.pools)
                if (other.kind == PoolKind::Decoys) throw LineFault{"'pool decoys' given twice"};
        } else {
            throw LineFault{"unknown pool '" + w[1] + "' (labels, object, decoys)"};
        }
        // Claims every name the pool will make. `pool object lamp 3` takes lamp, lamp_1 and
        // lamp_2, so a top-level node lamp_1 anywhere in the file is a fault on whichever line
        // comes second.
        for (int i = 0; i < p.count; ++i) {
            Claim(p.NodeName(i));
            if (p.shapes) Claim(p.ShapeName(i));
        }
        m_.pools.push_back(p);
    }

    // `pool object`'s options after KEY N: `hidden`, `shapes`, `names=PATTERN`.
    static void PoolOptions(const std::vector<std::string>& w, Pool& p) {
        std::set<std::string> seen;
        // Words 0 to 3 are `pool object KEY N`, already read by AddPool.
        for (size_t i = 4; i < w.size(); ++i) {
            std::string key, value;
            const bool has = SplitOption(w[i], key, value);
            if (!seen.insert(key).second) throw LineFault{"option '" + key + "' given twice"};
            if (!has && key == "hidden") {
                p.hidden = true;
            } else if (!has && key == "shapes") {
                p.shapes = true;
            } else if (has && key == "names") {
                CheckName(value, "names pattern");
                size_t at = 0, length = 0;
                if (!NumberField(value, at, length))
                    throw LineFault{"names pattern '" + value + "' needs one number field (%d or %02d) and no other '%'"};
                // Compares the first name.size() + 1 characters with the key and an underscore:
                // for the key coin, "coin_%02d" passes and "coins_%d" does not.
                if (value.compare(0, p.name.size() + 1, p.name + "_") != 0)
                    throw LineFault{"names pattern '" + value + "' does not begin with the key '" + p.name +
                                    "_' (the objects share one list entry)"};
                p.names = value;
            } else {
                throw LineFault{"unknown option '" + w[i] + "' (hidden, shapes, names=PATTERN)"};
            }
        }
    }

    // Each kind checks its own word count and options, and the name is checked once at the end.
    // The length test at the top must come first, as w[1] and w[2] are read straight after it.
    void AddUse(int line, const std::vector<std::string>& w) {
        if (w.size() < 3) throw LineFault{"usage: uses KIND NAME ..."};
        Use u;
        u.line = line;
        const std::string& k = w[1];
        u.name = w[2];
        if (k == "text") {
            Need(w, 3, 3, "uses text ID[:N]");
            // The last colon parts the count: ID_HINT:3 is the name ID_HINT with count 3. Whatever
            // follows that colon must be a number from 1 to 1000.
            const size_t colon = u.name.rfind(':');
            if (colon != std::string::npos) {
                u.count = Int(u.name.substr(colon + 1), "text count", 1, 1000);
                u.name = u.name.substr(0, colon);
            }
            u.kind = UseKind::Text;
        } else if (k == "model") {
            Need(w, 3, 4, "uses model NAME [like=NODE|label=WORDS]");
            u.kind = UseKind::Model;
            if (w.size() == 4) {
                std::string key, value;
                // At most one of the two fits in the four words allowed. like= goes to u.like,
                // while label= lands in u.title, the field that a movie's title= also uses.
                if (!SplitOption(w[3], key, value) || (key != "like" && key != "label") || value.empty())
                    throw LineFault{"unknown option '" + w[3] + "' (like=NODE, label=WORDS)"};
                (key == "like" ? u.like : u.title) = value;
            }
        } else if (k == "sound" || k == "anim" || k == "font" || k == "item") {
            Need(w, 3, 3, "uses sound|anim|model|font|item NAME");
            u.kind = k == "sound"  ? UseKind::Sound
                     : k == "anim" ? UseKind::Anim
                     : k == "font" ? UseKind::Font
                                   : UseKind::Item;
        } else if (k == "particle") {
            Need(w, 3, 4, "uses particle NAME [burst]");
            u.kind = UseKind::Particle;
            if (w.size() == 4) {
                if (w[3] != "burst") throw LineFault{"unknown option '" + w[3] + "' (burst)"};
                u.burst = true;
            }
        } else if (k == "panel") {
            Need(w, 3, 5, "uses panel NAME [pause] [plain]");
            u.kind = UseKind::Panel;
            for (size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "pause" && !u.pause)
                    u.pause = true;
                else if (w[i] == "plain" && !u.plain)
                    u.plain = true;
                else
                    throw LineFault{"unknown or repeated option '" + w[i] + "' (pause, plain)"};
            }
        } else if (k == "tutorial") {
            Need(w, 3, 4, "uses tutorial NAME [wait]");
            u.kind = UseKind::Tutorial;
            if (w.size() == 4) {
                if (w[3] != "wait") throw LineFault{"unknown option '" + w[3] + "' (wait)"};
                u.wait = true;
            }
        } else if (k == "dialog") {
            Need(w, 4, 4, "uses dialog NAME PAGES");
            u.kind = UseKind::Dialog;
            u.count = Int(w[3], "page count", 1, 100);
        } else if (k == "movie") {
            Need(w, 4, 5, "uses movie NAME SECS [title=WORDS]");
            u.kind = UseKind::Movie;
            u.secs = Secs(w[3], "movie length");
            if (u.secs <= 0) throw LineFault{"a movie lasts more than 0 seconds"};
            if (w.size() == 5) {
                std::string key, value;
                if (!SplitOption(w[4], key, value) || key != "title" || value.empty())
                    throw LineFault{"unknown option '" + w[4] + "' (title=WORDS)"};
                u.title = value;
            }
        } else {
            throw LineFault{"unknown 'uses' kind '" + k +
                            "' (text, sound, anim, model, particle, font, item, panel, tutorial, dialog, movie)"};
        }
        // Done last, after a text's ":N" has been cut off, so that ":3" is caught as an empty
        // name.
        CheckName(u.name, "name");
        m_.uses.push_back(u);
    }

    std::string file_;
    Manifest& m_;
    // Finish alone writes to it; faults of single lines travel as LineFault.
    std::vector<Fault>& faults_;
    bool headSeen_ = false;
    // paths_ has every node path of the scene's own panel at any depth, signs included, and
    // mainPaths_ those of the "Main_" panel. topNames_ has the top-level names that Claim handed
    // out. A kind of line that makes new top-level nodes has to go through Claim to keep this
    // complete.
    std::set<std::string> paths_, mainPaths_, topNames_;
};

}  // namespace

// True if this text added no fault. faults may already hold those of other files, hence the
// comparison of counts instead of a test for empty. out is reset first and, on failure, holds
// whatever lines could be read.
bool ParseManifest(const std::string& text, const std::string& file, Manifest& out, std::vector<Fault>& faults) {
    const size_t before = faults.size();
    out = Manifest();
    out.file = file;
    Parser parser(file, out, faults);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool headFailed = false;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> words;
        if (!SplitWords(line, words)) {
            faults.push_back({file, number, "a quote is not closed"});
            continue;
        }
        // Blank and comment lines give no words. Skipping them also keeps Line's rule that w[0]
        // exists.
        if (words.empty()) continue;
        if (headFailed) continue;  // without a head the other lines mean nothing
        // Read before the call, because Line changes it.
        const bool head = !parser.HeadSeen();
        try {
            parser.Line(number, words);
        } catch (const LineFault& f) {
            faults.push_back({file, number, f.reason});
            if (head) {
                headFailed = true;
            }
        }
    }
    // A failed head has its own fault already, so this one is left for a file without any line to
    // try. It has no line to point at, hence 0.
    if (!parser.HeadSeen() && !headFailed) faults.push_back({file, 0, "no 'scene', 'minigame' or 'panel' line"});
    // Runs even when some lines failed. A node line with a fault is not in the sets, so a point or
    // frames line naming that node gets a fault too.
    if (!headFailed) parser.Finish();
    return faults.size() == before;
}

namespace {

// Binary mode keeps the bytes as they are, line ends included; SplitWords deals with '\r'. text is
// untouched if the file does not open.
bool ReadFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// "ch12" -> 12; otherwise -1.
int ChapterFolder(const std::string& name) {
    // "ch" and one or two digits, so "ch" and "ch123" give -1 and "ch01" gives 1, the same as
    // "ch1".
    if (name.size() < 3 || name.compare(0, 2, "ch") != 0 || name.size() > 4) return -1;
    int n = 0;
    for (size_t i = 2; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// A folder's entries in name order, so that every run meets them alike.
std::vector<fs::directory_entry> SortedEntries(const fs::path& dir) {
    std::vector<fs::directory_entry> entries;
    // With error codes instead of exceptions, a folder that cannot be read gives an empty or
    // shortened list. The order is that of the strings, so ch10 comes before ch2.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; it != end && !ec; it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().string() < b.path().filename().string();
    });
    return entries;
}

// Gathers .scn files at any depth as paths relative to the top folder, with rel ending in '/' or
// empty. Too deep or misplaced ones are kept on purpose, so that ParseTree can report them. Names
// beginning with a dot are passed over, folders included.
void Collect(const fs::path& dir, const std::string& rel, std::vector<std::string>& files) {
    std::error_code ec;
    const std::vector<fs::directory_entry> entries = SortedEntries(dir);
    for (const fs::directory_entry& e : entries) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (e.is_directory(ec))
            Collect(e.path(), rel + name + "/", files);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".scn") == 0)
            files.push_back(rel + name);
    }
}

// The picture recipes beside the manifests ("ch1/lamp.png.img", ...), read
// into the tree; one in another place, or of another kind, is a fault.
void CollectRecipes(const fs::path& dir, const std::string& rel, Tree& out, std::vector<Fault>& faults) {
    std::error_code ec;
    const std::vector<fs::directory_entry> entries = SortedEntries(dir);
    for (const fs::directory_entry& e : entries) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (e.is_directory(ec)) {
            CollectRecipes(e.path(), rel + name + "/", out, faults);
            continue;
        }
        // Files with other endings are passed over without a fault, among them the manifests,
        // which Collect gathers.
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".img") != 0) continue;
        const std::string file = out.display + "/" + rel + name;
        // The first folder of the path decides: "ch1/" and "ch1/old/" both give "ch1". So a recipe
        // may lie deeper than one level, while ParseTree allows a manifest exactly one.
        const std::string top = rel.substr(0, rel.find('/'));
        if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".png.img") != 0)
            faults.push_back({file, 0, "a picture recipe beside the manifests is named NAME.png.img"});
        else if (rel.empty() || (ChapterFolder(top) < 0 && top != "mg" && top != "ui"))
            faults.push_back({file, 0, "picture recipes live below ch<N>/, mg/ or ui/, beside their manifests"});
        else if (!ReadFile(e.path(), out.recipes[rel + name]))
            faults.push_back({file, 0, "cannot read"});
    }
}

}  // namespace

// Reads every manifest and recipe below dir. False if anything added a fault, but out then still
// holds the manifests that passed. display, when given, replaces dir in the file names of faults
// and records, which helps when the folder read is a copy.
bool ParseTree(const std::string& dir, Tree& out, std::vector<Fault>& faults, const std::string& display) {
    const size_t before = faults.size();
    out = Tree();
    std::string shown = display.empty() ? dir : display;
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        faults.push_back({shown, 0, "not a folder"});
        return false;
    }
    // Must be set before CollectRecipes, which builds the file names of its faults from it.
    out.display = shown;
    CollectRecipes(dir, "", out, faults);
    std::vector<std::string> files;
    Collect(dir, "", files);
    std::map<std::string, std::string> panels;  // panel name -> file
    for (const std::string& rel : files) {
        const std::string file = shown + "/" + rel;
        const size_t slash = rel.find('/');
        const std::string folder = slash == std::string::npos ? std::string() : rel.substr(0, slash);
        // For "ch1/Hall.scn" this takes 12 - 3 - 1 - 4 = 4 characters from index 4, "Hall".
        // Without a slash, npos + 1 wraps to 0 and the length comes out as size - 4, so the sum
        // still holds; Collect has made sure of more than four characters.
        const std::string stem = rel.substr(rel.rfind('/') + 1, rel.size() - rel.rfind('/') - 1 - 4);
        const int chapter = ChapterFolder(folder);
        // A manifest needs exactly one slash in its relative path: none means the top folder, a
        // second one a folder too deep.
        if (slash == std::string::npos || rel.find('/', slash + 1) != std::string::npos ||
            (chapter < 0 && folder != "mg" && folder != "ui")) {
            faults.push_back({file, 0, "manifests live in ch<N>/, mg/ or ui/"});
            continue;
        }
        std::string text;
        if (!ReadFile(fs::path(dir) / rel, text)) {
            faults.push_back({file, 0, "cannot read"});
            continue;
        }
        Manifest m;
        if (!ParseManifest(text, file, m, faults)) continue;
        // Set after the parse, because ParseManifest starts by resetting the record.
        m.rel = rel;
        const ManifestKind want = chapter >= 0 ? ManifestKind::Scene
                                  : folder == "mg" ? ManifestKind::Minigame
                                                   : ManifestKind::Panel;
        // Indexed by the value of ManifestKind, so the order of the words must follow the order of
        // that enum.
        static const char* const kWords[] = {"scene", "minigame", "panel"};
        if (m.kind != want) {
            faults.push_back({file, m.line, std::string("a manifest in ") + folder + "/ begins with '" +
                                                kWords[static_cast<int>(want)] + "'"});
            continue;
        }
        if (m.name != stem) {
            faults.push_back({file, m.line, "the name '" + m.name + "' is not the file's ('" + stem + "')"});
            continue;
        }
        if (chapter >= 0 && m.chapter != chapter) {
            faults.push_back({file, m.line, "chapter " + std::to_string(m.chapter) + " in folder " + folder});
            continue;
        }
        bool clash = false;
        // Panel names are unique across the whole tree, whatever kind of manifest makes them: a ui
        // panel called "Main_ch2_Hall" clashes with scene Hall of chapter 2. emplace keeps the
        // first entry, so the fault can name the file that had the panel first.
        for (const std::string& p : {m.PanelName(), m.MainPanelName()}) {
            if (p.empty()) continue;
            const auto [it, added] = panels.emplace(p, file);
            if (!added) {
                faults.push_back({file, m.line, "panel '" + p + "' is made by " + it->second + " too"});
                clash = true;
            }
        }
        // A minigame with panel=P is entered in the map under P and not under its own name, so the
        // names need a comparison of their own.
        if (m.kind == ManifestKind::Minigame && !clash)
            for (const Manifest& other : out.manifests)
                if (other.kind == m.kind && other.name == m.name) {
                    faults.push_back({file, m.line, "'" + m.name + "' is declared by " + other.file + " too"});
                    clash = true;
                }
        // m is moved from and not used again. A manifest with a clash is left out, so no two in
        // the tree make the same panel.
        if (!clash) out.manifests.push_back(std::move(m));
    }
    return faults.size() == before;
}

}  // namespace scenekit
