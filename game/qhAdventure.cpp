#include "game/qhAdventure.h"

#include <algorithm>
#include <cstring>

#include "audio/SoundManager.h"
#include "app/Application.h"
#include "core/Log.h"
#include "core/Misses.h"
#include "core/Mouse.h"
#include "game/GameFlags.h"
#include "game/qhApplication.h"
#include "game/qhGameManager.h"
#include "game/SceneLook.h"
#include "game/qhInventory.h"
#include "gfx/Gfx.h"
#include "scene/SpriteText.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

bool Contains(const char* name, const char* part) { return name && std::strstr(name, part) != nullptr; }

// Everything after the marker in the name ("zone_goto_Hall" -> "Hall").
std::string After(const char* name, const char* marker) {
    const char* at = std::strstr(name, marker);
    return at ? std::string(at + std::strlen(marker)) : std::string();
}

qhGameManager* Manager() { return qhGameManager::Instance(); }

}  // namespace

qhAdventure::qhAdventure() = default;

qhAdventure::~qhAdventure() {
    // A node left on the pointer would stay drawn there, and the cursor
    // hidden, for the rest of the program.
    if (TransformNode* node = held_.Get()) {
        held_.Reset();
        node->Release();
    }
    DropHighlights();
    if (Gfx::Exists()) Gfx::Instance()->ShowCursor();
}

void qhAdventure::OnNodeVisibility(TransformNode* node) {
    for (const WaySign& way : waySigns_) {
        if (way.zone.Get() != node) continue;
        TransformNode* sign = way.sign.Get();
        if (sign && sign->IsOwnVisible() != node->IsOwnVisible()) sign->SetVisible(node->IsOwnVisible());
    }
}

TransformNode* qhAdventure::GetWaySign(const TransformNode* zone) const {
    for (const WaySign& way : waySigns_)
        if (zone && way.zone.Get() == zone) return way.sign.Get();
    return nullptr;
}

bool qhAdventure::Hits(TransformNode* node, const math::vector2& at) {
    auto* model = dynamic_cast<Model*>(node);
    return model && model->HitTest(at);
}

// ---- entering and leaving ----

