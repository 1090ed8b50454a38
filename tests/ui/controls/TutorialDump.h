// A tutorial written out field by field, so that two can be compared as
// texts, and definition files written on the fly.
#pragma once

#include <string>

#include "tests/common/TempDir.h"
#include "tests/ui/controls/ControlFixture.h"
#include "ui/Tutorial.h"
#include "ui/TutorialManager.h"

namespace ctltest {

// Flattens a tutorial into text so that a test can check it with one string comparison.
// DumpTutorial writes the states with their objects and rects, then the transition table, then the
// current row, panel and fade indexes; Cells keeps just the table, without the flags. WalkText
// goes the other way, storing XML in a temporary directory and handing its path to WalkDocument.
inline std::string Vec(const math::vector2& v) { return "(" + Num(v.x) + "," + Num(v.y) + ")"; }

inline std::string DumpTutorial(const Tutorial* t) {
    // A missing tutorial still gives comparable text; Cells has no such check and needs a non-null
    // pointer.
    if (!t) return "null";
    std::string out;
    int n = 0;
    for (const TutorialState& s : t->GetStates()) {
        out += "state " + std::to_string(n++) + " text '" + s.textId + "' at " + Vec(s.position) + " click " +
               std::to_string(s.click) + " ok " + std::to_string(s.ok) + " skip " + std::to_string(s.skip) +
               " offset " + Vec(s.textOffset) + " in '" + s.textFadeIn + "' out '" + s.textFadeOut + "' model '" +
               s.modelName + "'\n";
        for (const TutorialObject& o : s.objects)
            out += "  object '" + o.modelName + "' at " + Vec(o.position) + " rot " + Num(o.rotation) + " in '" +
                   o.fadeIn + "' " + Num(o.delayIn) + " out '" + o.fadeOut + "' " + Num(o.delayOut) + "\n";
        // n was already advanced when the state line was written, so n - 1 is the index of s: for
        // "state 0", n is 1 here.
        for (const math::rect& r : t->GetStates()[static_cast<size_t>(n - 1)].mouseRects)
            out += "  rect " + Vec(r.min) + " " + Vec(r.max) + "\n";
    }
    out += "table " + std::to_string(t->GetRowCount()) + " x " + std::to_string(t->GetColumnCount()) + "\n";
    for (int32_t r = 0; r < t->GetRowCount(); ++r) {
        out += " ";
        for (uint32_t c = 0; c < t->GetColumnCount(); ++c) {
            const TutorialTransition* cell = t->GetCell(r, static_cast<int32_t>(c));
            out += " {" + std::to_string(cell->nextRow) + "," + std::to_string(cell->state) + "," +
                   std::to_string(cell->flag) + "}";
        }
        out += "\n";
    }
    // The quotes keep a panel named null ('null') apart from having no name (null), and a
    // std::string must not be built from a null pointer.
    out += "row " + std::to_string(t->GetCurrentRow()) + " panel " +
           (t->GetPanelName() ? std::string("'") + t->GetPanelName() + "'" : std::string("null")) + " fade " +
           std::to_string(t->GetFadeInIndex()) + " " + std::to_string(t->GetFadeOutIndex()) + "\n";
    return out;
}

// The cells of a table as "{next,state}" per row, rows separated by '|'.
inline std::string Cells(const Tutorial* t) {
    std::string out;
    for (int32_t r = 0; r < t->GetRowCount(); ++r) {
        // Written before every row but the first, so nothing trails: two one-cell rows give
        // "{1,0}|{0,2}".
        if (r) out += "|";
        for (uint32_t c = 0; c < t->GetColumnCount(); ++c) {
            const TutorialTransition* cell = t->GetCell(r, static_cast<int32_t>(c));
            out += "{" + std::to_string(cell->nextRow) + "," + std::to_string(cell->state) + "}";
        }
    }
    return out;
}

// Writes a definition file and walks it.
inline bool WalkText(const testutil::TempDir& dir, const std::string& name, const std::string& xml) {
    // The XML declaration must open the document, so xml starts at its root element without one.
    return WalkDocument(dir.Write(name, "<?xml version=\"1.0\"?>\n" + xml).c_str());
}

}  // namespace ctltest
