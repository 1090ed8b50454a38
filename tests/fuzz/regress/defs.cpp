// Regression cases of the audio definitions target.
#include <string>

#include "tests/fuzz/Regress.h"

// A "multi" of two thousand million sized the instance list (a buffer each)
// unchecked: it is cut to SOUND_DESCRIPTOR::kMaxInstances with a log line.
QH_FUZZ_CASE(defs, MultiHuge) {
    return "<Sounds><Sound name=\"m\" filename=\"sound/tone16.wav\" multi=\"2000000000\"/></Sounds>";
}

// The same for a streamed sound, whose decoders were made before the buffers.
QH_FUZZ_CASE(defs, MultiHugeStream) {
    return "<Sounds><Sound name=\"s\" filename=\"sound/stereo44k.ogg\" stream=\"true\" multi=\"2147483647\"/>"
           "</Sounds>";
}

// A "pitch" of "nan" reached the played frequency's conversion to an integer
// (undefined): it is ignored with a log line, as "inf" is.
QH_FUZZ_CASE(defs, PitchNan) {
    return "<Sounds><Sound name=\"p\" filename=\"sound/tone16.wav\" pitch=\"nan\"/>"
           "<Sound name=\"q\" filename=\"sound/mono22k.ogg\" pitch=\"inf\"/></Sounds>";
}
