/*
 * Decides from a node's kind, size, texts and frames whether its drawn picture carries words, in a
 * chain of tests where the first that applies settles the answer.
 */
#include "tools/scenekit/Captioned.h"

#include "tools/scenekit/GenerateInternal.h"
#include "tools/scenekit/Pictures.h"

namespace scenekit {

bool ShowsCaption(const Manifest& m, const Node& n) {
    using gen::Kind;
    using gen::KindOf;
    using gen::IsTextBox;
    if (n.path == "bg_back" || n.w <= 0 || n.h <= 0) return false;
    const Kind kind = KindOf(n.Name(), !n.actions.empty());
    switch (kind) {
        case Kind::Zone:
        case Kind::Label:
        case Kind::Button:
        case Kind::Progress:
        case Kind::Silhouette:
            return false;
        default:
            break;
    }
    // Text boxes and art= pictures answer by their text alone, so these tests must precede those
    // of frames and size.
    if (IsTextBox(n, kind)) return !n.text.empty();
    if (!n.art.empty()) return !n.text.empty();
    for (const Frames& f : m.frames)
        if (f.node == n.path && (f.digits || !f.labels.empty())) return true;
    if (!HoldsCaption(n.w, n.h)) return false;
    // As the generator labels it: a decoration's own name only where it fits.
    return kind != Kind::Decoration || !n.label.empty() || LabelFits(WordsOf(n.Name()), n.w, n.h);
}

}  // namespace scenekit
