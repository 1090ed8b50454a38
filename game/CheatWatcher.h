// One typed cheat code: the released keys are fed in one by one, and once
// the whole code has been typed in a row the cheat switches on (or, for the
// general code, off again when it was on). The code is a sequence of
// upper-case letters, compared with the virtual-key codes of the letter keys
// (65 'A' .. 90 'Z').
#pragma once

#include <cstdint>
#include <string>

class CheatWatcher {
public:
    CheatWatcher(const char* name, const char* code, bool active, bool toggles);
    virtual ~CheatWatcher() = default;
    CheatWatcher(const CheatWatcher&) = delete;
    CheatWatcher& operator=(const CheatWatcher&) = delete;

    // Feeds one key. A key that breaks the sequence starts the count again
    // from nothing; it is not itself taken as the code's first letter. The
    // result is the state after a completed code (the game compares the
    // state before and after instead).
    virtual bool OnChar(int32_t key);

    std::string GetName() const { return name_; }
    bool IsActive() const { return active_; }
    uint32_t GetMatchCount() const { return matchCount_; }
    // Test hook: the state as though the code had been typed.
    void SetActiveForTest(bool on) { active_ = on; }

private:
    std::string name_;
    std::string code_;
    uint32_t matchCount_ = 0;
    bool active_;
    bool toggles_;
};
