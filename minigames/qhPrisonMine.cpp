#include "minigames/qhPrisonMine.h"

#include <cstring>

#include "core/Ref.h"
#include "game/GameCallbacks.h"
#include "minigames/BoardRecords.h"
#include "minigames/qhMinigame.h"
#include "scene/AnimationManager.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace {

GameActionRegistration s_action("prisonmine", &qhPrisonMine::OnItemClick);

void Write(Saver& s, const qhPrisonMine::Record& r) {
    s.WriteInt(r.number);
    s.WriteInt(r.step);
}

bool Read(Saver& s, qhPrisonMine::Record& r) {
    bool ok = s.ReadInt(r.number);
    return s.ReadInt(r.step) && ok;
}

}  // namespace

pmRotate::pmRotate(float start, float end, bool anyCurve) : start_(start), end_(end) {
    Animation* easing = AnimationManager::Instance()->GetAnimationByName("_s8");
    if (anyCurve)
        easing_ = dynamic_cast<const math::animCurve<float>*>(easing);
    else if (auto* rotation = dynamic_cast<AnimRotation*>(easing))
        easing_ = rotation;
}

void pmRotate::Apply(float t, TransformNode* node) {
    if (!node) return;
    const float e = easing_ ? easing_->Evaluate(t) : t;
    node->SetRotation(e < 0.0f ? start_ : start_ + e * (end_ - start_));
}

std::vector<qhPrisonMine::Record>& qhPrisonMine::Records() {
    static std::vector<Record> records;
    return records;
}

void qhPrisonMine::SaveState(Saver& stream) { boards::SaveRecords(stream, Records(), &Write); }

void qhPrisonMine::LoadState(Saver& stream) { boards::LoadRecords(stream, Records(), kRecordSize, &Read); }

void qhPrisonMine::RestoreState(std::nullptr_t) { Records().clear(); }

void qhPrisonMine::OnItemClick(PanelControl* control) {
    if (!control || std::strncmp(control->GetName(), "item", 4) != 0) return;
    PaneObject* panel = control->GetPanel();
    auto* game = panel ? dynamic_cast<qhMinigame*>(panel->GetCustomData()) : nullptr;
    if (!game) return;
    // Completing may end the minigame (and its HUD with it).
    ref<qhLevel> alive(game);
    game->CompleteOnce();
    if (alive.IsValid()) game->DisableSkip();
}
