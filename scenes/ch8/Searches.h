// Chapter 8's two searches, "CaninaHO" and "ReliquaireHO", are one pattern:
// each is searched twice, the first list as soon as its first flag is set,
// the second from the first entry after the first search is done and its
// second flag is set. Each list has one object of the story among its
// refills; the first search keeps the second's object off its list. Each
// search's end gives its reward (with its popup) and its flag, and goes
// back to the scene the search belongs to.
//
// Stages ("$m_stage"): -1 never entered, 0 first search, 1 first search
// done, 2 second search, 3 second search done.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch8/Chapter8.h"

// The values that make one search of the pattern.
struct Ch8SearchValues {
    const char* firstFlag;      // the first search is open
    const char* secondFlag;     // the second search is open
    const char* firstObject;    // the first list's object of the story
    const char* excludedKey;    // kept off the first list
    int32_t firstRefill;        // the first list's entries
    const char* secondObject;   // the second list's object of the story
    int32_t secondRefill;       // the second list's entries
    const char* firstReward;
    const char* firstDoneFlag;
    const char* secondReward;
    const char* secondDoneFlag;
    const char* returnScene;
};

class qhAdvCh8_Search : public qhAdventureCh8 {
public:
    static constexpr int32_t kFirst = 0;
    static constexpr int32_t kFirstDone = 1;
    static constexpr int32_t kSecond = 2;
    static constexpr int32_t kSecondDone = 3;

    explicit qhAdvCh8_Search(const Ch8SearchValues& values) : values_(values) {}

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnSearchComplete() override;

    const Ch8SearchValues& GetValues() const { return values_; }

private:
    // The story's object of the list, found by its node's name; a
    // missing one is logged and the list is refilled without it.
    void AddStoryObject(const char* name);

    const Ch8SearchValues& values_;
};
