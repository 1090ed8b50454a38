// The base of every painted scene of the story. A scene opens its panel
// "ch<chapter>_<scene>" (owned by the scene; when it is missing the scene
// logs it and is released in Enter, qhGameManager::ReleaseLevelWithoutPanel)
// and "Main_ch<chapter>_<scene>",
// sorts the panel's controls by name into hotspot kinds, restores their states
// from the scene's flag map, and each frame turns the player's presses and
// mouse movement into calls of its virtual operations, which the chapter
// scenes override: zone clicks and hovers, picking items up, taking nodes in
// hand, finding hidden objects. The services chapter scenes dress themselves
// with (sounds, darkness, dialogs, panels, items, the crazy cursor) are in
// game/qhAdventureServices.cpp.
//
// Node kinds, by the first name test that holds ("contains"): "label_" list
// texts (moved into the HUD), "zone_" hotspots, "item_" pickable items,
// "Shape_" silhouettes, "bg_" and "shadow_" layers (left alone), "_Parts"
// things taken in hand directly; any other control whose parent is not a
// control is a scene object. States live in the nodes' values.
//
// A zone is see-through until the pointer passes over it, and it draws its
// children even while it is hidden; so a way's sign, which the player must
// see at all times, is a layer of its own beside its zone: "bg_way_<way>"
// for the zone "zone_<way>". Any other zone may have such a picture of its
// own, "bg_sign_<rest>" for "zone_<rest>" (what the zone is, drawn where a
// person clicks it). The scene shows and hides a sign with its zone,
// whatever shows or hides the zone.
//
// Every node list and node field is a weak reference: chapter scenes release
// nodes, and labels die with the HUD; an emptied entry is skipped.
//
// The hidden-object search (a list of labelled entries on the "Gameplay" HUD,
// or silhouettes along the bottom of the screen) and the highlights are in
// game/qhAdventureSearch.cpp, and so are the hints (game/qhHintParticle.h).
//
// Keys: an object belongs to a list entry when its name up to its first "_"
// equals the entry's key; a name without "_", or beginning with one, is its
// own key (ObjectKey).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Signal.h"
#include "game/qhLevel.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

class ParticleEmitter;
class qhAdventure;

// One highlight effect of a scene: sparkles (a particle effect) or a glow
// model on a node the player can use.
struct HighlightRecord {
    ref<TransformNode> target;
    std::string effect;  // a particle definition, or a model for a model highlight
    bool follow = false;     // particles spawn inside the target's shape
    bool useModel = false;
    bool forced = false;     // shown even in "Nightmare"
    int32_t id = 0;
    int32_t priority = 3;    // 1 strong, 2 middle, 3 normal
    bool shown = false;
    ref<ParticleEmitter> emitter;
    ref<Model> model;
};

// The key of an object's name: up to its first "_"; a name without one, or
// beginning with one, keys as a whole.
std::string ObjectKey(const char* name);
// Whether the object's name keys to key.
bool KeyMatches(const char* name, const std::string& key);

class qhAdventure : public qhLevel {
public:
    // A randomly repeating sound of the scene.
    struct AmbientSound {
        std::string name;
        float minInterval = 0.0f;
        float maxInterval = 0.0f;
        float countdown = -1.0f;
        float volume = -1.0f;  // below 0: the sound's own
        bool playOnce = false;
        bool played = false;
    };
    // A sound the scene started and stops when it closes.
    struct LoopSound {
        int32_t handle = -1;
        std::string name;
    };
    // A registered silhouette.
    struct ShapeRecord {
        ref<TransformNode> object;
        ref<TransformNode> silhouette;
        std::string name;
    };
    // One entry of the hidden-object list: the objects that share a key.
    struct ListEntry {
        std::vector<ref<TransformNode>> objects;
        std::vector<ref<TransformNode>> actionTargets;  // what a hint points at while an action is needed
        int32_t remaining = 0;  // not yet collected (the label shows it)
        int32_t unfound = 0;    // not yet clicked
        std::string key;
        bool needsAction = false;
    };