void qhAdventure::Enter(std::string scene, int32_t chapter, std::string) {
    qhGameManager* manager = Manager();
    manager->ClearMusicHold();
    manager->PlayChapterMusic(chapter, false);
    SetSceneName(scene);
    SetChapter(chapter);
    SelectSceneFlags(scene.c_str(), chapter);
    stage_ = GetSceneFlag("$m_stage");
    foundBefore_ = std::max(0, GetSceneFlag("$m_found"));

    PanelManager* panels = PanelManager::Instance();
    ref<qhLevel> self(this);
    const std::string main = StrFormat("ch%i_%s", chapter, scene.c_str());
    PaneObject* pane = panels->AddPanel(main.c_str(), this);
    if (!pane) LogPrintf("panel not found:%s", main.c_str());
    // Opening a panel may end this level (its panel closed at once).
    if (!self.IsValid()) return;
    if (!pane) {
        // Nothing would own the scene: it goes, and the player goes back.
        manager->ReleaseLevelWithoutPanel(this);
        return;
    }
    mainPane_ = pane;
    // A close-up lies in its frame over the scene that opened it and has no
    // "Main_" panel: asking for one would only report it missing.
    if (!manager->IsEnteringCloseup()) {
        const std::string second = StrFormat("Main_ch%i_%s", chapter, scene.c_str());
        mainPanel_ = panels->AddPanel(second.c_str(), nullptr);
    }
    SetHudPanel(panels->FindPanel("Inventory"));

    std::vector<TransformNode*> targets;
    const std::vector<PanelControl*> controls =
        pane ? pane->FindChildren<PanelControl>("*", true) : std::vector<PanelControl*>();
    std::vector<ref<PanelControl>> live(controls.begin(), controls.end());
    for (ref<PanelControl>& entry : live) {
        PanelControl* node = entry.Get();
        if (!node) continue;
        const char* name = node->GetName();
        if (Contains(name, "label_")) {
            labels_.emplace_back(node);
            if (SpriteText* text = node->GetTextSprite()) text->SetAlign(3);
            node->SetSort(100, true, false);
            node->SetVisible(false);
            if (PaneObject* hud = GetHudPanel()) node->SetParent(hud, false);
        } else if (Contains(name, "zone_")) {
            zones_.emplace_back(node);
            node->SetColor(0x00FFFFFFu, 3);
            node->SetShowChilds(true);
        } else if (Contains(name, "item_")) {
            items_.emplace_back(node);
            const int32_t v = GetSceneFlag(name);
            node->SetValue(v < 0 ? 1 : v);
            node->SetVisible(v <= 1);
            if (v <= 1) HighlightObject(node, false, false, false);
        } else if (Contains(name, "Shape_")) {
            RegisterShape(node);
        } else if (Contains(name, "bg_") || Contains(name, "shadow_")) {
            // Layers and shadows stay as the panel made them.
        } else if (Contains(name, "_Parts")) {
            parts_.emplace_back(node);
            RegisterParts(node, 0);
        } else if (!dynamic_cast<PanelControl*>(node->GetParent())) {
            objects_.emplace_back(node);
            const int32_t v = GetSceneFlag(name);
            node->SetValue(v);
            if (v >= 0) {
                node->SetVisible(v != 0);
                SetShadowsVisible(node, false);
                if (v > 10) {
                    node->SetValue(v - 10);
                    targets.push_back(node);
                } else if (v > 0) {
                    AddListObject(node);
                }
            }
        }
    }
    for (TransformNode* node : targets) AddShapeTarget(node);

    // Each way's sign shows while its zone does, from now on.
    waySigns_.clear();
    for (const ref<TransformNode>& entry : zones_) {
        TransformNode* zone = entry.Get();
        if (!zone || std::strncmp(zone->GetName(), "zone_", 5) != 0) continue;
        // A way's sign, or the picture of its own another zone may have.
        PanelControl* sign = nullptr;
        for (const char* kind : {"bg_way_", "bg_sign_"}) {
            const std::string signName = std::string(kind) + (zone->GetName() + 5);
            if (!sign) sign = pane->FindChild<PanelControl>(signName.c_str());
        }
        if (!sign) continue;
        waySigns_.push_back({ref<TransformNode>(zone), ref<TransformNode>(sign)});
        if (sign->IsOwnVisible() != zone->IsOwnVisible()) sign->SetVisible(zone->IsOwnVisible());
    }
    if (!waySigns_.empty() && !visibilityConnection_.IsLinked())
        visibilityConnection_.Connect(GetSignal(SIGNAL_NODE_VISIBILITY), &qhAdventure::OnNodeVisibility, this);

    ClearHover();
    manager->SetCursor(0);
    Gfx::Instance()->ShowCursor();
}

void qhAdventure::OnPaneDestroy() {
    SelectSceneFlags(GetSceneName().c_str(), GetChapter());
    SetSceneFlag("$m_stage", stage_);
    // Counted before the states are stored: only a running search keeps its count.
    SetSceneFlag("$m_found", IsSearching() ? foundBefore_ + FoundThisVisit() : 0);
    if (listObjects_.empty() && !entries_.empty()) ResetList();
    // A found object stays found, also while it was on its way to its label.
    for (const ListEntry& entry : entries_) {
        for (const ref<TransformNode>& object : entry.objects)
            if (TransformNode* node = object.Get()) SetSceneFlag(node->GetName(), std::max(node->GetValue(), 0));
    }
    for (ref<TransformNode>& item : items_)
        if (TransformNode* node = item.Get()) SetSceneFlag(node->GetName(), node->GetValue());
    // Silhouette objects still to find are stored above 10 (Enter tells them so).
    for (ShapeRecord* shape : activeShapes_) {
        if (TransformNode* node = shape->object.Get()) {
            const int32_t s = node->GetValue();
            SetSceneFlag(node->GetName(), s < 1 ? s : s + 10);
        }
    }
    if (SoundManager::Exists()) {
        for (const LoopSound& loop : loopSounds_) SoundManager::Instance()->Stop(loop.handle);
    }
    if (Gfx::Exists()) {
        if (TransformNode* cursor = Gfx::Instance()->GetCursorNode()) {
            if (TransformNode* dark = cursor->GetChild<TransformNode>("Black_Screen")) dark->Release();
        }
    }
    StopTutorials();
    Manager()->SetCursor(0);
}

// ---- the frame ----

