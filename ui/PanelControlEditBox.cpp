#include "ui/PanelControlEditBox.h"

#include "scene/SpriteText.h"
#include "scene/TextEdit.h"
#include "ui/PaneObject.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelHost.h"
#include "ui/PanelManager.h"

namespace {
enum : int32_t {
    KEY_BACKSPACE = 8,
    KEY_ENTER = 13,
    KEY_ESCAPE = 27,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_RIGHT = 39,
    KEY_DELETE = 46,
};

// The editor record's defaults, for a box built from another record.
constexpr int32_t kDefaultMaxLength = 10;
constexpr char kDefaultCursor = '|';
}  // namespace

PanelControlEditBox::PanelControlEditBox(CONTROL_DESCRIPTOR* descriptor) : PanelControl(descriptor) {
    if (IPanelHost* host = GetPanelHost()) host->AddEditBox(this);
}

PanelControlEditBox::~PanelControlEditBox() {
    if (IPanelHost* host = GetPanelHost()) host->RemoveEditBox(this);
}

PanelControlEditBox* PanelControlEditBox::Create(TransformNode* parent, CONTROL_DESCRIPTOR* descriptor) {
    return Attach(new PanelControlEditBox(descriptor), parent);
}

EDITOR_DESCRIPTOR* PanelControlEditBox::GetEditorDescriptor() const {
    return dynamic_cast<EDITOR_DESCRIPTOR*>(GetDescriptor());
}

bool PanelControlEditBox::ApplyDescriptor() {
    PanelControl::ApplyDescriptor();
    // The text sprite owns the effect and deletes it with itself.
    caret_ = new TextEdit(GetTextSprite());
    Refresh();
    return true;
}

void PanelControlEditBox::OnTransformChanged() {
    // A box may carry a picture of its own (its field): it takes the box's
    // place as every model's does, or it would stay where the box was built.
    Model::OnTransformChanged();
    Refresh();
}

bool PanelControlEditBox::HandleKey(int32_t character) {
    const auto unit = static_cast<char16_t>(character & 0xFFFF);
    if (!PanelManager::Instance()->IsNameChar(unit)) return false;
    const EDITOR_DESCRIPTOR* d = GetEditorDescriptor();
    const int64_t maxLength = d ? d->maxLength : kDefaultMaxLength;
    if (static_cast<int64_t>(before_.size() + after_.size()) >= maxLength) return false;
    before_ += unit;
    Refresh();
    return true;
}

void PanelControlEditBox::OnKeyDown(int32_t key) {
    const EDITOR_DESCRIPTOR* d = GetEditorDescriptor();
    switch (key) {
        case KEY_BACKSPACE:
            if (before_.empty()) return;
            before_.pop_back();
            break;
        case KEY_ENTER:
            // The click may end the panel and this box with it.
            if (d) ClickButton(d->okButton);
            return;
        case KEY_ESCAPE:
            if (d) ClickButton(d->cancelButton);
            return;
        case KEY_END:
            if (after_.empty()) return;
            before_ += after_;
            after_.clear();
            break;
        case KEY_HOME:
            if (before_.empty()) return;
            after_ = before_ + after_;
            before_.clear();
            break;
        case KEY_LEFT:
            if (before_.empty()) return;
            after_.insert(after_.begin(), before_.back());
            before_.pop_back();
            break;
        case KEY_RIGHT:
            if (after_.empty()) return;
            before_ += after_.front();
            after_.erase(after_.begin());
            break;
        case KEY_DELETE:
            if (after_.empty()) return;
            after_.erase(after_.begin());
            break;
        default:
            return;
    }
    Refresh();
}

void PanelControlEditBox::Refresh() {
    const EDITOR_DESCRIPTOR* d = GetEditorDescriptor();
    const char cursor = d ? d->cursor : kDefaultCursor;
    // The cursor character always stands last; the caret index is separate.
    const std::u16string shown = before_ + after_ + static_cast<char16_t>(static_cast<unsigned char>(cursor));
    SetTextW(shown.c_str());
    if (caret_) caret_->SetCaretPosition(static_cast<int32_t>(before_.size()));
    if (!d || !d->okButton) return;
    PanelControlButton* ok = FindButton(d->okButton);
    if (!ok) return;
    const bool empty = before_.empty() && after_.empty();
    if (empty && ok->IsEnabled())
        ok->SetEnabled(false);
    else if (!empty && !ok->IsEnabled())
        ok->SetEnabled(true);
}

PanelControlButton* PanelControlEditBox::FindButton(const char* pattern) const {
    if (!pattern) return nullptr;
    // Outside any pane there is no OK or Cancel to find.
    PaneObject* panel = GetPanel();
    return panel ? panel->FindChild<PanelControlButton>(pattern) : nullptr;
}

void PanelControlEditBox::ClickButton(const char* pattern) {
    PanelControlButton* button = FindButton(pattern);
    if (button && button->IsEnabled()) button->Click();
}
