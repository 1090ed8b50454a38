// "TubeRightHO" (chapter 6): the search in the right tube, opened by every
// entry of the intersection. One search, which gives the empty bottle and
// goes back to the intersection.
//
// Stages ("$m_stage"): anything but 0 and 1 never set up, 0 searching,
// 1 done.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh3_TubeRightHO : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    void OnSearchComplete() override;
};