bool qhAdventure::Update(float dt) {
    if (!qhLevel::Update(dt)) return false;
    if (GetGlobalPauseCount() < 0) SetGlobalPause(true);
    releasedThisFrame_ = false;
    Mouse* mouse = Mouse::Instance();
    const bool pressed = mouse->IsButtonPressed(0);
    const math::vector2 at = mouse->GetPosition();
    ref<qhLevel> self(this);

    StepAmbientSounds(dt);

    if (mouse->IsClicked(0) && qhApplication::Instance()->IsCheatActive("VELTZ")) {
        if (IsSearching()) {
            for (ref<TransformNode>& object : listObjects_) {
                if (TransformNode* node = object.Get(); node && node->GetValue() == 1) {
                    FindObject(node, false, true);
                    break;
                }
            }
            if (!self.IsValid()) return true;
            for (ShapeRecord* shape : activeShapes_) {
                if (TransformNode* node = shape->object.Get(); node && node->GetValue() == 1) {
                    FindObject(node, true, true);
                    break;
                }
            }
        }
        return true;
    }

    if (IsInputLocked()) return true;
    if (wrongClicks_ > 0.0f) wrongClicks_ -= dt * 0.3f;

    // A modal panel open over the scene (the diary, a note) takes the
    // pointer, closing or not: no press or hover reaches the scene beneath
    // it until the panel is gone.
    if (UnderModalPanel()) {
        // The panel is answered with the pointer.
        if (GetHeldItem()) ReleaseHeldItem(true);
        if (hoverActive_) {
            ClearHover();
            Manager()->SetCursor(0);
        }
        PutOutLitZone(nullptr);
        return true;
    }

    // Presses on the HUD never reach the scene.
    TransformNode* hud = IsSearching() ? static_cast<TransformNode*>(searchBackground_.Get())
                                       : static_cast<TransformNode*>(gameplayBackground_.Get());
    if (Hits(hud, at)) {
        if (pressed && GetHeldItem()) ReleaseHeldItem(true);
        if (hoverActive_) {
            ClearHover();
            Manager()->SetCursor(0);
        }
        PutOutLitZone(nullptr);
        return true;
    }

    if (pressed) {
        if (!GetHeldItem()) {
            if (listSearchOn_) {
                for (ref<TransformNode>& object : listObjects_) {
                    TransformNode* node = object.Get();
                    if (node && node->GetValue() == 1 && Hits(node, at) && FindObject(node, false, true)) return true;
                }
            }
            if (shapeSearchOn_) {
                for (ShapeRecord* shape : activeShapes_) {
                    TransformNode* node = shape->object.Get();
                    if (node && node->GetValue() == 1 && node->IsVisible(false) && Hits(node, at) &&
                        FindObject(node, true, true))
                        return true;
                }
            }
            for (ref<TransformNode>& item : items_) {
                TransformNode* node = item.Get();
                if (node && node->GetValue() > 0 && node->IsVisible(false) && Hits(node, at) && PickUpItem(node))
                    return true;
            }
            for (ref<TransformNode>& part : parts_) {
                TransformNode* node = part.Get();
                if (node && node->GetValue() > 0 && Hits(node, at) && TakeInHand(node, false)) return true;
            }
        }
        // By index, through weak entries: a zone's script may release nodes
        // or end the scene. The held item is read again before each zone, as
        // a zone may use it up and still answer false.
        TransformNode* heldBefore = GetHeldItem();
        const std::string textBefore = GetShownText();
        const SceneLook before = LookAt(*this);
        bool shownHit = false;  // a zone the player sees was under the press
        std::string line;       // the first such zone's own line, if the data has one
        for (size_t i = 0; i < zones_.size(); ++i) {
            TransformNode* zone = zones_[i].Get();
            if (!zone || !Hits(zone, at)) continue;
            const bool shown = zone->IsVisible(false);
            if (OnZoneClick(zone, GetHeldItem())) {
                // A zone its scene took and did nothing with answers all the
                // same: a shown one with its own line or the game's, a hidden
                // one as the picture a player sees where it lies (none: the
                // backdrop, silent).
                if (self.IsValid() && LookAt(*this) == before) {
                    if (shown) AnswerPress(true, ZoneLine(zones_[i].Get()));
                    else if (TransformNode* picture = PictureAt(at)) AnswerPress(true, ZoneLine(picture));
                }
                return true;
            }
            if (!self.IsValid()) return true;
            // A zone the click hid, or released, did something.
            zone = zones_[i].Get();
            if (!shown || !zone || !zone->IsVisible(false)) continue;
            shownHit = true;
            if (line.empty()) line = ZoneLine(zone);
        }
        // A zone may act and still answer false: it used the held item up,
        // said a line of its own or locked the input for what it plays.
        const bool acted = GetHeldItem() != heldBefore || IsTextAnimating() || GetShownText() != textBefore ||
                           IsInputLocked();
        // A picture the player sees answers as a zone does; the backdrop,
        // the scene itself, stays silent.
        if (!shownHit && !acted) {
            if (TransformNode* picture = PictureAt(at)) {
                shownHit = true;
                line = ZoneLine(picture);
            }
        }
        AnswerPress(shownHit && !acted, line);
        if (IsSearching()) PlaySoundEffect("ho_wrong", -1.0f);
        wrongClicks_ += 1.0f;
        if (IsSearching()) CheckWrongClicks();
        return true;
    }

    // Hover.
    bool hoveredNow = false;
    TransformNode* held = GetHeldItem();
    if (Hits(GetBackNode(), at)) {
        hoveredNow = true;
        if (hoverActive_) OnZoneHover(hovered_.Get(), held, false);
    } else if (!held) {
        for (ref<TransformNode>& item : items_) {
            TransformNode* node = item.Get();
            if (!node || node->GetValue() <= 0 || !node->IsVisible(false) || !Hits(node, at)) continue;
            hoveredNow = true;
            if (!hovered_.Is(node)) {
                ClearHover();  // a zone hovered until now goes out
                Manager()->SetCursor(3);
                hoverActive_ = true;
                hovered_ = node;
            }
            break;
        }
    }
    for (size_t i = 0; !hoveredNow && i < zones_.size(); ++i) {
        TransformNode* zone = zones_[i].Get();
        if (zone && zone->IsVisible(false) && Hits(zone, at)) hoveredNow = OnZoneHover(zone, held, true);
        if (!self.IsValid()) return true;
    }
    if (!hoveredNow && hoverActive_) OnZoneHover(hovered_.Get(), held, false);
    PutOutLitZone(hoverActive_ ? hovered_.Get() : nullptr);
    return true;
}

