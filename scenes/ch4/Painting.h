// "Painting" (chapter 4): the office's painting, a close-up. Ducks swim
// among the birds on it, as many as there are birds beyond four
// ("ch4_birds", drawn in the office), which picture shows each drawn on the
// first visit and kept in the scene's flags.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh4_Painting : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;

    static constexpr int32_t kDucks = 4;
    bool IsDuckShown(int32_t i) const { return i >= 0 && i < kDucks && duck_[i]; }
    int32_t GetDuckCount() const;

private:
    bool duck_[kDucks] = {};
};
