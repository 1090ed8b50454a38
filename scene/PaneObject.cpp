/*
 * Marks a panel's root node as closing, which ends its interactivity whatever the lock says, and
 * announces its destruction by signal.
 */
#include "scene/PaneObject.h"

#include "core/Signal.h"
#include "core/StandIn.h"

PaneObject::PaneObject(const char* name, PANEL_DESCRIPTOR* descriptor) : Model(name), descriptor_(descriptor) {}

PaneObject::~PaneObject() {
    // Panels may be destroyed after the signal manager has gone, so its existence is checked
    // first.
    if (SignalManager::Exists()) GetSignal(SIGNAL_PANEL_DESTROYED)->Emit(this);
}

void PaneObject::Close(bool allPanes, bool withTransition) {
    StandInRecord(std::string("PaneObject::Close ") + GetName() + (allPanes ? " all" : "") +
                  (withTransition ? " transition" : ""));
    closing_ = true;
}

bool PaneObject::IsInteractive(bool checkLock) const {
    if (closing_) return false;
    return !(checkLock && inputLocked_);
}
