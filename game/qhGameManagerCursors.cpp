// The game manager's cursors and hover reactions: the cursor kinds with their
// models and system cursors, the five-frame debounce that keeps quick
// flickers of the requested kind off the screen, and what the HUD and menu
// controls do while the pointer is over them.
#include <cstring>

#include "core/Log.h"
#include "game/qhGameManager.h"
#include "gfx/Gfx.h"
#include "scene/Model.h"
#include "scene/SpriteAnim.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

// Turns a requested cursor kind into what Gfx shows, and turns hover signals into changes on the
// HUD and menus. SetCursor only records a request; UpdateCursor, called repeatedly, decides when
// it takes effect and passes it to ApplyCursor, which hands Gfx a model name and a system handle
// picked by the same table index. LoadCursors has to run before that, or the handles passed on are
// still null. The hover handlers use the same request path for the cursor, but change captions,
// texts and nodes at once.
constexpr int32_t kTableKinds = 9;
constexpr int32_t kFramesBeforeChange = 4;

// The position is the table index that CursorTableKind returns, so the order must match
// kCursorResources and cursors_. The arrows at 5 to 8 are also reached as kinds 10 to 13.
const char* const kCursorModels[kTableKinds] = {
    "Cursor", "Cursor_use", "Cursor_zoom", "Cursor_take", "Cursor_question",
    "ArrowDown", "ArrowLeftUp", "ArrowRightUp", "ArrowUp",
};
// Kinds 2 and 4 share the magnifier.
const int kCursorResources[kTableKinds] = {102, 103, 104, 105, 104, 106, 107, 108, 101};

TransformNode* FindUnderRoot(const char* name) {
    TransformNode* root = Gfx::Instance()->GetRootNode();
    return root ? root->FindChild<TransformNode>(name) : nullptr;
}

void SetShown(const char* name, bool shown) {
    if (TransformNode* node = FindUnderRoot(name)) node->SetVisible(shown);
    else LogPrintf("node not found:%s", name);
}

bool IsHintButton(const char* name) {
    return std::strcmp(name, "MG_skip_button") == 0 || std::strcmp(name, "GM_hint_button") == 0 ||
           std::strcmp(name, "MG_disabled_button") == 0;
}

}  // namespace


qhGameManager::~qhGameManager() {
    // Kinds sharing an image may share a handle: each is freed once.
    for (size_t i = 0; i < cursors_.size(); ++i) {
        platform::win::CursorHandle handle = cursors_[i];
        if (!handle) continue;
        bool seen = false;
        for (size_t j = 0; j < i; ++j) seen = seen || cursors_[j] == handle;
        if (!seen) platform::win::DestroyCursor(handle);
        cursors_[i] = nullptr;
    }
}

// ---- cursors ----

int32_t qhGameManager::CursorTableKind(int32_t kind) {
    // -1 asks for no cursor at all and must stay apart from 0, the plain one.
    if (kind == -1) return -1;
    // Zone data may carry any number: what no table has is the plain cursor.
    if (kind < -1 || kind == kTableKinds || kind >= 14) return 0;
    // Kinds 10 to 13 land on 5 to 8, so 12 gives 7, ArrowRightUp; 0 to 8 are already indices.
    return kind >= 10 ? kind - 5 : kind;
}

const char* qhGameManager::CursorModelName(int32_t kind) {
    const int32_t k = CursorTableKind(kind);
    return k < 0 ? nullptr : kCursorModels[k];
}

void qhGameManager::LoadCursors() {
    for (int32_t k = 0; k < kTableKinds; ++k) {
        // A repeated call fills only the empty entries, so a handle already held is not
        // overwritten and lost to the destructor.
        if (cursors_[k]) continue;
        cursors_[k] = platform::win::LoadCursor(kCursorResources[k]);
    }
}

// Takes a table index, not a kind: kind 10 has to be turned into 5 first.
platform::win::CursorHandle qhGameManager::GetCursorHandle(int32_t entry) const {
    if (entry < 0 || entry >= static_cast<int32_t>(cursors_.size())) return nullptr;
    return cursors_[entry];
}

void qhGameManager::SetCursor(int32_t kind) {
    // Unknown kinds are stored as 0, so that a request for 9 while the plain cursor is shown
    // counts as no change in UpdateCursor.
    if (kind != -1 && CursorTableKind(kind) == 0) kind = 0;
    requestedCursor_ = kind;
    if (cursorCounter_ < 0) cursorCounter_ = 0;
}