// ---- the level's other operations ----

bool qhAdventure::TakeItem(TransformNode* item) { return TakeInHand(item, false); }

void qhAdventure::OnDialogEnd() {
    qhLevel::OnDialogEnd();
    ShowHighlights(true);
}

void qhAdventure::OnResume() {
    PanelManager* panels = PanelManager::Instance();
    SetHudPanel(panels->FindPanel(IsSearching() ? "Gameplay" : "Inventory"));
    SelectSceneFlags(GetSceneName().c_str(), GetChapter());
    ApplyDifficulty();
    ClearHover();
    Manager()->SetCursor(0);
    Gfx::Instance()->ShowCursor();
    wrongClicks_ = 0.0f;
}

void qhAdventure::OnInputBlocked(bool started) {
    if (started || returnScene_.empty()) return;
    const std::string scene = returnScene_;
    returnScene_.clear();
    Manager()->StartAdventure(scene, GetChapter(), true);
}

void qhAdventure::ApplyDifficulty() {
    if (Manager()->GetDifficulty() == 2) {
        for (size_t i = 0; i < highlights_.size(); ++i) HideHighlight(highlights_[i].get());
    }
    ShowHighlights(true);
}

void qhAdventure::SetHudPanel(PaneObject* panel) {
    qhLevel::SetHudPanel(panel);
    gameplayBackground_ = panel ? panel->FindChild<PanelControl>("gameplay_bgr") : nullptr;
    searchBackground_ = panel ? panel->FindChild<PanelControl>("HO_bgr") : nullptr;
}

// ---- hotspots ----

bool qhAdventure::PickUpItem(TransformNode* item) {
    item->SetVisible(false);
    item->SetValue(2);
    const char* name = item->GetName();
    const char* underscore = std::strchr(name, '_');
    const std::string itemName = underscore ? std::string(underscore + 1) : std::string(name);
    qhInventory::Instance()->AddFlyFrom(itemName, item->GetWorldPosition(), 2.5f);
    RemoveHighlight(item, false);
    PlaySoundEffect("finditem", -1.0f);
    return true;
}

bool qhAdventure::IsCoveredByPanel() const {
    const PaneObject* panel = coverPanel_.Get();
    return panel && !panel->IsClosing();
}

