// Regression cases of the configuration target.
#include <string>

#include "tests/fuzz/Regress.h"

// The game's configuration naming itself as a data file: the walk stops at
// 16 nested files and the game runs on without it.
QH_FUZZ_CASE(config, SelfNamingData) { return "<Config><Data name=\"data/config.xml\"/></Config>"; }

// The demo's configuration with its own name as a thread's file and a data file.
QH_FUZZ_CASE(config, SelfNamingThread) {
    return "<Config><Logo name=\"data/gfx/logo/engine.png\" time=\"2\" hold=\"1\"/>"
           "<Thread name=\"data/config.xml\" val=\"8\"/><Data name=\"data/config.xml\"/></Config>";
}
