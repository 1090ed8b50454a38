// The inventory: one record per item the player owns or needs, in slot order,
// stored with the player, and the item bar that shows the records as qhItem
// models on the slot buttons ("btn_0", "btn_1", ...) of the HUD panel whose
// create handler is "inventory", a page at a time. Items arrive with a flight
// (from a point of the scene, from the screen's centre, or out of the
// "InvInfo" panel), are taken out by a click on their slot (the scene holds
// them on the pointer), go back to their slot when not used, and are removed
// when used. A needed item shows grey with a "Question" mark; an item of
// several parts ("<name>_index<n>_<total>") shows grey with a counter until
// it is complete (the item given whole, by its plain name, completes it).
//
// Every node the inventory keeps is a weak reference: the bar's nodes die
// with the bar panel, and every timed step is an animation completion on a
// node of its own panel, so it ends with that panel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Signal.h"
#include "core/Singleton.h"
#include "scene/Animation.h"
#include "scene/Model.h"

class AnimRotation;
class PaneObject;
class PanelControl;
class Saver;
class qhGlassVapor;

// An item on the bar: a model loaded from the item's own name.
class qhItem : public Model {
public:
    explicit qhItem(const std::string& name);
    // Steam over the glass outlives the glass: it goes to the scene root, hidden.
    ~qhItem() override;

    int32_t slot = -1;
};

// An item's scale along its flight: s x c, s from start to end with the
// progress, c = curve(t) + (1 - t) with the "_s8" rotation curve as an
// easing profile; without such a curve c = 1.
class qhScaleAnim : public IAnimation {
public:
    qhScaleAnim(float start, float end);
    void Apply(float t, TransformNode* node) override;
    float ScaleAt(float t) const;

private:
    float start_;
    float end_;
    AnimRotation* curve_ = nullptr;
};

// Steam over the hot glass: it leans against the glass's movement and
// stretches with it.
class qhGlassVapor : public Model {
public:
    bool Render(Gfx* renderer) override;

private:
    math::vector2 last_;
    math::vector2 samples_[30];
    int32_t next_ = 0;
    float clock_ = 0.0f;
    bool started_ = false;
};

// The test of the three items that combine into "3in1", made under the bar
// when an item arrives; it deletes itself when done.
class RemoveItem : public TransformNode {
public:
    // Starts the combination or releases itself at once.
    void Run();

private:
    void OnPartArrived();
    int32_t counter_ = 3;
};

class qhInventory : public Singleton<qhInventory> {
public:
    struct Record {
        std::string name;
        int32_t slot = 0;   // position in the whole row, 0 first
        int32_t count = 0;  // parts owned; 0 for a needed item
        int32_t total = 1;  // parts needed for the item to be complete
    };
    // An item name read as its record: the base name (before "_index"), the
    // base record's count (-1 when there is none) and the total (the number
    // after the last "_"; 1 without "_index").
    struct ParsedName {
        std::string base;
        int32_t count = -1;
        int32_t total = 1;
    };

    qhInventory();
    virtual ~qhInventory();

    // ---- stored state ----
    // The records: a count, then per record name, slot, count, total.
    void Save(Saver& writer);
    // Appends the stored records in order; a record is kept only when all
    // four of its values were read.
    void Load(Saver& reader);
    // Forgets every record (a new game, before loading a player, a
    // chapter's end) and empties the bar.
    void Clear();

    std::vector<Record>& GetRecords() { return records_; }
    // The item's record, null when the player has none.
    Record* FindRecord(const std::string& name);
    ParsedName ParseItemName(const std::string& name);

    // ---- the bar ----
    // Takes the panel as the bar: its buttons, an item node per record, the layout.
    void BindPanel(PaneObject* panel);
    // Puts every item of the bar on its page's button or hides it; enables
    // the buttons that have something to show.
    void Layout();
    // The "text_<n>" counters of the items of several parts on show.
    void UpdateCounters();

