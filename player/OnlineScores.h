// The online score client. Placeholder: the per-frame poll.
#pragma once

#include "core/Singleton.h"

class OnlineScores : public Singleton<OnlineScores> {
public:
    virtual ~OnlineScores() = default;
    void Update();
};