    qhAdventure();
    // Puts down a node still on the pointer (it dies; an inventory item keeps
    // its record) and shows the cursor again; the highlights' emitters stop
    // and their models go.
    ~qhAdventure() override;

    // ---- the level's operations ----
    // Stores the scene into its flag map and stops what the scene started.
    void OnPaneDestroy() override;
    bool Update(float dt) override;
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool TakeItem(TransformNode* item) override;
    void OnDialogEnd() override;
    void OnResume() override;
    // At the end of the game's input block the scene leaves for the return scene, when one is set.
    void OnInputBlocked(bool started) override;
    void ApplyDifficulty() override;
    // Also binds the HUD's "gameplay_bgr" and "HO_bgr" nodes.
    void SetHudPanel(PaneObject* panel) override;

    // ---- the hidden-object search (game/qhAdventureSearch.cpp) ----
    virtual void ShowListEntry(int32_t index);
    // A stage whose single label counts one kind of thing down: "<textId's text> (n)", blank at
    // none left; no fade-in, as only the number changes.
    void ShowCountedListEntry(int32_t index, const char* textId);
    virtual void RefillList(int32_t entries, int32_t silhouettes);
    virtual void StartListSearch(const char* labelPattern);
    virtual void ResetList();
    virtual bool AddListObject(TransformNode* object);
    virtual int32_t AddEntryAction(TransformNode* object, bool needsAction, const char* target,
                                   const char* extraTarget);
    virtual int32_t MarkEntry(TransformNode* object, bool needsAction);
    virtual void ActivateEntry(int32_t index);
    virtual void StartShapeSearch();
    virtual bool AddShapeTarget(TransformNode* object);
    virtual void RegisterShape(TransformNode* silhouette);
    virtual void RegisterParts(TransformNode* node, int32_t flag);
    virtual void ShowHintParticle(TransformNode* object, int32_t entry);
    virtual void ShowHint();
    virtual void OnObjectCollected(TransformNode* object);
    virtual void OnFindAnimationDone(TransformNode* object);
    virtual bool FindObject(TransformNode* object, bool silhouette, bool withSound);

    // ---- hotspots ----
    // Hides the item (state 2), gives the inventory the item named by the
    // node's name after its first "_", plays "finditem"; true.
    virtual bool PickUpItem(TransformNode* item);
    // The node goes onto the pointer (its "Cursor" point on the pointer's
    // tip, 15000 above in sort) and the cursor hides. Refused while something
    // is held, in the frame a held node was released, for null, while the
    // input is locked and while a panel the scene opened covers it.
    virtual bool TakeInHand(TransformNode* node, bool animate);
    // Put back: the node flies home under the scene panel. Used: it hides.
    // False when nothing is held.
    virtual bool ReleaseHeldItem(bool putBack);
    // Navigation by name: "_goto_<scene>", "_gomini_<scene>", "_gomg_<minigame>"
    // (with nothing held). A hidden zone is refused. True: handled.
    virtual bool OnZoneClick(TransformNode* zone, TransformNode* held);
    // The pointer entered (or left) a zone or item: its fade and cursor kind.
    virtual bool OnZoneHover(TransformNode* node, TransformNode* held, bool entering);
    virtual void OnInventoryPanelCreated(PaneObject* panel);
    // "$ID_ITEMHELP_<item>" in the popup when the text exists.
    virtual bool ShowItemHelp(const std::string& item);
    // A shown zone's own line, "$ID_<panel>_<zone>" (the scene panel's name
    // and the zone's: "$ID_ch3_Cooler_zone_cold"), when the texts have it;
    // empty otherwise. A press on a shown zone or picture (PictureAt) that
    // did nothing a player sees (game/SceneLook.h) says it, else the game's
    // general line: with an item in hand "$ID_ZONE_NO_USE", without
    // "$ID_ZONE_NOTHING"; so does a shown zone whose OnZoneClick took the
    // press and did nothing. A press on the backdrop alone stays silent.
    std::string ZoneLine(TransformNode* zone) const;
    // A picture of the scene's panels under the point that a player sees
    // for a thing: shown and not see-through, with a picture, not a zone
    // and not the backdrop ("bg_back", the scene itself, or a picture that
    // covers all of it); null when none.
    TransformNode* PictureAt(const math::vector2& at) const;
    virtual void OnSearchComplete();
    virtual void OnEntryObjectActivated(TransformNode* object);
    virtual TransformNode* GetHeldItem() const;

