// The object that owns a panel: the game's levels, and tutorials. A pane
// carries at most one; when the pane dies it tells its owner object first and
// then deletes it, unless the object says it is not owned by the pane.
#pragma once

class PaneObject;

class CustomData {
public:
    CustomData() = default;
    CustomData(const CustomData&) = delete;
    CustomData& operator=(const CustomData&) = delete;
    virtual ~CustomData() = default;

    // Called by the owning pane's destructor before the ownership question.
    virtual void OnPaneDestroy() {}
    // True: the pane deletes the object right after OnPaneDestroy.
    virtual bool IsOwnedByPane() { return true; }

    // The pane that carries the object (null until a pane takes it).
    PaneObject* GetOwnerPane() const { return ownerPane_; }
    void SetOwnerPane(PaneObject* pane) { ownerPane_ = pane; }

private:
    PaneObject* ownerPane_ = nullptr;
};
