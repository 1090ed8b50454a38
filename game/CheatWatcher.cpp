/*
 * Matches keys against one code by counting the characters matched so far, and switches the active
 * state when the count reaches the code's length.
 */
#include "game/CheatWatcher.h"

CheatWatcher::CheatWatcher(const char* name, const char* code, bool active, bool toggles)
    : name_(name ? name : ""), code_(code ? code : ""), active_(active), toggles_(toggles) {}

bool CheatWatcher::OnChar(int32_t key) {
    if (matchCount_ < code_.size() && key == static_cast<unsigned char>(code_[matchCount_])) ++matchCount_;
    else matchCount_ = 0;
    // An empty code is never completed: no key ever matches it.
    if (code_.empty() || matchCount_ < code_.size()) return active_;
    // Cleared so that the next completion needs the whole code again.
    matchCount_ = 0;
    if (active_ && toggles_) {
        active_ = false;
        return false;
    }
    active_ = true;
    return true;
}
