// Every test executable with the audio library records the calls made into
// it in the shared call record, in the audio trace's words.
#include "audio/AudioHooks.h"
#include "core/StandIn.h"

namespace {
void Record(const std::string& call) { StandInRecord(call); }

struct TraceAudioCalls {
    TraceAudioCalls() { audio::SetCallTrace(&Record); }
} s_traceAudioCalls;
}  // namespace
