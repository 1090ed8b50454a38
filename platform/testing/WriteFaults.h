// Faults in file replacement (platform/sys/ReplaceFile.h) for tests: the
// write steps of the process are counted from 1 across every replacement, and
// at a chosen step the step fails or the process is killed (SIGKILL, as by a
// power cut: no handler, no flush).
#pragma once

#include <string>
#include <vector>

#include "platform/sys/ReplaceFile.h"

namespace platform::testing {

enum class WriteFault { Fail, Kill };

// Installs the counting hook; from now on step number `step` (1-based) gets
// the fault. Step 0 only counts (and records).
void InjectWriteFault(int step, WriteFault fault);
// Removes the hook and forgets the count and the record.
void ClearWriteFaults();
// The steps seen since the hook was installed.
int WriteStepsSeen();
// The steps seen, as "<step name> <path>".
std::vector<std::string> WriteStepsRecorded();

// The environment variable a test's child process reads with
// InjectWriteFaultFromEnvironment: "kill:<n>" or "fail:<n>".
constexpr const char* kWriteFaultVariable = "QH_TEST_WRITE_FAULT";
// Installs the fault named by that variable; false when it is malformed
// (absent is fine and installs nothing).
bool InjectWriteFaultFromEnvironment();

}  // namespace platform::testing
