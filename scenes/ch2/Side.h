// "Side" (chapter 2): the manor's side with the boarded-up basement door. The
// crowbar takes the four boards off, the door then opens, and with the lamp
// hung on its hook and the ladder put down the doorway leads into the
// basement. The yard light, switched in the basement's fuse box, lights the
// lamp's pictures and picks the hints; it never closes the way down, which
// is also the way back for a player who switched it off below.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Side : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    static constexpr int32_t kBoards = 4;
    // The board a zone's name indexes: the digit '0'..'3' at index 11 of
    // "zone_board_N..." (12 or more characters); -1 for any other name.
    static int32_t BoardIndexOf(const std::string& name);

private:
    bool OnClickEmpty(TransformNode* zone);
    bool OnClickHeld(TransformNode* zone, TransformNode* held);
    // The crowbar on the scene while boards remain: always handled.
    bool RemoveBoard(TransformNode* zone);
    // Door open, lamp and ladder in: the doorway leads down.
    bool WayDown() const { return doorOpened_ && lamp_ && stair_; }
    void AnswerDoorway();

    bool boardsOut_ = false;
    bool doorOpened_ = false;
    bool light_ = false;
    bool stair_ = false;
    bool lamp_ = false;
    bool boardRemoved_[kBoards] = {false, false, false, false};
};
