// The program's steps between the platform's start and its end, shared by
// the entry point and the harnesses that play the whole game (the soak): the
// pack, the application's creation, the message loop and the teardown.
#pragma once

#include <functional>

// Runs the game from the working folder (its pack and loose files there).
// beforeFrame, when set, runs at each idle turn of the loop before the frame
// (input fed, samples taken); afterLoop once the loop has ended, before
// anything is torn down. The process's exit code.
int RunGame(bool generationMode, const std::function<void()>& beforeFrame = {},
            const std::function<void()>& afterLoop = {});
