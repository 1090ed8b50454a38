#include "scenes/ch4/Painting.h"

#include <algorithm>
#include <iterator>

#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "platform/base/Crt.h"
#include "scenes/ch4/Chapter4.h"

namespace {

qhAdventure* MakePainting() { return new qhAdvCh4_Painting(); }

SceneClassRegistration s_qhAdvCh4_Painting("qhAdvCh4_Painting", &MakePainting);

// The bird count's least: four birds show no duck.
constexpr int32_t kPlainBirds = 4;

}  // namespace

int32_t qhAdvCh4_Painting::GetDuckCount() const {
    return static_cast<int32_t>(std::count(std::begin(duck_), std::end(duck_), true));
}

void qhAdvCh4_Painting::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    const int32_t birds = GetGlobalFlag("ch4_birds");
    bool any = false;
    for (int32_t i = 0; i < kDucks; ++i) {
        duck_[i] = ch4::IsSceneSet(StrFormat("m_bird_%i", i));
        any = any || duck_[i];
    }
    if (!any) {
        // A damaged count above eight would ask for more ducks than there
        // are pictures: all four show.
        // Below the plain birds no duck shows (and the subtraction stays in range).
        int32_t draws = birds > kPlainBirds ? birds - kPlainBirds : 0;
        if (draws > kDucks) {
            LogPrintf("painting: ch4_birds %i is more than %i ducks show, all of them are drawn", birds,
                      kDucks + kPlainBirds);
            draws = kDucks;
        }
        for (int32_t n = 0; n < draws; ++n) {
            int32_t r = 0;
            do {
                r = platform::Rand() % kDucks;
            } while (duck_[r]);
            duck_[r] = true;
        }
    }
    for (int32_t i = 0; i < kDucks; ++i) {
        ch4::ShowNode(this, StrFormat("bg_Duk_0%i", i), duck_[i]);
        ch4::SetOwnFlag(this, StrFormat("m_bird_%i", i), duck_[i] ? 1 : 0);
    }
}
