// Regression cases of the online reply target: replies built by scrambling a
// document here, shaped as hostile servers send them.
#include <string>

#include "tests/fuzz/Regress.h"

namespace {

std::string Scrambled(const std::string& document) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    unsigned key = 0x3D;
    for (const char c : document) {
        const unsigned e = (static_cast<unsigned char>(c) ^ key) & 0xFF;
        out += kDigits[e >> 4];
        out += kDigits[e & 0x0F];
        key = (key + 1) & 0xFF;
    }
    return out;
}

const char kHead[] = "<HighestScores application=\"Quillhart\" copy_number=\"5\">";

}  // namespace

// Elements nested far past the limit: never handed to the XML parser.
QH_FUZZ_CASE(online_reply, DeepNesting) {
    std::string document = kHead;
    for (int i = 0; i < 20000; ++i) document += "<a>";
    return Scrambled(document);
}

// Tags inside a comment and character data do not count as nesting.
QH_FUZZ_CASE(online_reply, TagsInsideCommentAndData) {
    std::string hidden;
    for (int i = 0; i < 40; ++i) hidden += "<b>";
    return Scrambled(std::string(kHead) + "<!--" + hidden + "--><![CDATA[" + hidden + "]]><Mode name=\"m0\"/>" +
                     "</HighestScores>");
}

// A quoted '>' in a start tag does not end it.
QH_FUZZ_CASE(online_reply, QuotedAngle) {
    return Scrambled(std::string(kHead) + "<Mode name=\"a>b\" Length='>'><Player name=\"x\" score=\"1\" id=\"2\"/>" +
                     "</Mode></HighestScores>");
}

// Lower-case digits and a last odd character.
QH_FUZZ_CASE(online_reply, LowerCaseOdd) {
    std::string reply = Scrambled(std::string(kHead) + "</HighestScores>");
    for (char& c : reply)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return reply + "z";
}

// A copy number one past the largest int.
QH_FUZZ_CASE(online_reply, CopyNumberOverflow) {
    return Scrambled("<HighestScores application=\"Quillhart\" copy_number=\"2147483648\"/>");
}
