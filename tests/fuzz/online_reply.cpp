// The score server's reply as the online client reads it
// (OnlineWininet::ParseReply), on arbitrary bytes. Rules that must hold:
// a reply is ignored exactly when it is empty, over the cap or holds a
// character that is no hex digit in its pairs; a document the parser read
// unscrambles from the reply, is UTF-8, is nested no deeper than the limit and comes
// back byte for byte through the client's scrambling; a copy number is
// handed out only by a document that was read, and only a positive one; a
// reply not read says why, and a refusal never comes with a copy number.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Document.h"
#include "platform/net/Inet.h"
#include "platform/base/Text.h"
#include "player/OnlineWininet.h"
#include "tests/fuzz/Harness.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "online_reply: %s\n", what);
    std::abort();
}

bool HexPairs(std::string_view reply) {
    const size_t end = reply.size() / 2 * 2;
    for (size_t i = 0; i < end; ++i) {
        const char c = reply[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const OnlineReply verdict = OnlineWininet::ParseReply(reply, "Quillhart");

    const bool ignorable = reply.empty() || reply.size() > platform::inet::kMaxReplyBytes || !HexPairs(reply);
    if ((verdict.kind == OnlineReply::kIgnored) != ignorable) Fail("ignored a reply it should judge, or the other way");
    if (verdict.copyNumber < 0) Fail("a negative copy number");
    if (verdict.copyNumber > 0 && verdict.kind != OnlineReply::kRead) Fail("a copy number from a document not read");
    if (verdict.kind != OnlineReply::kRead && verdict.refusal.empty()) Fail("a reply not read without a reason");
    if (verdict.copyNumber > 0 && !verdict.refusal.empty()) Fail("a copy number taken from a refused reply");
    if (verdict.kind == OnlineReply::kIgnored) return 0;

    std::string document;
    if (!OnlineWininet::Unscramble(reply, &document)) Fail("a judged reply does not unscramble");
    if (document.size() != reply.size() / 2) Fail("the document is not half the reply");
    std::string back;
    if (!OnlineWininet::Unscramble(OnlineWininet::Scramble(document), &back) || back != document)
        Fail("scrambling does not undo itself");
    if (verdict.kind != OnlineReply::kRead) return 0;
    fuzz::Accept();
    if (XmlDepth(document.data(), document.size(), OnlineWininet::kMaxNesting) > OnlineWininet::kMaxNesting)
        Fail("a document read past the nesting limit");
    if (!platform::IsUtf8(document)) Fail("a document read that is not UTF-8");
    if (verdict.players > 0 && verdict.modes == 0) Fail("players outside a mode");
    return 0;
}
