#include "tools/qhwalk/Lint.h"

namespace walk {

int LintTree(const std::string& runDir, const std::string& manifestDir, std::ostream& out) {
    // Until the scene kit's check is built in, nothing can be checked.
    out << "lint: no checker in this build (" << runDir << ", " << manifestDir << ")\n";
    return 2;
}

}  // namespace walk
