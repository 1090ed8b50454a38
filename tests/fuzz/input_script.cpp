// QH_INPUT_SCRIPT's reader: ParseInputScript on the bytes, then
// FormatInputScript. An accepted script prints back to text that parses to
// the same events; a refusal names a line the text has.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/win/InputScript.h"
#include "tests/fuzz/Harness.h"

namespace {

namespace win = platform::win;

bool SameEvent(const win::ScriptEvent& a, const win::ScriptEvent& b) {
    return a.frame == b.frame && a.kind == b.kind && a.x == b.x && a.y == b.y && a.button == b.button &&
           a.vk == b.vk && a.text == b.text && a.on == b.on;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "input_script: %s\n", what);
    std::abort();
}

// Lines as the parser counts them: one more than the line feeds.
int LineCount(std::string_view text) {
    int lines = 1;
    for (char c : text)
        if (c == '\n') ++lines;
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<win::ScriptEvent> events;
    win::ScriptError error;
    if (!win::ParseInputScript(text, &events, &error)) {
        if (error.line < 1 || error.line > LineCount(text)) Fail("a refusal names a line the script does not have");
        if (error.reason.empty()) Fail("a refusal without a reason");
        if (!events.empty()) Fail("a refused script leaves events");
        return 0;
    }
    fuzz::Accept();
    const std::string printed = win::FormatInputScript(events);
    std::vector<win::ScriptEvent> again;
    win::ScriptError againError;
    if (!win::ParseInputScript(printed, &again, &againError)) Fail("the printed script does not parse");
    if (again.size() != events.size()) Fail("the printed script has another number of events");
    for (size_t i = 0; i < events.size(); ++i)
        if (!SameEvent(events[i], again[i])) Fail("the printed script parses to another event");
    return 0;
}
