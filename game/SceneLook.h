// What a player sees of a scene and what the game keeps of it, taken before
// and after a click's handlers run in one frame: when the two are equal, the
// click did nothing a player could tell, and the scene still owes an answer
// (qhAdventure::Update says one). A sound alone is no answer: it is not
// looked at.
//
// The look: the current level, the open panels, the text on show and the
// tutorials running, the item in hand, the pause and the input locks, the
// game manager's pending fade, commands and delayed calls, the player's
// flags and scene flags, the item bar's records, and every node of the
// scene's two panels (shown, value, frame, place, turn, colour, and whether
// an animation moves it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "game/qhUnique.h"

class PaneObject;
class TransformNode;
class qhAdventure;
class qhLevel;

struct SceneLook {
    struct NodeLook {
        const TransformNode* node = nullptr;
        bool shown = false;
        int32_t value = 0;
        std::vector<int32_t> frames;  // each frame animation's frame, -1 while it plays
        math::vector2 position;
        float rotation = 0.0f;
        uint32_t colour = 0;
        bool animated = false;
        bool operator==(const NodeLook& o) const;
    };

    const qhLevel* level = nullptr;
    std::vector<const PaneObject*> panels;
    std::string text;
    bool textAnimating = false;
    std::vector<std::string> tutorials;
    const TransformNode* held = nullptr;
    int32_t pause = 0;
    bool inputLocked = false;
    bool fade = false;
    size_t commands = 0;
    size_t delayedCalls = 0;
    qhUnique::FlagMap flags;
    std::vector<qhUnique::FlagMap> sceneFlags;
    std::vector<std::string> items;
    std::vector<NodeLook> nodes;

    bool operator==(const SceneLook& o) const;
    bool operator!=(const SceneLook& o) const { return !(*this == o); }
};

// The scene's look now.
SceneLook LookAt(const qhAdventure& scene);
