// A shared record of the calls made to placeholder services (audio, player
// data, game manager) until the real subsystems replace them. Tests and test
// tools read it to check the order in which the engine calls its services.
// Recording is off unless a test or a probe switches it on, so the running
// game keeps no record.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& StandInCalls();
void SetStandInRecording(bool on);
bool IsStandInRecording();

inline void StandInRecord(std::string call) {
    if (IsStandInRecording()) StandInCalls().push_back(std::move(call));
}