    // ---- highlights (game/qhAdventureSearch.cpp) ----
    virtual void AddHighlight(TransformNode* node, const std::string& effect, bool follow, int32_t priority,
                              bool checkFlag, bool forced);
    virtual void ShowHighlight(HighlightRecord* record);
    virtual void HideHighlight(HighlightRecord* record);
    virtual void ShowHighlights(bool on);

    // ---- dialogs and panels ----
    // Starts a tutorial that is not running and remembers its name (also an unknown one).
    virtual void StartTutorial(const std::string& name);
    // Deactivates the remembered tutorials that exist, then forgets them.
    virtual void StopTutorials();
    // A panel above the scene behind one global pause that the panel releases
    // (its "resume"); a name no panel has releases the pause again. An item
    // in hand goes back to the bar first, and none is taken while the panel
    // is open: it is answered with the pointer.
    virtual void OpenPanel(const std::string& name);
    // The panel OpenPanel opened is open and not closing.
    bool IsCoveredByPanel() const;

    // ---- not virtual ----
    void HighlightObject(TransformNode* node, bool particle, bool checkFlag, bool forced);
    void HighlightMiddle(TransformNode* node, bool follow, bool checkFlag, bool forced);
    void HighlightStrong(TransformNode* node, bool follow, bool checkFlag, bool forced);
    void RemoveHighlight(TransformNode* node, bool setFlag);
    // Shows what is left ("Items_left") of the whole search ("Items_total":
    // the running kind's objects, found ones of earlier visits included) and
    // completes the search when nothing is; returns what is left.
    int32_t UpdateItemCounter();
    // The running search's objects found (or on their way) since this visit began.
    int32_t FoundThisVisit() const;
    // The first control below root (default: the scene panel) matching the pattern.
    PanelControl* FindNode(const char* pattern, TransformNode* root = nullptr);
    // Every control below the scene panel named "shadow_<node's name>".
    void SetShadowsVisible(TransformNode* node, bool visible);

    // Sounds: see game/qhAdventureServices.cpp.
    void AddAmbientSound(const std::string& name, float minInterval, float maxInterval, bool playOnce, float volume);
    void AddAmbientSoundEvery(const std::string& name, float interval, bool playOnce, float volume);
    void RemoveAmbientSound(const std::string& name);
    void PlayLoopSound(const std::string& name, float volume);
    bool StopLoopSound(const std::string& name);
    LoopSound* FindLoopSound(const std::string& name);
    // The "Black_Screen" overlay on the pointer ("Cursor_bscreen", with a
    // torch hole "Cursor_bscreen_fonarik"); off releases it.
    void SetDarkness(bool on, bool torch);
    // Locks the scene and hides the highlights until the dialog's "OnDialogEnd".
    void StartDialog(const std::string& name);
    bool GiveItemFromNode(const std::string& item, TransformNode* node, float startScale);
    void GiveInventoryItem(const std::string& item, bool withInfo);
    void ResetHover();
    // After a press nothing accepted during a search: past 5.0 the crazy cursor starts.
    void CheckWrongClicks();