bool qhAdventure::TakeInHand(TransformNode* node, bool animate) {
    if (held_.IsValid() || releasedThisFrame_ || !node || IsInputLocked() || IsCoveredByPanel()) return false;
    TransformNode* pointer = Gfx::Instance()->GetCursorNode();
    if (!pointer) {
        LogPrintf("node not found:%s", "cursor");
        return false;
    }
    LockInputFor(0.1f);
    homePosition_ = node->GetPosition();
    node->SetParent(pointer, true);
    if (auto* model = dynamic_cast<Model*>(node)) model->OffsetSort(15000, true);
    held_ = node;
    const math::vector2 tip = node->GetPositions().GetPoint("Cursor");
    const math::vector2 place(-tip.x, -tip.y);
    if (animate) node->MoveAtSpeed(place, 400.0f);
    else node->SetPosition(place);
    Gfx::Instance()->HideCursor();
    return true;
}

bool qhAdventure::ReleaseHeldItem(bool putBack) {
    TransformNode* node = held_.Get();
    if (!node) return false;
    held_.Reset();
    PaneObject* pane = GetMainPane();
    auto* item = dynamic_cast<qhItem*>(node);
    if (putBack) {
        if (auto* model = dynamic_cast<Model*>(node)) model->OffsetSort(-15000, true);
        if (item) {
            qhInventory::Instance()->ReturnToSlot(item);
        } else if (pane) {
            node->SetParent(pane, true);
            node->MoveAtSpeed(homePosition_, node->ClampMoveSpeed(homePosition_, 500.0f, 0.01f, 0.3f));
        } else {
            node->Release();
        }
    } else {
        node->SetVisible(false);
        if (item) qhInventory::Instance()->UseItem(item);
        else if (pane) node->SetParent(pane, true);
        else node->Release();
    }
    Gfx::Instance()->ShowCursor();
    ClearHover();
    Manager()->SetCursor(0);
    releasedThisFrame_ = true;
    return true;
}

bool qhAdventure::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!zone || !zone->IsVisible(false)) return false;
    const char* name = zone->GetName();
    qhGameManager* manager = Manager();
    if (Contains(name, "_goto_")) {
        ResetHover();
        CloseTutorialText();
        manager->StartAdventure(After(name, "_goto_"), GetChapter(), true);
        return true;
    }
    if (Contains(name, "_gomini_")) {
        CoverScene();
        CloseTutorialText();
        manager->StartMiniAdventure(After(name, "_gomini_"), GetChapter());
        return true;
    }
    if (Contains(name, "_gomg_") && !held) {
        ResetHover();
        CloseTutorialText();
        manager->StartMinigame(After(name, "_gomg_"), GetChapter(), true);
        return true;
    }
    return false;
}

void qhAdventure::AnswerPress(bool say, std::string line) {
    if (say && line.empty()) line = GetHeldItem() ? "$ID_ZONE_NO_USE" : "$ID_ZONE_NOTHING";
    if (GetHeldItem()) ReleaseHeldItem(true);
    // Everything the player sees answers a click: a line of its own, or
    // the game's refusal of the held item, or that nothing is to be done.
    if (say && !IsTextAnimating()) ShowTutorialText(line);
    else if (!IsTextAnimating()) CloseTutorialText();
}

TransformNode* qhAdventure::PictureAt(const math::vector2& at) const {
    // The backdrop's place: a picture that covers it all is the scene too
    // (a room's walls, a dark overlay), not a thing in it.
    auto* back = GetMainPane() ? GetMainPane()->FindChild<Model>("bg_back") : nullptr;
    const math::rect scene = back ? back->GetWorldBounds() : math::rect();
    auto coversScene = [&](Model* node) {
        if (!back) return false;
        const math::rect& bounds = node->GetWorldBounds();
        return bounds.min.x <= scene.min.x + 1.0f && bounds.min.y <= scene.min.y + 1.0f &&
               bounds.max.x >= scene.max.x - 1.0f && bounds.max.y >= scene.max.y - 1.0f;
    };
    // The "Main_" panel lies over the scene's.
    for (PaneObject* pane : {GetMainPanel(), GetMainPane()}) {
        if (!pane || !pane->IsVisible(false)) continue;
        for (Model* node : pane->FindChildren<Model>("*", true)) {
            const char* name = node->GetName();
            if (!name || node == back || Contains(name, "zone_")) continue;
            if (node->GetSpriteCount() == 0 || !node->IsVisible(true) || !node->HitTest(at) || coversScene(node))
                continue;
            return node;
        }
    }
    return nullptr;
}

