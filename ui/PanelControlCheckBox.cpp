/*
 * Keeps one checked flag, flipped by a click or set from outside through the fullscreen hook, and
 * reads it at draw time to choose which marked sprites join the draw list ahead of the button's
 * own drawing.
 */
#include "ui/PanelControlCheckBox.h"

#include "gfx/Gfx.h"
#include "scene/Sprite.h"

namespace {
// The renderer has no notion of controls: it calls this after each reset.
struct InstallFullscreenHook {
    // The constructor of the static object below registers the hook, so no check box has to exist
    // first.
    InstallFullscreenHook() { SetFullscreenCheckHook(&PanelControlCheckBox::SetFullscreenBoxes); }
} s_installFullscreenHook;
}  // namespace

PanelControlCheckBox* PanelControlCheckBox::Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor) {
    return Attach(new PanelControlCheckBox(descriptor), parent);
}

bool PanelControlCheckBox::Draw(Gfx* renderer) {
    // Without a renderer the button's drawing is skipped as well, and the result is still true.
    if (!renderer) return true;
    for (int32_t i = 0; i < GetSpriteCount(); ++i) {
        Sprite* sprite = GetSprite(i);
        const uint32_t flags = sprite->GetFlags();
        if (flags & B_CHECKED) {
            if (checked_) renderer->AddToDrawList(sprite);
        } else if (flags & B_UNCHECKED) {
            if (!checked_) renderer->AddToDrawList(sprite);
        }
    }
    return PanelControlButton::Draw(renderer);
}

bool PanelControlCheckBox::Click() {
    checked_ = !checked_;
    return PanelControlButton::Click();
}

void PanelControlCheckBox::SetFullscreenBoxes(TransformNode* root, bool fullscreen) {
    if (!root) return;
    for (PanelControlCheckBox* box : root->FindChildren<PanelControlCheckBox>("fullscreen", true))
        box->SetChecked(fullscreen);
}