    // ---- state ----
    PaneObject* GetMainPanel() const { return mainPanel_.Get(); }
    int32_t GetStage() const { return stage_; }
    void SetStage(int32_t stage) { stage_ = stage; }
    void SetReturnScene(const std::string& scene) { returnScene_ = scene; }
    const std::string& GetReturnScene() const { return returnScene_; }
    bool IsHoverActive() const { return hoverActive_; }
    TransformNode* GetHoveredNode() const { return hovered_.Get(); }
    const math::vector2& GetHomePosition() const { return homePosition_; }
    float GetWrongClicks() const { return wrongClicks_; }
    bool IsSearching() const { return listSearchOn_ || shapeSearchOn_; }
    bool IsListSearchOn() const { return listSearchOn_; }
    bool IsShapeSearchOn() const { return shapeSearchOn_; }
    const std::vector<ListEntry>& GetEntries() const { return entries_; }
    const std::vector<ref<TransformNode>>& GetLabelSlots() const { return labelSlots_; }
    const std::vector<ref<TransformNode>>& GetListObjects() const { return listObjects_; }
    int32_t GetSpareEntryCount() const { return spareEntryCount_; }
    int32_t GetObjectTotal() const { return objectTotal_; }
    int32_t GetFoundBefore() const { return foundBefore_; }
    std::vector<std::string>& GetExcludedKeys() { return excludedKeys_; }
    const std::vector<std::unique_ptr<ShapeRecord>>& GetShapes() const { return shapes_; }
    const std::vector<ShapeRecord*>& GetActiveShapes() const { return activeShapes_; }
    const std::vector<std::unique_ptr<HighlightRecord>>& GetHighlights() const { return highlights_; }
    const std::vector<ref<TransformNode>>& GetItems() const { return items_; }
    const std::vector<ref<TransformNode>>& GetZones() const { return zones_; }
    const std::vector<ref<TransformNode>>& GetLabels() const { return labels_; }
    const std::vector<ref<TransformNode>>& GetObjects() const { return objects_; }
    const std::vector<ref<TransformNode>>& GetParts() const { return parts_; }
    const std::vector<AmbientSound>& GetAmbientSounds() const { return ambientSounds_; }
    const std::vector<LoopSound>& GetLoopSounds() const { return loopSounds_; }
    const std::vector<std::string>& GetTutorialNames() const { return tutorialNames_; }
    // The sign drawn for the way's zone; null when the zone has none.
    TransformNode* GetWaySign(const TransformNode* zone) const;

protected:
    friend class SearchEraser;

    // Hover off and no hovered node (the cursor is the caller's); a zone's
    // outline stays lit until PutOutLitZone finds the hover elsewhere.
    void ClearHover();
    // Fades the outline ClearHover left lit unless that zone is hovered again.
    void PutOutLitZone(TransformNode* hovered);
    // A dialog, a panel or a close-up opened over the scene: the pointer is
    // off the scene from now on, so the hover ends (ResetHover) and the
    // outline goes out at once; the scene's update, locked or paused
    // beneath, would leave it lit until the cover is gone.
    void CoverScene();
    // A modal panel blocks the scene's panels (the diary, a note over it).
    bool UnderModalPanel() const;
    // The answer to a press: with say, the line (empty: the game's line for
    // the hand); a held item goes back to the bar; without say, a text on
    // show closes.
    void AnswerPress(bool say, std::string line);
    void StepAmbientSounds(float dt);
    // A hit of a live model node at the point.
    static bool Hits(TransformNode* node, const math::vector2& at);
    // The position of the entry holding the object (by key), -1 when none.
    int32_t FindEntry(TransformNode* object) const;
    // The active silhouette of the object, null when none.
    ShapeRecord* FindActiveShape(TransformNode* object) const;
    // The end of a found object's flight into its finished entry: the
    // eraser wipes the label (game/qhAdventureSearch.cpp).
    void StartEraser(TransformNode* object);
    // The eraser's wait has ended: the object is collected.
    void OnEraserDone(TransformNode* object);
    void InsertHighlight(std::unique_ptr<HighlightRecord> record);
    // Hides the highlights' effects for good (the scene is going).
    void DropHighlights();
    // A node's visibility changed: a way's sign follows its zone.
    void OnNodeVisibility(TransformNode* node);

