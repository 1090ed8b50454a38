#include "tools/scenekit/Boards.h"

#include <map>

namespace scenekit {

namespace {

// Filled before main by static registrations: function-local so that their order does not matter.
std::map<std::string, BoardCheck>& Checks() {
    static std::map<std::string, BoardCheck> checks;
    return checks;
}

}  // namespace

void RegisterBoardCheck(const std::string& minigame, BoardCheck check) {
    if (check) Checks()[minigame] = check;
    else Checks().erase(minigame);
}

BoardCheck FindBoardCheck(const std::string& minigame) {
    auto it = Checks().find(minigame);
    return it == Checks().end() ? nullptr : it->second;
}

}  // namespace scenekit
