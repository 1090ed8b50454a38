// The call-record trace of the user-interface tests: a recorder that writes
// the panel and button signals (0 to 4) into the shared call record, where
// the sound and music stand-ins and the tests' actions land too, and TraceOf,
// which reads that record as a compact trace ("sig3 b", "snd btn_over",
// "mus x", "act ...", "dbg ...").
#pragma once

#include <string>
#include <vector>

#include "core/Signal.h"
#include "core/StandIn.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace uitest {

// Signals 0 to 4 in the shared call record. Connect it after Functors::Init
// so that it hears each raise before the functors do.
struct SignalTrace {
    Signal created, destroyed, clicked, entered, left;
    SignalTrace() {
        created.Connect(GetSignal(SIGNAL_PANEL_CREATED), &SignalTrace::OnPane0, this);
        destroyed.Connect(GetSignal(SIGNAL_PANEL_DESTROYED), &SignalTrace::OnPane1, this);
        clicked.Connect(GetSignal(SIGNAL_BUTTON_CLICKED), &SignalTrace::OnButton2, this);
        entered.Connect(GetSignal(SIGNAL_BUTTON_HOVER_ENTER), &SignalTrace::OnButton3, this);
        left.Connect(GetSignal(SIGNAL_BUTTON_HOVER_LEAVE), &SignalTrace::OnButton4, this);
    }
    virtual ~SignalTrace() = default;
    SignalTrace(const SignalTrace&) = delete;
    SignalTrace& operator=(const SignalTrace&) = delete;

    void OnPane0(PaneObject* p) { StandInRecord(std::string("sig0 ") + p->GetName()); }
    void OnPane1(PaneObject* p) { StandInRecord(std::string("sig1 ") + p->GetName()); }
    void OnButton2(PanelControl* c) { StandInRecord(std::string("sig2 ") + c->GetName() + ButtonSuffix(c)); }
    void OnButton3(PanelControl* c) { StandInRecord(std::string("sig3 ") + c->GetName()); }
    void OnButton4(PanelControl* c) { StandInRecord(std::string("sig4 ") + c->GetName()); }

protected:
    // What a subclass adds to a click's line (a check box's state, say).
    virtual std::string ButtonSuffix(PanelControl*) { return ""; }
};

// The trace lines of the call record: signals, the tests' actions, panel
// handlers and debugger lines, and sounds and music shortened to
// "snd <name>" and "mus <name>".
inline std::vector<std::string> TraceOf(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
        if (c.rfind("PlaySoundEffect ", 0) == 0) {
            const size_t end = c.find(' ', 16);
            out.push_back("snd " + c.substr(16, end - 16));
        } else if (c.rfind("PlayMusic ", 0) == 0) {
            out.push_back("mus " + c.substr(10));
        } else if (c.rfind("sig", 0) == 0 || c.rfind("act ", 0) == 0 || c.rfind("create ", 0) == 0 ||
                   c.rfind("dbg ", 0) == 0) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace uitest
