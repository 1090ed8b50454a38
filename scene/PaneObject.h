// Root node of an open panel. Placeholder with what the application shell and
// the built-in actions use; panes grow here with the user interface.
#pragma once

#include "scene/Model.h"

struct PANEL_DESCRIPTOR;
class TutorialCD;

class PaneObject : public Model {
public:
    explicit PaneObject(const char* name, PANEL_DESCRIPTOR* descriptor = nullptr);
    ~PaneObject() override;

    PANEL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }
    void Close(bool allPanes, bool withTransition);
    bool IsClosing() const { return closing_; }
    // Interactive unless closing (and, with the flag, unless input is locked).
    bool IsInteractive(bool checkLock) const;
    void SetInputLocked(bool locked) { inputLocked_ = locked; }
    TutorialCD* GetTutorial() const { return tutorial_; }
    void SetTutorial(TutorialCD* tutorial) { tutorial_ = tutorial; }

private:
    PANEL_DESCRIPTOR* descriptor_;
    bool closing_ = false;
    bool inputLocked_ = false;
    TutorialCD* tutorial_ = nullptr;
};
