// One slide of the walkthrough book on screen: its step texts, the panel the
// steps act on (the slide, or a panel a step put in place of its picture),
// the panels shown on top, and the slide's hidden-object list with the
// sparkles of the last pick. Everything is rebuilt from the slide's node
// names on every step change; nothing is saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "ui/CustomData.h"

class Model;
class PaneObject;
class PanelControl;
class ParticleEmitter;
class TransformNode;

// The base of the book's per-slide objects: custom data holding the node the
// slide hangs from.
class qhwLevel : public CustomData {
public:
    // The book's manager owns its location; no pane deletes it.
    bool IsOwnedByPane() override { return false; }

    virtual void Attach(PaneObject* panel, Model* holder) = 0;
    virtual void Update(float dt) { (void)dt; }

    Model* GetHolder() const { return holder_.Get(); }

protected:
    ref<Model> holder_;
};

class WalktroughLocation : public qhwLevel {
public:
    // The slide's positions and looks, as the book's pages are laid out.
    static constexpr float kStepsLeft = 936.0f;
    static constexpr float kStepsTop = 244.0f;
    static constexpr float kStepGap = 10.0f;
    static constexpr int32_t kStepSort = 11000;
    static constexpr uint32_t kSelectedColour = 0xFFE7FF00u;
    static constexpr uint32_t kStepColour = 0xFFFFFFFFu;
    static constexpr float kFadeTime = 0.3f;
    static constexpr float kSparkleTime = 2.0f;

    // One group of the hidden-object list: the slide's objects sharing a key.
    struct ObjectGroup {
        std::vector<ref<TransformNode>> nodes;
        std::string key;
        std::u16string caption;
    };

    // Takes the slide's panel and the node it hangs from, finds the step
    // texts, adds the slide's extra panels and lays the steps out.
    void Attach(PaneObject* panel, Model* holder) override;
    // Counts the sparkles' time down; when it runs out they stop emitting.
    void Update(float dt) override;

    // The next / previous step with animation; false at the end / start.
    virtual bool NextStep();
    virtual bool PrevStep();
    // Selects the step: its colour, the panel it shows, its list page and the
    // visibility of the parts of the shown panel and of the slide. Step 0 is
    // always there (a slide without step texts runs its first selection too);
    // a later step outside the steps is ignored.
    virtual void SelectStep(int32_t step, bool animate);
    // Sparkles over the objects of the picked row of the page shown (ignored
    // unless a list page is the selected step, or outside the page's rows).
    virtual void SelectObjectRow(int32_t row);

    // Shows the panel in place of the slide's picture (mini: inside a
    // "wMinigame" frame); false when it is shown already or does not exist.
    bool SetPanel(const std::string& name, bool mini);
    // The panels the node's "_addpanel_" controls name, and its hidden-object list.
    void AddPanels(TransformNode* node);
    // The panels alone.
    void AddNamedPanels(TransformNode* node);
    // Back at a step before any step that names a panel: the slide's own
    // picture (and the panels it adds) in place of the panel shown; false
    // when it shows already.
    bool ShowSlidePicture();
    // Groups the shown panel's objects for the scene, finds the rows and adds
    // one page caption per page to the steps.
    void BuildObjectList(const std::string& scene);
    // The page's captions in the rows; a negative page hides every row.
    void ShowObjectPage(int32_t page);

    // ---- state (tests) ----
    int32_t GetStep() const { return step_; }
    int32_t GetStepCount() const { return static_cast<int32_t>(steps_.size()); }
    PanelControl* GetStepControl(int32_t i) const;
    PaneObject* GetSlidePanel() const { return slidePanel_.Get(); }
    PaneObject* GetShownPanel() const { return shownPanel_.Get(); }
    const std::string& GetShownPanelName() const { return shownName_; }
    const std::vector<ObjectGroup>& GetGroups() const { return groups_; }
    int32_t GetRowCount() const { return static_cast<int32_t>(rows_.size()); }
    PanelControl* GetRow(int32_t i) const;
    int32_t GetPageCount() const;
    size_t GetAddedCount() const { return added_.size(); }
    std::vector<ParticleEmitter*> GetSparkles() const;
    float GetTimer() const { return timer_; }

private:
    // The list page the selected step shows, -1 when it shows none.
    int32_t SelectedPage() const;
    // Moves the panel under the holder and records it as added.
    void Adopt(PaneObject* panel);
    void ReleaseAddedPanels();
    // The child names' rules on the panel's parts at the step.
    void ApplyVisibility(PaneObject* panel, int32_t step, bool animate);

    std::vector<ref<PanelControl>> steps_;
    int32_t step_ = 0;
    ref<PaneObject> slidePanel_;
    ref<PaneObject> shownPanel_;
    std::string shownName_;
    std::vector<ref<PaneObject>> added_;
    std::vector<ObjectGroup> groups_;
    std::vector<ref<PanelControl>> rows_;
    std::vector<ref<ParticleEmitter>> sparkles_;
    float timer_ = 0.0f;
};

namespace walkthrough {
// Whether the node is on a panel that is not closing (closed panels stay in
// the scene until the panel manager disposes of them).
bool OnOpenPanel(TransformNode* node);
// The first control of that name (a pattern) below the scene root on an open panel.
PanelControl* FindOpenControl(const char* name);
}  // namespace walkthrough
