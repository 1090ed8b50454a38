// The program's start and end as steps others can call: the entry point
// (game/main.cpp) runs StartGame, the message loop and EndGame; an
// in-process harness runs StartGame, drives the frames itself and ends with
// EndGame.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The working folder becomes runFolder (the program's folder: the data pack
// and the loose splash pictures are there); generation mode is set; the game
// application is made, the pack mounted and the window, log and renderer
// created. On success "Version:1.0" is logged and the cursors are loaded:
// true. On failure the error text is shown in a box titled "Error": false.
bool StartGame(const std::string& runFolder, bool generationMode);

// The end of the program, after the loop or a failed start: every listed
// panel is released without transition while every singleton still lives
// (the levels they own store their state), the loading threads are waited
// for, the singletons are torn down, "Out app" goes to the debug output and
// the pack is closed. Returns the exit code: -1 after a failed start, else
// the generation mode's code when it ended the program, else 0. A harness in
// a test process keeps the singletons made before its run (keepSingletons:
// the teardown list's size then); the program tears down all of them.
int EndGame(bool started, size_t keepSingletons = 0);

// The whole program between the platform's start and its end, for harnesses
// that play the game as the program does (the soak): StartGame in the working
// folder, the message loop, EndGame. beforeFrame, when set, runs at each idle
// turn of the loop before the frame (input fed, samples taken); afterLoop once
// the loop has ended, before anything is torn down. The process's exit code.
int RunGame(bool generationMode, const std::function<void()>& beforeFrame = {},
            const std::function<void()>& afterLoop = {});
