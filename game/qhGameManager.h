// The game manager: game flags, commands, transitions, chapters. Placeholder:
// the per-frame tick and the cursor loading the entry point asks for.
#pragma once

#include "core/Singleton.h"

class qhGameManager : public Singleton<qhGameManager> {
public:
    qhGameManager() = default;
    ~qhGameManager() = default;

    void Tick(float dt);
    void LoadCursors() {}
};
