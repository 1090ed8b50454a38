// A tutorial running in its panel. Placeholder with what the built-in
// "tut_close" action uses: it owns its panel as the panel's owner object,
// and the pane never deletes it (the tutorial manager does).
#pragma once

#include "scene/CustomData.h"

class TutorialCD : public CustomData {
public:
    ~TutorialCD() override = default;
    bool IsOwnedByPane() override { return false; }
    void Deactivate() { active_ = false; }
    bool IsActive() const { return active_; }

private:
    bool active_ = true;
};
