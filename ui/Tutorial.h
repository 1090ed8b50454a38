// Tutorials and scripted dialogs: data-driven state machines. A Tutorial holds
// numbered states (a text in a panel, models that come and go with their own
// animations, the rectangles where the pointer stays usable, and which of the
// panel's click, OK and skip controls show) and a transition table indexed
// by the current row and an event (the columns: "BEGIN", "CLICK", "ANIM" and
// any event name registered later). Events arrive as signal 13 with the
// event's index; every transition that shows a state raises signal 14 with
// its flag (the state's pause flag). The panel side is left to subclasses
// (TutorialCD, ui/TutorialCD.h); TutorialManager (ui/TutorialManager.h) keeps
// them by name.
//
// Models a state puts into the panel, and the text control's copy of the
// state's text, are "transient": named "__delme_...", they carry their exit
// animation and its delay packed into their animatable value, and when the
// next state is shown (or the tutorial ends) they move to the scene root,
// play that animation after the delay and release themselves.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/Math.h"

class PaneObject;
class PanelControl;
class SpriteText;
class TransformNode;

struct TutorialObject {
    std::string modelName;
    math::vector2 position;  // world
    float rotation = 0.0f;   // radians
    std::string fadeIn;
    std::string fadeOut;
    float delayIn = 0.0f;   // seconds
    float delayOut = 0.0f;  // seconds
};

struct TutorialState {
    std::string textId;  // empty: no text
    math::vector2 position;
    std::vector<TutorialObject> objects;
    std::vector<math::rect> mouseRects;
    bool click = false;
    bool ok = false;
    bool skip = false;
    math::vector2 textOffset;
    std::string textFadeIn;
    std::string textFadeOut;
    std::string modelName;
};

struct TutorialTransition {
    enum : int32_t { NONE = -1, END = -2 };
    int32_t nextRow = NONE;  // END: the tutorial ends after this step
    int32_t state = NONE;    // the state to show
    bool flag = false;       // raised with signal 14
};

class Tutorial : public IFileMapperObject {
public:
    enum Event : int32_t { EVENT_BEGIN = 0, EVENT_CLICK = 1, EVENT_ANIM = 2 };

    Tutorial() = default;
    ~Tutorial() override = default;
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    // ---- the 'TUTL' record ----
    // The columns written are the manager's event count at writing time
    // (cells the table lacks are written empty).
    void Save(IFileMapperSaver* saver) override;
    // Every count is checked against the bytes left before anything is
    // allocated; false (nothing changed) for a record that does not read back.
    bool Load(IFileMapperLoader* loader) override;

    // ---- what a concrete tutorial supplies ----
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual bool IsActive() const { return false; }
    virtual void HidePanel() {}
    // The position of the name in the manager's event list (null counts as
    // empty); an unknown name logs "Event not found:%s" and gives 0.
    virtual int32_t EventIndex(const char* name);
    virtual int32_t EventCount();
    // Opens the panel when it is not open; the panel's text control or null.
    virtual PanelControl* OpenPanel(int32_t fadeInIndex) = 0;
    virtual void OnTextShown(SpriteText* text) { (void)text; }
    virtual void EnableClick(int32_t event) = 0;
    virtual void DisableClick() = 0;
    virtual void ShowOk(bool on) = 0;
    virtual void ShowSkip(bool on) = 0;
    // ShowOk (true).
    virtual void OnFinished();
    // The event name at that index, or null outside the list.
    virtual const char* EventName(int32_t index);
    // The tutorial's panel while it is alive, else null.
    virtual PaneObject* GetPanel() const { return nullptr; }

    // ---- running ----
    // One event (signal 13). Ignored unless the event is a column, the
    // current row a row, the cell's state in the state list and its next row
    // a row or END; then: the next row, signal 14 with the cell's flag, the
    // state shown, the click control and the pointer, OK and skip, and at END
    // the current row -1 and OnFinished.
    void Step(int32_t event);
    // Shows state s in the panel (nothing for a state outside the list).
    void ShowState(int32_t s);
    // Every transient model below the panel of `from` (from itself when it
    // is not a control in a panel) leaves: released at once without an exit
    // animation, else moved to the scene root to play it after its delay.
    static void FadeOutTransients(TransformNode* from);
    // The pointer pinned: it reads as the origin everywhere.
    static void DisableMouse();
    // No restriction.
    static void EnableMouse();
    // (trunc(delay x 1000) << 12) | (animation id & 0xFFF), in 32 bits.
    static uint32_t PackTransient(float delaySeconds, int32_t animationId);

    // ---- contents ----
    std::vector<TutorialState>& GetStates() { return states_; }
    const std::vector<TutorialState>& GetStates() const { return states_; }
    // A table of rows x columns empty cells.
    void ResetTable(int32_t rows, uint32_t columns);
    int32_t GetRowCount() const { return rows_; }
    uint32_t GetColumnCount() const { return columns_; }
    // Null outside the table.
    TutorialTransition* GetCell(int32_t row, int32_t column);
    const TutorialTransition* GetCell(int32_t row, int32_t column) const;
    int32_t GetCurrentRow() const { return currentRow_; }
    void SetCurrentRow(int32_t row) { currentRow_ = row; }
    // Null when none.
    const char* GetPanelName() const { return panelName_; }
    // Keeps a copy (null: none).
    void SetPanelName(const char* name);
    int32_t GetFadeInIndex() const { return fadeInIndex_; }
    int32_t GetFadeOutIndex() const { return fadeOutIndex_; }
    void SetFadeIndexes(int32_t fadeIn, int32_t fadeOut) {
        fadeInIndex_ = fadeIn;
        fadeOutIndex_ = fadeOut;
    }

    // Smallest encodings, for the checks before allocating.
    static constexpr uint32_t kStateBytes = 52;
    static constexpr uint32_t kObjectBytes = 32;
    static constexpr uint32_t kRectBytes = 16;
    static constexpr uint32_t kCellBytes = 12;

private:
    std::vector<TutorialState> states_;
    std::vector<TutorialTransition> cells_;  // row by row
    int32_t rows_ = 0;
    uint32_t columns_ = 0;
    int32_t currentRow_ = 0;
    // Written to the file map and read back; nothing else reads them.
    bool firstFlag_ = true;
    bool secondFlag_ = false;
    // A copy made by the loader, or a text of the file map's string table.
    std::string ownedPanelName_;
    const char* panelName_ = nullptr;
    int32_t fadeInIndex_ = -1;
    int32_t fadeOutIndex_ = -1;
};
