// "Lab" (chapter 6): the laboratory, a chain of small chemistry steps. The
// valve put on the pipe fills the empty bottle, and the cross in that water
// makes the holy water for the vampire; the yellow tube dipped in the blue
// liquid turns green; red and green (or red twice) in the alembic make it
// violet; wood in the fireplace and the torch burn twice: the first burning
// opens the second table search, which gives the wood for the second, and
// the second distils the alembic.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/ch6/Chapter6.h"

class qhAdvCh6_Lab : public qhAdvCh6 {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;
    // The fire lit by the torch has burnt out: the wood and the flames go,
    // and the alembic shows distilled after the second burning.
    void OnFireBurntOut(int32_t);

    bool IsValveOn() const { return valveOn_; }
    bool IsWoodIn() const { return woodIn_; }
    int32_t GetTubeState() const { return tubeState_; }
    int32_t GetBottleState() const { return bottleState_; }
    int32_t GetAlembicState() const { return alembicState_; }
    int32_t GetFireCount() const { return fireCount_; }

private:
    void ShowState();
    bool ClickWithItem(TransformNode* zone, TransformNode* held);
    bool ClickBare(TransformNode* zone);

    // With an item held, one a row.
    bool PutValve();
    bool RefuseBottleAtClosedValve();
    bool FillBottle();
    bool DipYellowTube();
    bool PourIntoAlembic(bool red);
    bool RefuseYellowTubeInAlembic();
    bool PutWood();
    bool Burn();
    bool BlessWater();

    // With nothing held, one a row.
    bool TakeHolyWater(TransformNode* zone);
    bool DescribeFlask();
    bool DescribeWaterInFlask();
    bool DescribeBlueTube();
    bool TakeGreenTube(TransformNode* zone);
    bool TakeDistilledAlembic(TransformNode* zone);
    bool DescribeVioletAlembic();
    bool DescribeAlembic();
    bool DescribeValveOff();
    bool DescribeValve();
    bool DescribeWoodWithoutViolet();
    bool DescribeWoodReady();
    bool DescribeEmptyFireplace();
    bool DescribeFireplaceForSecondWood();

    void Store(const char* flag, int32_t value);
    void FadeOut(const char* layer);
    void OnFadedOut(TransformNode* layer);

    bool valveOn_ = false;
    bool woodIn_ = false;
    int32_t tubeState_ = -1;
    int32_t bottleState_ = -1;
    int32_t alembicState_ = 0;
    int32_t fireCount_ = -1;
};
