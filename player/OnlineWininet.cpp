/*
 * Turns a score table into the text of a request and a server's reply into a verdict. On the way
 * out, BuildRequest has BuildDocument write the XML, with each attribute value escaped, and
 * Scramble turn it into hex digits. On the way in, ParseReply undoes the scrambling, runs its
 * checks from the cheapest to the XML itself, and reports what it found in an OnlineReply. Apart
 * from the constructor these are static functions that work on their arguments alone and take no
 * lock, so a caller passes copies of the guarded fields.
 */
#include "player/OnlineWininet.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include "core/Document.h"
#include "platform/base/Text.h"
#include "platform/net/Inet.h"

namespace {

// Scramble and Unscramble must start from the same value, or neither side's text can be read back.
constexpr uint8_t kKeyStart = 0x3D;

// Callers pass the raw value, since it is escaped here; name and after go out as they are. The
// after text separates attributes or ends the tag: " " before another attribute, ">\n" after the
// last one.
void AppendAttribute(std::string& out, const char* name, std::string_view value, const char* after) {
    out += name;
    out += "=\"";
    out += OnlineWininet::EscapeAttribute(value);
    out += '"';
    out += after;
}

std::string Number(int32_t value) {
    // The longest result, "-2147483648", takes 11 characters and the terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A value of the reply quoted in a log line: printable ASCII, at most 40
// characters.
std::string Quoted(const char* text) {
    std::string out = "\"";
    size_t n = 0;
    for (const char* p = text; *p; ++p, ++n) {
        // Tested before the 41st character is added, so a text of exactly 40 characters gets no
        // dots.
        if (n == 40) {
            out += "...";
            break;
        }
        // Plain char may be signed; as unsigned, the bytes of a multi-byte UTF-8 character are
        // 0x80 or more and each becomes its own '?'.
        const unsigned char c = static_cast<unsigned char>(*p);
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return out + "\"";
}

}  // namespace

// usable_ is worked out from the members, not from the moved-from parameters. That relies on host_
// and path_ being declared before usable_ in the class, because members are initialised in
// declaration order.
OnlineWininet::OnlineWininet(std::string host, std::string path, std::string birthmarkText)
    : birthmark(std::move(birthmarkText)),
      host_(std::move(host)),
      path_(std::move(path)),
      usable_(platform::inet::IsValidHost(host_, nullptr, nullptr) && platform::inet::IsValidPath(path_)) {}

const char* OnlineWininet::PeriodName(int32_t period) {
    switch (period) {
        case 2: return "Month";
        case 3: return "Week";
        case 4: return "Day";
        default: return "All";
    }
}

std::string OnlineWininet::EscapeAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            case '\'': out += "&apos;"; continue;
            default: break;
        }
        // Tab and line breaks count as control characters here too, so a value always stays on one
        // line.
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            out += '?';  // U+0080-U+009F, the second set of control characters
            // Skips the second byte, so the pair gives one '?' and no stray continuation byte is
            // left behind.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string OnlineWininet::BuildDocument(const OnlineSender& sender, const char* extracts, const std::string& birthmark,
                                         int32_t betta, const OnlineTable& upload) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<HighestScores ";
    AppendAttribute(out, "application", sender.application, " ");
    AppendAttribute(out, "sender_name", platform::ToUtf8(sender.name), " ");
    AppendAttribute(out, "sender_id", Number(sender.id), " ");
    // Announces as many modes as the loop below writes elements, both taken from the same map; an
    // empty table gives "0" and no Mode element.
    AppendAttribute(out, "modes", Number(static_cast<int32_t>(upload.size())), " ");
    AppendAttribute(out, "extracts", extracts ? extracts : "All", " ");
    AppendAttribute(out, "birthmark", birthmark, " ");
    AppendAttribute(out, "copy_number", Number(sender.copyNumber), " ");
    if (sender.hasAddOn) {
        AppendAttribute(out, "add", sender.addOn, " ");
        if (!sender.addOnVersion.empty()) AppendAttribute(out, "addver", sender.addOnVersion, " ");
    }
    AppendAttribute(out, "betta_mark", Number(betta), ">\n");
    for (const auto& [mode, entries] : upload) {
        out += "\t<Mode ";
        AppendAttribute(out, "name", mode, " ");
        AppendAttribute(out, "length", Number(static_cast<int32_t>(entries.size())), ">\n");
        // Only score and id are sent; the entry's name stays out of the document.
        for (const OnlineEntry& entry : entries) {
            out += "\t\t<Player ";
            AppendAttribute(out, "score", Number(entry.score), " ");
            AppendAttribute(out, "id", Number(entry.id), "/>\n ");
        }
        out += "\t</Mode>\n";
    }
    out += "</HighestScores>\n";
    return out;
}

std::string OnlineWininet::Scramble(std::string_view document) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(document.size() * 2);
    // The key starts afresh for each document and grows by one per byte, wrapping from 0xFF to 0
    // after 195 bytes. A document starting "<?x" (3C 3F 78) meets the keys 3D 3E 3F and becomes
    // "010147".
    uint8_t key = kKeyStart;
    for (const char c : document) {
        const uint8_t e = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ key);
        out += kDigits[e >> 4];
        out += kDigits[e & 0x0F];
        ++key;
    }
    return out;
}

std::string OnlineWininet::BuildRequest(const OnlineSender& sender, const char* extracts, const std::string& birthmark,
                                        int32_t betta, const OnlineTable& upload) {
    // Hex digits need no further escaping in a form body, whatever the document holds.
    return "dat=" + Scramble(BuildDocument(sender, extracts, birthmark, betta, upload));
}

