// Every test executable records the calls made to placeholder services.
#include "core/StandIn.h"

namespace {
struct RecordStandIns {
    RecordStandIns() { SetStandInRecording(true); }
} s_recordStandIns;
}  // namespace