void qhGameManager::UpdateCursor() {
    if (requestedCursor_ == shownCursor_) return;
    // Starting from 0, the counter reaches 1 to 4 on the first four calls that find a difference,
    // and these return; the fifth applies the request.
    if (++cursorCounter_ <= kFramesBeforeChange) return;
    ApplyCursor(requestedCursor_);
    shownCursor_ = requestedCursor_;
    cursorCounter_ = 0;
}

void qhGameManager::ApplyCursor(int32_t kind) {
    Gfx* gfx = Gfx::Instance();
    const int32_t k = CursorTableKind(kind);
    if (k < 0) {
        gfx->HideCursor();
        return;
    }
    gfx->SetCursorModel(kCursorModels[k], cursors_[k]);
    gfx->ShowCursor();
}

// ---- hover reactions ----

void qhGameManager::ConnectHoverSignals() {
    hoverEnter_.Connect(GetSignal(SIGNAL_BUTTON_HOVER_ENTER), &qhGameManager::OnHoverEnter, this);
    hoverLeave_.Connect(GetSignal(SIGNAL_BUTTON_HOVER_LEAVE), &qhGameManager::OnHoverLeave, this);
}

void qhGameManager::OnHoverEnter(PanelControl* control) {
    if (!control) return;
    const char* name = control->GetName();
    Gfx* gfx = Gfx::Instance();
    if (std::strcmp(name, "mg_back") == 0) {
        // Kind 10 is the ArrowDown entry. If the pointer leaves before the change is applied,
        // OnHoverLeave's request for 0 replaces it.
        SetCursor(10);
    } else if (std::strcmp(name, "bg_note_close") == 0) {
        const math::vector2 offset(20.0f, 50.0f);
        gfx->SetCursorCaption("$ID_CURSOR_EXIT", "and_22", &offset);
    } else if (std::strcmp(name, "Nightmare") == 0) {
        SetShown("dif_normal", false);
        SetShown("dif_advance", true);
    } else if (std::strcmp(name, "Piece of Cake") == 0) {
        SetShown("dif_normal", true);
        SetShown("dif_advance", false);
    } else if (IsHintButton(name)) {
        // The cast gives null both for a missing node and for one that is not a Model, so the log
        // line covers either case.
        auto* text = dynamic_cast<Model*>(FindUnderRoot("Hint_text"));
        if (!text) {
            LogPrintf("node not found:%s", "Hint_text");
            return;
        }
        const char* concerned = name;
        // The disabled button stands in for either real one: with MG_skip_button in the scene the
        // text is $ID_SKIP, otherwise $ID_HINT.
        if (std::strcmp(name, "MG_disabled_button") == 0)
            concerned = FindUnderRoot("MG_skip_button") ? "MG_skip_button" : "GM_hint_button";
        text->SetVisible(true);
        text->PlayAnimation("fadeins", 0.2f);
        text->SetText(std::strcmp(concerned, "MG_skip_button") == 0 ? "$ID_SKIP" : "$ID_HINT");
    } else if (std::strcmp(name, "HRbutton_disabled") == 0) {
        if (control->GetSpriteCount() > 0) {
            if (auto* anim = dynamic_cast<SpriteAnim*>(control->GetSprite(0))) anim->SetPlaying(true);
        }
    }
}

void qhGameManager::OnHoverLeave(PanelControl* control) {
    if (!control) return;
    const char* name = control->GetName();
    if (std::strcmp(name, "mg_back") == 0) {
        SetCursor(0);
    } else if (std::strcmp(name, "bg_note_close") == 0) {
        Gfx::Instance()->RemoveCursorCaption();
    } else if (std::strcmp(name, "Nightmare") == 0 || std::strcmp(name, "Piece of Cake") == 0) {
        // Both go, whichever button was left, so neither description stays up once the pointer is
        // off the pair.
        SetShown("dif_normal", false);
        SetShown("dif_advance", false);
    } else if (IsHintButton(name)) {
        if (TransformNode* text = FindUnderRoot("Hint_text")) text->PlayAnimation("fadeout", 0.2f);
        else LogPrintf("node not found:%s", "Hint_text");
    }
}
