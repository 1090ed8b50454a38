// The search on show held to what its HUD tells, after every settled step
// while a hidden-object search runs: each entry still to find is named in
// the list (a label's text, a silhouette's name on it) and lies wholly in
// the list, the strip between the HUD's "Menu" button and its counter,
// clear of the counter; every object still to find lies in the scene's
// picture above the HUD; the counter says what the search holds: "left" the
// entries' remaining (and the silhouettes shown), never more than before,
// and a total that is the same on every visit of that search.
#include <algorithm>
#include <string>
#include <vector>

#include "game/qhAdventure.h"
#include "platform/base/Text.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"
#include "tools/qhwalk/Walk.h"
#include "tools/qhwalk/WalkInternal.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace walk {

namespace {

bool Empty(const math::rect& r) { return !(r.max.x > r.min.x && r.max.y > r.min.y); }

bool Inside(const math::rect& inner, const math::rect& outer) {
    constexpr float kSlack = 0.5f;  // a glyph's edge on a pixel's border
    return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
           inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

bool Overlap(const math::rect& a, const math::rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string RectText(const math::rect& r) {
    return "(" + std::to_string(static_cast<int>(r.min.x)) + ", " + std::to_string(static_cast<int>(r.min.y)) +
           ")..(" + std::to_string(static_cast<int>(r.max.x)) + ", " + std::to_string(static_cast<int>(r.max.y)) + ")";
}

// What the node's text shows ("" without one) and where its characters lie
// on the screen (empty without any).
std::string TextOn(TransformNode* node, math::rect* where) {
    *where = math::rect();
    auto* model = dynamic_cast<Model*>(node);
    SpriteText* text = model ? model->FindTextSprite() : nullptr;
    if (!text) return "";
    const std::vector<char16_t>& codes = text->GetCharCodes();
    const math::rect* rects = text->GetCharRects();
    const uint32_t count = std::min<uint32_t>(text->GetVisibleCount(), text->GetCharCount());
    math::matrix3 m;
    m.Multiply(text->GetTextMatrix(), model->GetWorldMatrix());
    bool any = false;
    for (uint32_t i = 0; rects && i < count; ++i) {
        if (Empty(rects[i])) continue;  // a space
        const math::rect r = rects[i].Transform(m);
        if (!any) *where = r;
        else {
            where->min.x = std::min(where->min.x, r.min.x);
            where->min.y = std::min(where->min.y, r.min.y);
            where->max.x = std::max(where->max.x, r.max.x);
            where->max.y = std::max(where->max.y, r.max.y);
        }
        any = true;
    }
    std::string shown = platform::ToUtf8(std::u16string(codes.begin(), codes.begin() + std::min<size_t>(count, codes.size())));
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}

math::rect BoundsOf(TransformNode* node) {
    auto* model = dynamic_cast<Model*>(node);
    return model ? model->GetWorldBounds() : math::rect();
}

}  // namespace

bool Walk::SearchHeldToItsList() {
    qhAdventure* scene = CurrentScene();
    if (!scene || !scene->IsSearching()) return true;
    PaneObject* hud = scene->GetHudPanel();
    const std::string what = "the search of " + scene->GetSceneName() + " " + std::to_string(scene->GetChapter());
    PanelControl* menu = hud ? hud->FindChild<PanelControl>("Menu") : nullptr;
    PanelControl* leftText = hud ? hud->FindChild<PanelControl>("Items_left") : nullptr;
    PanelControl* totalText = hud ? hud->FindChild<PanelControl>("Items_total") : nullptr;
    PanelControl* strip = hud ? hud->FindChild<PanelControl>("HO_bgr") : nullptr;
    if (!menu || !leftText || !totalText || !strip)
        return Fail(what + " on its HUD (\"Menu\", \"Items_left\", \"Items_total\", \"HO_bgr\")",
                    hud ? std::string("the HUD ") + hud->GetName() + " without them" : "no HUD");
    const math::rect stripBox = BoundsOf(strip), leftBox = BoundsOf(leftText), totalBox = BoundsOf(totalText);
    const math::rect list(BoundsOf(menu).max.x, stripBox.min.y, leftBox.min.x, stripBox.max.y);
    const auto inList = [&](const std::string& entry, const math::rect& at) -> std::string {
        if (Empty(at)) return entry + " draws nothing";
        if (!Inside(at, list)) return entry + " at " + RectText(at) + ", outside the list " + RectText(list);
        if (Overlap(at, leftBox) || Overlap(at, totalBox)) return entry + " at " + RectText(at) + " over the counter";
        return "";
    };

    // The list: every entry on show that still has something to find.
    const std::vector<qhAdventure::ListEntry>& entries = scene->GetEntries();
    const std::vector<ref<TransformNode>>& slots = scene->GetLabelSlots();
    int32_t left = 0;
    for (const qhAdventure::ListEntry& entry : entries) left += entry.remaining;
    if (scene->IsListSearchOn()) {
        for (size_t i = 0; i < entries.size() && i < slots.size(); ++i) {
            if (entries[i].remaining <= 0) continue;
            TransformNode* slot = slots[i].Get();
            const std::string entry = "the list's entry " + entries[i].key;
            if (!slot || !Shown(slot)) return Fail(what + ": " + entry + " shown", "not shown");
            math::rect at;
            const std::string text = TextOn(slot, &at);
            if (text.empty() || text.compare(0, 3, "ID_") == 0)
                return Fail(what + ": " + entry + " named", text.empty() ? "no text" : "the text id " + text);
            if (const std::string why = inList(entry + " \"" + text + "\"", at); !why.empty())
                return Fail(what + ": its list holds what is left", why);
        }
    }
    // The silhouettes still to find: each names its object on it.
    std::vector<TransformNode*> findable;
    if (scene->IsShapeSearchOn()) {
        for (const qhAdventure::ShapeRecord* shape : scene->GetActiveShapes()) {
            TransformNode* silhouette = shape->silhouette.Get();
            if (!silhouette || !silhouette->IsVisible(false)) continue;
            ++left;
            const std::string entry = "the silhouette " + std::string(silhouette->GetName());
            math::rect textAt;
            const std::string text = TextOn(silhouette, &textAt);
            if (text.empty() || text.compare(0, 3, "ID_") == 0)
                return Fail(what + ": " + entry + " naming its object",
                            text.empty() ? "a shape with no name on it" : "the text id " + text);
            if (const std::string why = inList(entry, BoundsOf(silhouette)); !why.empty())
                return Fail(what + ": its list holds what is left", why);
            if (TransformNode* object = shape->object.Get(); object && object->GetValue() == 1) findable.push_back(object);
        }
    }
    for (const ref<TransformNode>& object : scene->GetListObjects())
        if (TransformNode* node = object.Get(); node && node->GetValue() == 1) findable.push_back(node);
    // What is left to find lies in the scene's picture, above the HUD.
    const math::rect picture(0.0f, 0.0f, stripBox.max.x, stripBox.min.y);
    for (TransformNode* object : findable) {
        if (!Shown(object)) continue;  // behind a door the scene opens first
        const math::rect at = BoundsOf(object);
        if (!Empty(at) && !Inside(at, picture))
            return Fail(what + ": " + object->GetName() + " in the scene's picture " + RectText(picture),
                        "at " + RectText(at));
    }

    // The counter: what is left, of a total that stays the whole search's.
    math::rect unused;
    const std::string leftShown = TextOn(leftText, &unused), totalShown = TextOn(totalText, &unused);
    if (leftShown != std::to_string(left))
        return Fail(what + ": the counter's \"left\" at " + std::to_string(left), "\"" + leftShown + "\"");
    int32_t total = 0;
    if (!ToInt(totalShown, &total) || total < left)
        return Fail(what + ": the counter's total, at least " + std::to_string(left), "\"" + totalShown + "\"");
    const std::string key = scene->GetSceneName() + " " + std::to_string(scene->GetChapter()) + " stage " +
                            std::to_string(scene->GetStage()) + (scene->IsShapeSearchOn() ? " shapes" : " list");
    auto seen = searchCounts_.find(key);
    if (seen == searchCounts_.end()) {
        searchCounts_[key] = {total, left};
        return true;
    }
    if (seen->second.total != total)
        return Fail(what + ": the same total on every visit, " + std::to_string(seen->second.total),
                    std::to_string(total));
    if (left > seen->second.left)
        return Fail(what + ": at most " + std::to_string(seen->second.left) + " left, as before",
                    std::to_string(left));
    seen->second.left = left;
    return true;
}

}  // namespace walk
