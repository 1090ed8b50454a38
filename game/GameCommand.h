// A change of screen waiting to run: a scene, a zoomed sub-scene, a minigame,
// a movie or a panel, at once, after a delay, behind a fade through black or
// a cross-fade of all panels. The game manager (game/qhGameManager.h) owns
// each command where it waits and frees it once it has been dispatched.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

struct GameCommand {
    enum Kind : int32_t {
        KIND_NONE = 0,
        KIND_FADE = 1,        // through black
        KIND_CROSS_FADE = 2,  // of all panels
    };

    GameCommand() = default;
    // A command for a target of a chapter (-1: the current chapter stays).
    GameCommand(std::string name, std::string argument, int32_t chapter, float duration, float delay, int32_t kind)
        : name(std::move(name)),
          argument(std::move(argument)),
          chapter(chapter),
          duration(duration),
          delay(delay),
          kind(kind) {}

    std::string name;      // "StartAdventure", "StartMiniAdventure", "StartMinigame", "StartMovie", "NewPanel", "AddPanel"
    std::string argument;  // scene, minigame, movie or panel name
    std::string second;    // "skip" or "noskip" for "StartMovie"
    int32_t chapter = -1;
    float duration = 0.0f;  // transition time, seconds
    float delay = -1.0f;    // only a positive delay queues the command
    int32_t kind = KIND_NONE;
    // No starter sets these; a scene's OnLeave may.
    bool lockWhenQueued = false;  // a queued command locks the current level's input
    bool lockAtStart = false;     // the transition's start locks the current level's input
};
