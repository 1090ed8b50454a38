// The panels' side of the named callbacks (core/Functors.h): what signals 2,
// 0, 1 and 7 run, and the built-in actions. Installed as the tables' set-up
// before main, so Functors::Init connects the signals and registers, in this
// order (which fixes their indexes 0 to 11): "close", "addpanel", "newpanel",
// "pause", "resume", "forceresume", "fadein", "fadeout", "exit", "fullscreen",
// "tut_close", "tut_click"; then the morph classes "cloth" and "tug".
//
// "pause", "resume", "forceresume" and "exit" belong to the application shell
// above this library, which installs them (SetShellActions); until then they
// are registered without a function and do nothing.
#pragma once

#include "core/Functors.h"
#include "core/Ref.h"

class TransformNode;

// Signal 2: the clicked button's actions in list order; an action that
// destroys the button ends the click.
void RunButtonActions(Functors* functors, PanelControl* control);
// Signals 0 and 1: the panel's create or destroy handler.
void RunPanelCreated(Functors* functors, PaneObject* pane);
void RunPanelDestroyed(Functors* functors, PaneObject* pane);
// Signal 7: the animation-complete handler when the node is a panel.
void RunPanelAnimComplete(Functors* functors, ref<TransformNode> node);

// The set-up Functors::Init runs.
void SetUpPanelFunctors(Functors* functors);

// The built-in actions of the shell, which it installs.
struct ShellActions {
    ActionFunction pause = nullptr;
    ActionFunction resume = nullptr;
    ActionFunction forceResume = nullptr;
    ActionFunction exit = nullptr;
};
void SetShellActions(const ShellActions& actions);

// Built-in actions of the panels.
void ActionClose(PanelControl* control);
void ActionAddPanel(PanelControl* control);
void ActionNewPanel(PanelControl* control);
void ActionFadeIn(PanelControl* control);
void ActionFadeOut(PanelControl* control);
void ActionFullscreen(PanelControl* control);
void ActionTutClose(PanelControl* control);
void ActionTutClick(PanelControl* control);
