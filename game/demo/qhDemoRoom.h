// The demo's room ("DemoRoom", chapter 1): a scene of the adventure base that
// shows what chapter scenes do with it. A bell with a cycling hint text, a
// lamp that darkens the room with a torch around the pointer, a plug taken in
// hand that lights the room in its socket (kept as "m_lamp_on"), a two-page
// dialog, a looping hum and a dripping tap. Its door leads to "DemoHall"; its
// hatch, opened with the hall's key (kept as "m_hatch_open"), to "DemoSearch".
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhDemoRoom : public qhAdventure {
public:
    // The room's diary clue: learned on entering, settled once the room is
    // lit. Chapter 1's own scenes use clues 0 to 5, so the demo's lie past them.
    static constexpr int32_t kClue = 6;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    bool IsDark() const { return dark_; }

private:
    void ShowOpenHatch();

    bool dark_ = false;
};