    // A way's zone and its sign.
    struct WaySign {
        ref<TransformNode> zone;
        ref<TransformNode> sign;
    };

    std::vector<ref<TransformNode>> items_;
    std::vector<ref<TransformNode>> zones_;
    std::vector<ref<TransformNode>> labels_;
    std::vector<ref<TransformNode>> labelSlots_;
    std::vector<ref<TransformNode>> objects_;
    std::vector<ref<TransformNode>> listObjects_;
    std::vector<ListEntry> entries_;
    int32_t spareEntryCount_ = 0;
    std::vector<std::string> excludedKeys_;
    int32_t objectTotal_ = 0;
    // The running search's objects found on earlier visits ("$m_found"): a
    // later visit rebuilds the search from what is still to find only, and
    // the counter's total still counts the whole search.
    int32_t foundBefore_ = 0;
    std::vector<std::unique_ptr<ShapeRecord>> shapes_;  // held by pointer: the active list points at them
    std::vector<ShapeRecord*> activeShapes_;
    std::vector<ref<TransformNode>> parts_;
    std::vector<std::unique_ptr<HighlightRecord>> highlights_;
    int32_t highlightCounter_ = 0;
    ref<TransformNode> held_;
    math::vector2 homePosition_;
    bool releasedThisFrame_ = false;
    bool hoverActive_ = false;
    ref<TransformNode> hovered_;
    ref<TransformNode> lit_;  // a zone whose hover ended with its outline still lit
    std::string returnScene_;
    int32_t stage_ = -1;
    bool listSearchOn_ = false;
    bool shapeSearchOn_ = false;
    ref<PaneObject> mainPanel_;
    ref<PanelControl> gameplayBackground_;
    ref<PanelControl> searchBackground_;
    float wrongClicks_ = 0.0f;
    std::vector<LoopSound> loopSounds_;
    std::vector<AmbientSound> ambientSounds_;
    std::vector<std::string> tutorialNames_;
    ref<PaneObject> coverPanel_;  // the panel OpenPanel opened last
    std::vector<WaySign> waySigns_;
    Signal visibilityConnection_;
};

// The pointer's stand-in while the player clicked too often at nothing during
// a search: the cursor model plays "crazy" where the pointer was, the mouse is
// off and the scene locked; at the end the pointer comes back and the model
// goes. It lives from its start to its end, outside the scene's panel.
class CrazyCursor : public Model {
public:
    explicit CrazyCursor(qhAdventure* owner);
    void Start();
    const math::vector2& GetStartPoint() const { return startPoint_; }

private:
    void End(TransformNode* node);

    math::vector2 startPoint_;
    ref<qhAdventure> owner_;
};

// The eraser that wipes a finished entry's label: the "eraser" model under
// the label plays its frame animation once; then the label and the eraser
// fade out, the eraser goes, and 0.2 s later the scene collects the object.
// It lives in the HUD, so it may outlive the scene and the object: it holds
// both weakly and skips a step whose target died.
class SearchEraser : public Model {
public:
    SearchEraser(qhAdventure* scene, TransformNode* object);
    // Under the slot; false when the "eraser" model has no frame animation
    // (the caller then ends it at once).
    bool Start(TransformNode* slot);
    void End(TransformNode* node);
    TransformNode* GetObject() const { return object_.Get(); }

private:
    ref<qhAdventure> scene_;
    ref<TransformNode> object_;
    bool ended_ = false;
};

// Every frame animation of every control below root matching the pattern (all
// depths) starts at a random time in [0, 1) s; nothing for a null root.
void RandomizeAnimationPhases(TransformNode* root, const char* pattern);
