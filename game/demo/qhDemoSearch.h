// The demo's hidden-object scene ("DemoSearch", chapter 1), behind the demo
// room's hatch: a list search for four kinds of things on three labels (the
// cups are one entry), which gives the medal; then the shelf starts a search
// for two of three silhouettes, which gives the gem. The stage keeps where
// the player is: 0 the list, 1 the shelf waiting, 2 the silhouettes, 3 done.
// The diary's clue kClue is active from the first entry until both are done.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhDemoSearch : public qhAdventure {
public:
    // Past chapter 1's own clues (0 to 5), beside the room's.
    static constexpr int32_t kClue = 7;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    void OnSearchComplete() override;

private:
    void ShowShelf(bool on);
};
