// Player profiles. Placeholder: the engine only asks whether it exists.
#pragma once

#include "core/Singleton.h"

class Profile : public Singleton<Profile> {
public:
    virtual ~Profile() = default;
};
