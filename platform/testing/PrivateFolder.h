// A process-wide private folder for programs that feed outside bytes to the
// engine (the fuzz targets, the soak): made with mkdtemp, it becomes HOME and
// the working folder, the XDG folder variables are dropped (so the user data
// folder lands inside it), standard input reads /dev/null, and the folder
// with everything in it is removed when the process exits normally.
#pragma once

#include <string>

namespace platform::testing {

// Makes and enters the folder once; later calls answer the same path. Empty
// when no folder could be made (the caller stops).
const std::string& EnterPrivateFolder(const char* prefix);

}  // namespace platform::testing