std::string qhAdventure::ZoneLine(TransformNode* zone) const {
    PaneObject* pane = mainPane_.Get();
    if (!zone || !pane) return std::string();
    const std::string key = StrFormat("ID_%s_%s", pane->GetName(), zone->GetName());
    if (!PanelManager::Instance()->HasLocalisation(key.c_str())) return std::string();
    return "$" + key;
}

bool qhAdventure::OnZoneHover(TransformNode* node, TransformNode* held, bool entering) {
    qhGameManager* manager = Manager();
    if (held) {
        if (entering) {
            if (hovered_.Is(node)) return true;
            if (node) node->PlayAnimation("fadein", 0.2f);
            if (TransformNode* previous = hovered_.Get()) OnZoneHover(previous, held, false);
            hovered_ = node;
            hoverActive_ = true;
        } else {
            if (node) node->PlayAnimation("fadeout", 0.2f);
            ClearHover();
            lit_.Reset();
        }
        return true;
    }
    if (entering) {
        if (hoverActive_ && hovered_.Is(node)) return true;
        if (hoverActive_) OnZoneHover(hovered_.Get(), nullptr, false);
        if (!node) return true;
        const char* name = node->GetName();
        const bool navigation = Contains(name, "_goto_") || Contains(name, "_gomini_") || Contains(name, "_gomg_");
        manager->SetCursor(navigation && node->GetValue() == 0 ? 10 : node->GetValue());
        node->PlayAnimation("fadein", 0.2f);
        hovered_ = node;
        hoverActive_ = true;
        return true;
    }
    if (hoverActive_) {
        if (node && Contains(node->GetName(), "zone_")) node->PlayAnimation("fadeout", 0.2f);
        manager->SetCursor(0);
        ClearHover();
        if (lit_.Is(node)) lit_.Reset();
    }
    return true;
}

void qhAdventure::OnInventoryPanelCreated(PaneObject*) {}

void qhAdventure::OnEntryObjectActivated(TransformNode*) {}

TransformNode* qhAdventure::GetHeldItem() const { return held_.Get(); }

void qhAdventure::ClearHover() {
    // The outline stays lit for now: the pointer may still rest on the zone
    // (a click that opened nothing), and its hover then comes back without a
    // flicker. Once the hover is elsewhere, PutOutLitZone puts it out.
    if (hoverActive_ && hovered_.Get() && Contains(hovered_->GetName(), "zone_")) lit_ = hovered_;
    hoverActive_ = false;
    hovered_.Reset();
}

void qhAdventure::PutOutLitZone(TransformNode* hovered) {
    // Whatever ended the hover (a dialog, the pause, the HUD, an item taking
    // the pointer), a zone left lit would stay so until the pointer passed
    // over it again.
    TransformNode* lit = lit_.Get();
    if (!lit || lit == hovered) {
        if (lit) lit_.Reset();
        return;
    }
    lit_.Reset();
    lit->PlayAnimation("fadeout", 0.2f);
}

bool qhAdventure::UnderModalPanel() const {
    for (PaneObject* pane : {GetMainPane(), GetMainPanel()})
        if (pane && pane->GetModalPaneCount() > 0) return true;
    return false;
}

void qhAdventure::ResetHover() {
    ClearHover();
    Manager()->SetCursor(0);
    Gfx::Instance()->ShowCursor();
}

void qhAdventure::CoverScene() {
    ResetHover();
    PutOutLitZone(nullptr);
}

// ---- finding nodes ----

PanelControl* qhAdventure::FindNode(const char* pattern, TransformNode* root) {
    if (!root) root = GetMainPane();
    PanelControl* found = root ? root->FindChild<PanelControl>(pattern) : nullptr;
    if (!found) misses::Note("node", pattern ? pattern : "");
    return found;
}

void qhAdventure::SetShadowsVisible(TransformNode* node, bool visible) {
    PaneObject* pane = GetMainPane();
    if (!pane || !node) return;
    const std::string pattern = StrFormat("shadow_%s", node->GetName());
    for (PanelControl* shadow : pane->FindChildren<PanelControl>(pattern.c_str(), true)) shadow->SetVisible(visible);
}
