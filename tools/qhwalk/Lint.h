// The scene kit's name check as the walk tool runs it.
#pragma once

#include <ostream>
#include <string>

namespace walk {

// Prints "file:line: reason" lines and "lint ok"; the exit code.
int LintTree(const std::string& runDir, const std::string& manifestDir, std::ostream& out);

}  // namespace walk
