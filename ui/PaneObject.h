// The root node of an open panel. The pane decides whether its controls get
// the mouse (enabled, not closing, not blocked by a modal panel, not inside
// the input lock that follows an open transition), lets the player drag a
// moveable panel, clicks its "exposure" button when the exposure time runs
// out, plays its open and close transitions, hands layer and colour to its
// controls, and carries the object that owns the panel (CustomData), whose
// life it ends. The panel manager (ui/PanelManager.h) builds and lists panes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "scene/TransformNode.h"

class CustomData;
class TutorialCD;
struct PANEL_DESCRIPTOR;
struct PANELANIM_DESCRIPTOR;

class PaneObject : public TransformNode {
public:
    // The operation run when a transition ends.
    using EndOperation = void (PaneObject::*)(TransformNode*);

    PaneObject() = default;
    // Raises signal 1, removes the Animator, leaves the manager's closing
    // list and ends the owner object (see CustomData).
    ~PaneObject() override;

    // A new pane attached under parent (null: the scene root).
    static PaneObject* Create(TransformNode* parent);

    // ---- node operations ----
    // The pane keeps no colour: the call goes to every direct child with
    // colour inheritance.
    void SetColor(uint32_t argb, int32_t mode) override;
    // The descriptor's point set (empty without descriptor).
    PositionTable GetPositions() const override;
    // A pane's sort is its layer.
    void SetSort(int32_t sort, bool byLowest, bool recursive) override;
    int32_t GetSort(bool lowest, bool recursive) const override;
    // Stores the layer and hands it to every direct child, even when not recursive.
    void SetLayer(int32_t layer, bool recursive) override;
    int32_t GetLayer() const override { return layer_; }

    // The per-frame step: timers, modal blockers, dragging, the controls' mouse steps.
    virtual void Update();

    // ---- state ----
    // Enabled, not closing and not blocked; withLock also needs the input lock run out.
    bool IsInteractive(bool withLock) const;
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }
    // Not closing.
    bool IsAlive() const { return !closing_; }
    bool IsClosing() const { return closing_; }
    // ResetState of every direct child control.
    void ResetControls();
    // A null pane is the anonymous blocker (the game's fades and HUD swaps
    // block panels with it): it blocks until it is removed.
    void AddModalBlocker(PaneObject* pane);
    void RemoveModalBlocker(PaneObject* pane);
    // Live blockers and dead references alike (dead ones go in the next
    // update), and the anonymous one.
    size_t GetModalBlockerCount() const { return blockers_.size() + (anonymousBlocker_ ? 1 : 0); }
    // The live modal panes over this one (not the anonymous blocker).
    size_t GetModalPaneCount() const;
    void StopExposure() { exposure_ = -1.0f; }
    void SetExposure(float seconds) { exposure_ = seconds; }
    float GetExposure() const { return exposure_; }
    float GetInputLock() const { return inputLock_; }
    void SetInputLock(float seconds) { inputLock_ = seconds; }
    // Stores the owner object and, when it is not null, tells it its pane.
    void SetCustomData(CustomData* data);
    CustomData* GetCustomData() const { return customData_; }
    // The owner object when it is a tutorial, else null.
    TutorialCD* GetTutorial() const;
    PANEL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }
    void SetDescriptor(PANEL_DESCRIPTOR* descriptor) { descriptor_ = descriptor; }
    bool IsDragging() const { return dragging_; }
    const math::rect& GetDragArea() const { return dragArea_; }
    void SetDragArea(const math::rect& area) { dragArea_ = area; }

    // ---- transitions ----
    // The first FadeIn record whose pattern matches name (index written), or null.
    const PANELANIM_DESCRIPTOR* FindFadeIn(const char* name, int32_t* index) const;
    // The first FadeOut record whose pattern matches name (index written);
    // else the last record without a pattern (index not written); else null.
    const PANELANIM_DESCRIPTOR* FindFadeOut(const char* name, int32_t* index) const;
    // Plays the record's animation on the pane with end as completion; without
    // a record or a positive duration, end runs at once.
    void PlayTransition(const PANELANIM_DESCRIPTOR* record, EndOperation end);
    void PlayTransitionNoEnd(const PANELANIM_DESCRIPTOR* record) { PlayTransition(record, nullptr); }
    void PlayFadeIn(int32_t index);
    void PlayFadeOut(int32_t index);
    // End operations: colour inheritance on for the whole subtree / the pane released.
    void OpenEnd(TransformNode* node);
    void CloseEnd(TransformNode* node);
    // The open panels with a FadeIn (FadeOut) record whose pattern matches the
    // pane's name, one entry per matching record.
    static std::vector<PaneObject*> FindPanelsWithFadeIn(PaneObject* pane);
    static std::vector<PaneObject*> FindPanelsWithFadeOut(PaneObject* pane);

    // Makes the pane closing for good: resets controls (of every open panel
    // when allPanes), runs the manager's closing hooks and, withTransition,
    // starts the close transition; otherwise the pane's Animator goes and the
    // pane stays, closing, for the manager to dispose of.
    void Close(bool allPanes, bool withTransition);

private:
    float exposure_ = -1.0f;
    float inputLock_ = 0.0f;
    PANEL_DESCRIPTOR* descriptor_ = nullptr;
    bool enabled_ = true;
    bool closing_ = false;
    CustomData* customData_ = nullptr;
    bool dragging_ = false;
    math::vector2 dragOffset_;
    math::rect dragArea_;
    math::vector2 dragStart_;
    int32_t layer_ = 0;
    std::vector<ref<PaneObject>> blockers_;
    bool anonymousBlocker_ = false;
};