bool OnlineWininet::Unscramble(std::string_view reply, std::string* document) {
    // Integer division drops an odd last character; a reply of one character therefore succeeds
    // with an empty document.
    const size_t pairs = reply.size() / 2;
    std::string out;
    out.reserve(pairs);
    uint8_t key = kKeyStart;
    for (size_t i = 0; i < pairs; ++i) {
        const int high = HexValue(reply[2 * i]);
        const int low = HexValue(reply[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // The reverse of Scramble: "01" as the first pair is 0x01 ^ 0x3D = 0x3C, which is '<'.
        out += static_cast<char>(static_cast<uint8_t>((high << 4) | low) ^ key);
        ++key;
    }
    // Written only once every pair has been decoded, so a failure leaves the caller's string
    // untouched.
    if (document) *document = std::move(out);
    return true;
}


bool OnlineWininet::ParseCopyNumber(const char* text, int32_t* value) {
    if (!text || !*text) return false;
    int64_t number = 0;
    for (const char* p = text; *p; ++p) {
        // Signs and spaces are refused as well, while leading zeros pass: "007" gives 7.
        if (*p < '0' || *p > '9') return false;
        number = number * 10 + (*p - '0');
        // Checked after each digit, so the number is never above INT32_MAX when multiplied by ten
        // and the 64-bit value can't overflow. "2147483648" fails at its last digit.
        if (number > INT32_MAX) return false;
    }
    if (number < 1) return false;
    if (value) *value = static_cast<int32_t>(number);
    return true;
}

// The kind rises as the checks pass: it stays kIgnored until the text is unscrambled, is kRejected
// while the document is being judged, and becomes kRead once the application matches. Each early
// return thus carries the right verdict, and moving a check across one of these steps changes what
// happens to the period's table.
OnlineReply OnlineWininet::ParseReply(std::string_view reply, const std::string& application) {
    OnlineReply result;
    if (reply.empty()) {
        result.refusal = "empty";
        return result;
    }
    if (reply.size() > platform::inet::kMaxReplyBytes) {
        result.refusal = "longer than " + Number(static_cast<int32_t>(platform::inet::kMaxReplyBytes)) + " bytes";
        return result;
    }
    std::string document;
    if (!Unscramble(reply, &document)) {
        result.refusal = "not scrambled text (a character that is no hex digit)";
        return result;
    }
    result.kind = OnlineReply::kRejected;
    // Comes before the parse because TinyXML descends into nested elements by recursion, so the
    // depth of the reply would decide how much stack it uses.
    if (XmlDepth(document.data(), document.size(), kMaxNesting) > kMaxNesting) {
        result.refusal = "nested deeper than " + Number(kMaxNesting) + " elements";
        return result;
    }
    // The parser steps over a character's bytes by its first byte alone: a
    // cut sequence would carry it past the end of the text.
    if (!platform::IsUtf8(document)) {
        result.refusal = "not UTF-8 text";
        return result;
    }

    TiXmlDocument xml;
    xml.Parse(document.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (xml.Error()) {
        result.refusal = std::string("bad XML: ") + xml.ErrorDesc();
        if (xml.ErrorRow() > 0)
            result.refusal += " (line " + Number(xml.ErrorRow()) + ", column " + Number(xml.ErrorCol()) + ")";
        return result;
    }
    const TiXmlElement* root = xml.RootElement();
    if (!root) {
        result.refusal = "no root element";
        return result;
    }
    if (std::strcmp(root->Value(), "HighestScores") != 0) {
        result.refusal = "the root element is " + Quoted(root->Value()) + ", not \"HighestScores\"";
        return result;
    }
    const char* app = root->Attribute("application");
    if (!app) {
        result.refusal = "no \"application\"";
        return result;
    }
    // An exact, case-sensitive comparison with the name the caller passes in.
    if (application != app) {
        result.refusal = "for another application: " + Quoted(app);
        return result;
    }

    result.kind = OnlineReply::kRead;
    int32_t copyNumber = 0;
    const char* copyText = root->Attribute("copy_number");
    if (ParseCopyNumber(copyText, &copyNumber)) {
        // A bad copy number doesn't undo kRead: the reply still counts, with copyNumber left at 0
        // and the reason in refusal. A missing attribute or exactly "0" passes silently, but "00"
        // is reported.
        result.copyNumber = copyNumber;
    } else if (copyText && std::strcmp(copyText, "0") != 0) {
        result.refusal = "the copy number " + Quoted(copyText) + " is not a number from 1 to 2147483647";
    }
    // The entries are walked as the protocol has them; the program keeps none.
    for (const TiXmlElement* mode = root->FirstChildElement("Mode"); mode; mode = mode->NextSiblingElement("Mode")) {
        ++result.modes;
        int length = 0;
        mode->QueryIntAttribute("Length", &length);
        // Walks children of every name so that both kinds of player are met in one pass; others
        // are skipped uncounted.
        for (const TiXmlElement* player = mode->FirstChildElement(); player; player = player->NextSiblingElement()) {
            const std::string kind = player->Value();
            if (kind != "CurrentPlayer" && kind != "Player") continue;
            // The query leaves its target alone when the attribute is missing or no number, hence
            // the zeros; the player is counted either way.
            int score = 0;
            int id = 0;
            player->QueryIntAttribute("score", &score);
            player->QueryIntAttribute("id", &id);
            ++result.players;
        }
    }
    return result;
}
