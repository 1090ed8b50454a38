// A tutorial running in its panel. Placeholder with what the built-in
// "tut_close" action uses.
#pragma once

class TutorialCD {
public:
    virtual ~TutorialCD() = default;
    void Deactivate() { active_ = false; }
    bool IsActive() const { return active_; }

private:
    bool active_ = true;
};
