// "Portrait" (chapter 2): the room with the painted-over portrait. Its
// close-ups are the portrait ("Inside_zoom1"), the painted wall
// ("Inside_zoom2") and the keyhole ("LockZoom"); its window opens onto the
// back yard, where the full bowl comes from. The light falling in is drawn
// twice on the scene's main panel, for the window shut and open; the one not
// in use is moved out of sight. Entering opens the manor's second search.
#pragma once

#include <cstdint>
#include <string>

#include "game/qhAdventure.h"

class qhAdvCh2_Portrait : public qhAdventure {
public:
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Back from a close-up: the painted wall may have asked for the window.
    void OnResume() override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

private:
    void OpenWindow(TransformNode* zone);
    // Moves one of the main panel's light nodes.
    void PlaceLight(const char* name, float x, float y);
    // The window shines while the wall waits for the gloves or the full bowl.
    void HighlightWindow();

    bool windowOpen_ = false;
    bool windowHighlight_ = false;
};
