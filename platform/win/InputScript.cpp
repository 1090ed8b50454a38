/*
 * Turns input script text into a list of events and back again. Loading reads the whole file, the
 * text is cut into lines, and each line is walked token by token by a small cursor object whose
 * argument readers stop at the first bad token. The reason for a failure travels back up: the line
 * loop adds the line number, the loader adds the path. One bad line rejects the whole script, so
 * callers get either every event or an empty list. Formatting is the reverse path and has to stay
 * in step with the parser's event names and argument order.
 */
#include "platform/win/InputScript.h"

#include <cstdio>
#include <limits>

#include "platform/base/Text.h"
#include "platform/sys/Fs.h"

namespace platform::win {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next blank-separated token; pos moves past it.
std::string_view NextToken(std::string_view line, size_t& pos) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    // At the end of the line start equals line.size(), which substr accepts, so the token comes
    // back empty. The callers take an empty token to mean a missing argument.
    const size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

// Digits only: signs, blanks and an empty string are refused, and out is written only on success.
// max must be at least as large as any digit of the base, or the subtraction in the limit test
// would wrap.
bool ParseUnsigned(std::string_view s, int base, uint64_t max, uint64_t* out) {
    if (s.empty()) return false;
    uint64_t value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Tested before the multiplication, so value never wraps or passes max. With max 255 in
        // base 10, 25 followed by 5 is accepted, since (255 - 5) / 10 is 25; 25 followed by 6 is
        // refused, since 249 / 10 is 24.
        if (value > (max - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    *out = value;
    return true;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// A cursor over one line. Reads move pos_ forward and never back, so the order of the calls is the
// order of the arguments. The line is only viewed and the error only pointed to: both must outlive
// the parser.
class LineParser {
public:
    LineParser(std::string_view line, ScriptError* error) : line_(line), error_(error) {}

    // The result is false in every case, so a reader can report and return in one statement. The
    // line number is unknown here; ParseInputScript adds it.
    bool Fail(std::string reason) {
        error_->reason = std::move(reason);
        return false;
    }

    std::string_view Token() { return NextToken(line_, pos_); }

    // The rest of the line after the one blank that follows the last token.
    std::string_view Rest() {
        // Just one blank counts as the separator and any further ones belong to the text: two
        // blanks after "keydown 32" leave a text of one blank.
        if (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
        std::string_view rest = line_.substr(pos_);
        pos_ = line_.size();
        return rest;
    }

    bool Int(std::string_view token, const char* usage, int* out) {
        if (token.empty()) return Fail(std::string("missing argument: ") + usage);
        const bool negative = token[0] == '-';
        uint64_t magnitude = 0;
        // This limit is wider than the coordinate range, so that 40000 still gets the range
        // message below, while 2000000 is past 1048576 and reported as a bad number. A lone minus
        // leaves an empty string, which fails as well.
        if (!ParseUnsigned(negative ? token.substr(1) : token, 10, 1u << 20, &magnitude))
            return Fail("bad number " + Quoted(token));
        if (magnitude > 32767) return Fail("coordinate out of range (-32767 to 32767): " + std::string(token));
        *out = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
        return true;
    }

    bool VirtualKey(std::string_view token, const char* usage, int* out) {
        if (token.empty()) return Fail(std::string("missing argument: ") + usage);
        uint64_t value = 0;
        bool ok;
        // At least one digit must follow the prefix: "0x1B" gives 27, while a bare "0x" goes to
        // the decimal branch and fails at the x.
        if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
            ok = ParseUnsigned(token.substr(2), 16, 1u << 20, &value);
        else
            ok = ParseUnsigned(token, 10, 1u << 20, &value);
        if (!ok) return Fail("bad key code " + Quoted(token) + " (decimal or 0x-hex)");
        if (value > 255) return Fail("key code out of range (0-255): " + std::string(token));
        *out = static_cast<int>(value);
        return true;
    }

    bool ButtonName(std::string_view token, const char* usage, int* out) {
        if (token.empty()) return Fail(std::string("missing argument: ") + usage);
        if (token == "left")
            *out = 0;
        else if (token == "right")
            *out = 1;
        else if (token == "middle")
            *out = 2;
        else
            return Fail("unknown button " + Quoted(token) + " (left, right or middle)");
        return true;
    }

    // Has to come after the last argument has been read; whatever token is left then is an error.
    bool End() {
        std::string_view extra = Token();
        if (!extra.empty()) return Fail("unexpected " + Quoted(extra) + " after the event");
        return true;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
    ScriptError* error_;
};

bool ParseLine(std::string_view line, ScriptEvent* event, ScriptError* error) {
    LineParser p(line, error);
    const std::string_view frameToken = p.Token();
    uint64_t frame = 0;
    // The field is unsigned, but frames stop at the largest signed 64-bit value.
    if (!ParseUnsigned(frameToken, 10, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()), &frame))
        return p.Fail("expected a frame number, got " + Quoted(frameToken));
    event->frame = frame;

    using Kind = ScriptEvent::Kind;
    const std::string_view name = p.Token();
    if (name.empty()) return p.Fail("missing event after the frame number");
    if (name == "move") {
        event->kind = Kind::Move;
        const char* usage = "move <x> <y>";
        // The && chain reads x before y and stops at the first failure, so the first reason is the
        // one kept. A missing y reaches Int as an empty token.
        return p.Int(p.Token(), usage, &event->x) && p.Int(p.Token(), usage, &event->y) && p.End();
    }
    if (name == "down" || name == "up" || name == "dblclk") {
        event->kind = name == "down" ? Kind::Down : name == "up" ? Kind::Up : Kind::DoubleClick;
        return p.ButtonName(p.Token(), "down|up|dblclk left|right|middle", &event->button) && p.End();
    }
    if (name == "keydown") {
        event->kind = Kind::KeyDown;
        if (!p.VirtualKey(p.Token(), "keydown <vk> [text]", &event->vk)) return false;
        // No End() on this path, because the text may hold blanks itself: "3 keydown 65 a b"
        // carries "a b".
        const std::string_view text = p.Rest();
        if (text.empty()) return true;
        event->text = FromUtf8(text);
        // Bytes that do not survive the trip to UTF-16 and back are refused, so an accepted text
        // can be printed again unchanged.
        if (ToUtf8(event->text) != text) return p.Fail("the key's text is not valid UTF-8");
        return true;
    }
    if (name == "keyup") {
        event->kind = Kind::KeyUp;
        return p.VirtualKey(p.Token(), "keyup <vk>", &event->vk) && p.End();
    }
    if (name == "focus") {
        event->kind = Kind::Focus;
        const std::string_view arg = p.Token();
        if (arg == "on")
            event->on = true;
        else if (arg == "off")
            event->on = false;
        else if (arg.empty())
            return p.Fail("missing argument: focus on|off");
        else
            return p.Fail("expected on or off, got " + Quoted(arg));
        return p.End();
    }
    if (name == "altenter") event->kind = Kind::AltEnter;
    else if (name == "minimize") event->kind = Kind::Minimize;
    else if (name == "restore") event->kind = Kind::Restore;
    else if (name == "close") event->kind = Kind::Close;
    else
        return p.Fail("unknown event " + Quoted(name) +
                      " (move, down, up, dblclk, keydown, keyup, altenter, focus, minimize, restore, close)");
    return p.End();
}

}  // namespace

// On success error is left as it was; on failure events is emptied, even if earlier lines were
// good.
bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>* events, ScriptError* error) {
    events->clear();
    uint64_t previousFrame = 0;
    int lineNumber = 0;
    size_t start = 0;
    // start may equal text.size(): that is the empty line after a final line feed, or an empty
    // script, and both are skipped as blank.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Accepts CR LF files. Only one carriage return goes, so a key text that ends in one keeps
        // it if another follows.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        // Skipped lines have been counted already, so reported numbers match the file. The comment
        // sign may be indented.
        if (first == line.size() || line[first] == '#') {
            if (end == text.size()) break;
            continue;
        }

        ScriptEvent event;
        event.line = lineNumber;
        ScriptError lineError;
        if (!ParseLine(line.substr(first), &event, &lineError)) {
            error->line = lineNumber;
            error->reason = lineError.reason;
            events->clear();
            return false;
        }
        // Equal frames are fine and keep their order in the script: 5, 5, 8 passes, 5, 4 does not.
        if (!events->empty() && event.frame < previousFrame) {
            error->line = lineNumber;
            error->reason = "frame " + std::to_string(event.frame) + " comes after frame " +
                            std::to_string(previousFrame) + " (frames never go down)";
            events->clear();
            return false;
        }
        previousFrame = event.frame;
        events->push_back(std::move(event));
        if (end == text.size()) break;
    }
    return true;
}

std::string FormatInputScript(const std::vector<ScriptEvent>& events) {
    static const char* const kButtons[] = {"left", "right", "middle"};
    std::string out;
    for (const ScriptEvent& e : events) {
        out += std::to_string(e.frame);
        // Guards the array index: a button outside 0 to 2 is printed as left.
        const char* button = e.button >= 0 && e.button <= 2 ? kButtons[e.button] : "left";
        using Kind = ScriptEvent::Kind;
        switch (e.kind) {
            case Kind::Move: out += " move " + std::to_string(e.x) + " " + std::to_string(e.y); break;
            case Kind::Down: out += std::string(" down ") + button; break;
            case Kind::Up: out += std::string(" up ") + button; break;
            case Kind::DoubleClick: out += std::string(" dblclk ") + button; break;
            case Kind::KeyDown:
                // Key codes are printed in decimal, so one read as 0x1B comes out as 27.
                out += " keydown " + std::to_string(e.vk);
                if (!e.text.empty()) {
                    out += " " + ToUtf8(e.text);
                    // The reader takes one carriage return before a line feed
                    // as the line's end: a text ending in one gets another to lose.
                    if (e.text.back() == u'\r') out += "\r";
                }
                break;
            case Kind::KeyUp: out += " keyup " + std::to_string(e.vk); break;
            case Kind::AltEnter: out += " altenter"; break;
            case Kind::Focus: out += e.on ? " focus on" : " focus off"; break;
            case Kind::Minimize: out += " minimize"; break;
            case Kind::Restore: out += " restore"; break;
            case Kind::Close: out += " close"; break;
        }
        out += "\n";
    }
    return out;
}

bool LoadInputScript(const std::string& path, std::vector<ScriptEvent>* events, std::string* message) {
    FILE* file = Open(path, "rb");
    if (!file) {
        *message = path + ": cannot open the input script";
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    // The read loop ends the same way at the end of the file and on an error; only ferror tells
    // them apart, and it must be asked before the file is closed.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        *message = path + ": cannot read the input script";
        return false;
    }
    ScriptError error;
    // An open or read failure above leaves events untouched, while a parse failure empties it.
    if (!ParseInputScript(text, events, &error)) {
        *message = path + ":" + std::to_string(error.line) + ": " + error.reason;
        return false;
    }
    return true;
}

}  // namespace platform::win
