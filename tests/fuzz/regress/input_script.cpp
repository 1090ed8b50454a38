// Regression cases of the input-script target.
#include <string>

#include "tests/fuzz/Regress.h"

// Every event kind, a key text with blanks at both ends and non-ASCII text.
QH_FUZZ_CASE(input_script, EveryKind) {
    return "0 move 10 -20\n1 down left\n1 up right\n2 dblclk middle\n3 keydown 0x41   spaced text  \n"
           "3 keydown 65 \xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\n4 keyup 255\n5 altenter\n6 focus off\n6 focus on\n"
           "7 minimize\n8 restore\n9 close\n";
}

// A refusal at the last line of a script without a final line feed.
QH_FUZZ_CASE(input_script, BadLastLine) { return "0 move 1 2\n\n# comment\n5 jump"; }

// A key's text ending in carriage returns, before a CRLF line end: the reader
// takes one as the line's end, the rest stay in the text and must print back.
QH_FUZZ_CASE(input_script, KeyTextEndingInCarriageReturns) { return "2 keydown 65 text\r\r\r\n3 keydown 66 \r\r"; }
