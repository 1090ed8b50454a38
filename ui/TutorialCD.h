// The panel-driven tutorial, the one the tutorial manager makes. It shows its
// states in the data-defined panel its definition names: the panel's direct
// child "text_*" is the text control, and "click_*", "ok_*" and "skip_*"
// (anywhere below the panel) are its click, OK and skip controls. While
// active it listens to signal 13 (tutorial events) and turns the end of any
// animation of its panel (signal 7) into the ANIM event. It owns its panel as
// the panel's owner object, but the pane never deletes it: the manager does.
// The panel's buttons drive it through the built-in actions "tut_click"
// (signal 13 with CLICK) and "tut_close" (Deactivate).
//
// Main thread only.
#pragma once

#include "core/Ref.h"
#include "core/Signal.h"
#include "ui/CustomData.h"
#include "ui/PaneObject.h"
#include "ui/Tutorial.h"

class TransformNode;

class TutorialCD : public Tutorial, public CustomData {
public:
    TutorialCD() = default;
    // Clears the panel's owner object while the panel lives, and drops both connections.
    ~TutorialCD() override;

    // The manager's factory.
    static Tutorial* Create();

    // Pointer pinned, current row 0, signals 13 and 7 connected (each dropped
    // first when it was); the panel opens with the first state shown.
    void Activate() override;
    // Pointer free, current row -1, both connections dropped; a live panel
    // sees its transient models leave, loses its owner object and closes with
    // the fade-out transition (released at once for index -1).
    void Deactivate() override;
    bool IsActive() const override { return active_; }
    // Opens the panel when it is not (with the fade-in transition, this
    // tutorial as owner object, "ok_*" and "click_*" hidden); the panel's
    // direct child control "text_*", or null.
    PanelControl* OpenPanel(int32_t fadeInIndex) override;
    void EnableClick(int32_t event) override;
    void DisableClick() override;
    void ShowOk(bool on) override;
    void ShowSkip(bool on) override;
    PaneObject* GetPanel() const override { return panel_.Get(); }

    // ---- as the panel's owner object ----
    void OnPaneDestroy() override {}
    bool IsOwnedByPane() override { return false; }

    // Signal 7: the end of an animation of the panel raises signal 13 with ANIM.
    void OnPanelAnimComplete(ref<TransformNode> node);

private:
    // Shows or hides the first node below the panel matching the pattern.
    void ShowNode(const char* pattern, bool on);

    Signal eventConnection_;
    Signal animConnection_;
    bool active_ = false;
    ref<PaneObject> panel_;
};