    // ---- adding: false when nothing was placed ----
    bool AddFlyFrom(const std::string& name, const math::vector2& start, float startScale);
    bool AddFromCenter(const std::string& name, bool animate);
    bool AddWithInfo(const std::string& name);
    // A grey item with the "Question" mark, for an item the player lacks.
    bool AddNeeded(const std::string& name);
    // Gives the new item node a slot and a button; existing receives the node
    // of the same name it replaces (null when none). Count is the new count.
    bool PlaceItem(qhItem* item, qhItem** existing, int32_t count, int32_t total);

    // ---- asking ----
    bool IsComplete(const std::string& name);
    // What the bar says of the item on hover: its name (the text
    // "ID_<item>"); for an item still needed, "ID_DISABLED" before it; for
    // one in parts, "ID_DISABLED", the missing part's name (the text of
    // "<item>_index<i>_<total>") and how many parts are missing, "(3)".
    std::u16string Label(const std::string& name);
    // The bar's node of a complete item, null otherwise.
    qhItem* FindItemNode(const std::string& name);
    float GetArrivalTime() const { return arrivalTime_; }

    // ---- taking and giving back ----
    void OnSlotClicked(PanelControl* button);
    void ReturnToSlot(qhItem* item);
    // Used up: the record goes and the row closes up; used up from the bar
    // (not the hand), a click on a slot takes nothing for a moment.
    void UseItem(qhItem* item);
    void RemoveByName(const std::string& name);
    // The page buttons: -1 next page, +1 previous page.
    void TurnPage(int32_t step);

    // The frame's step (before the level's): the pointer holder follows the mouse.
    void DragStep(float dt);

    // ---- for the game and its tests ----
    PaneObject* GetPanel() const { return panel_.Get(); }
    int32_t GetPageOffset() const { return pageOffset_; }
    const std::vector<ref<PanelControl>>& GetSlotButtons() const { return slots_; }
    PanelControl* GetNextButton() const { return next_.Get(); }
    PanelControl* GetPrevButton() const { return prev_.Get(); }
    TransformNode* GetPointerHolder() const { return holder_.Get(); }
    bool AreCountersOn() const { return countersOn_; }

    // The smallest stored record: a string and three ints.
    static constexpr size_t kRecordSize = 20;

private:
    // Loads the item's look; grey (and "Question" for a needed one) while
    // count is below total.
    void SetUpItem(qhItem* item, int32_t count, int32_t total);
    // The shared first steps of adding: the new node, placed; null when it
    // could not be (complete already, or no bar).
    qhItem* AddPart(const std::string& name, qhItem** existing);
    // The replaced node dissolves (complete) or waits, then goes.
    void RetireNode(qhItem* old, bool complete, float flight);
    // A flight to the item's slot at speed with the named animation: input
    // blocked for it; the arrival counts and tests the combination.
    float FlyToSlot(qhItem* item, float speed, const char* animation, float startScale);
    void OnArrival();
    PanelControl* SlotButton(int32_t index) const;
    // The record's count; a count of parts (total above 1) sets its total too.
    static void Recount(Record& record, int32_t count, int32_t total);
    void OnHoverEnter(PanelControl* control);
    void OnHoverLeave(PanelControl* control);
    void OnPanelDestroyed(PaneObject* panel);

    Signal destroyConnection_;
    Signal hoverEnter_;
    Signal hoverLeave_;
    int32_t buttonCount_ = 0;
    int32_t pageOffset_ = 0;
    std::vector<Record> records_;
    std::vector<ref<PanelControl>> slots_;
    ref<PanelControl> next_;
    ref<PanelControl> prev_;
    ref<PaneObject> panel_;
    ref<TransformNode> holder_;
    float arrivalTime_ = 0.0f;
    bool countersOn_ = true;
    ref<qhGlassVapor> vapour_;
};

// The bar's named callbacks: the panel-created handler "inventory" and the
// buttons' action "inventory".
void InventoryPanelCreated(PaneObject* panel);
void InventoryAction(PanelControl* control);
