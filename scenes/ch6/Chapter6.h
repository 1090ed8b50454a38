// What chapter 6's scenes (the temple's prison: the cells, the corridors, the
// vampire guard, the laboratory, the mine and the temple) share: the chapter
// base `qhAdvCh6` (frame animations starting at random phases, the wrong
// torch that several scenes hold) and the words of chapter 7's click tables,
// which chapter 6's are written in too.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"
#include "scenes/ch7/Chapter7.h"

namespace ch6 {

using ch7::Clue;
using ch7::ClueDone;
using ch7::Highlight;
using ch7::IsSceneSet;
using ch7::IsSet;
using ch7::Loop;
using ch7::Named;
using ch7::Need;
using ch7::NotYet;
using ch7::PlayOn;
using ch7::SetOwnFlag;
using ch7::ShowNode;
using ch7::Sound;
using ch7::Unhighlight;

// The dynamite is four sticks, the parts of "ch6dinamit" ("ch6dinamit_index<i>_4"):
// the temple asks for it by a part, so the bar counts the sticks still
// missing, and each stick the mine's second search finds is one part.
constexpr int32_t kDynamiteSticks = 4;
std::string DynamiteStick(int32_t index);

}  // namespace ch6

class qhAdvCh6 : public qhAdventure {
public:
    // The base's entry, then every frame animation of the scene started at a
    // random phase, so that repeated flames and drips do not beat together.
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // "zone_wrong_fakel" with nothing held: the torch the player should
    // take instead, named by a text once the real one is in the bar. The
    // rest goes to the base.
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
};
