// The bar the renderer's loading step moves (Gfx::SetLoadingBar): the loading
// panel's progress control implements it (ui/PanelControlProgress.h). The
// renderer holds a bar weakly, through the object whose death ends it.
#pragma once

class ref_object;

class ILoadingBar {
public:
    // Shows a value from 0 to 1.
    virtual void SetProgress(float value) = 0;
    // The object that carries the bar: when it dies the renderer forgets the bar.
    virtual ref_object* GetBarObject() = 0;

protected:
    ~ILoadingBar() = default;
};
