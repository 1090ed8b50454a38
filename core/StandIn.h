// A shared record of the calls made to placeholder services (renderer, panels,
// audio, player data, game manager) until the real subsystems replace them.
// Tests read it to check the order in which the engine calls its services.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& StandInCalls();
inline void StandInRecord(std::string call) { StandInCalls().push_back(std::move(call)); }
