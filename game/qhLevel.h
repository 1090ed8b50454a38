// The base of every screen of play: an adventure scene or a minigame. A level
// is owned by the panel its Enter opens (CustomData) and dies with it; while
// it lives it is on the game application's level list (qhApplication), whose
// last entry, the current level, alone gets the frame's update and the
// panels' level callbacks. The base keeps the level's panels, its name and
// chapter and an input lock with an unlock countdown, and gives the hooks the
// game manager and the named callbacks call.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/Ref.h"
#include "core/Signal.h"
#include "ui/CustomData.h"

class PaneObject;
class PanelControl;
class TransformNode;
struct GameCommand;

class qhLevel : public CustomData, public ref_object {
public:
    // Listens to signal 10 (the global pause changed).
    qhLevel();
    // Leaves the level list: the level below, when this one was current,
    // becomes current, unlocked and resumed.
    ~qhLevel() override;

    // One frame with the smoothed frame time; false while the game is paused
    // (a subclass then stops its own update too).
    virtual bool Update(float dt);
    // Once, right after the level joined the list: a subclass opens its panel
    // with the level as owner. extra is where a scene returns to.
    virtual void Enter(std::string scene, int32_t chapter, std::string extra);
    virtual void SetInputLock(bool locked);
    virtual void LockInputFor(float seconds);
    // An inventory item offered to the level; false: not taken.
    virtual bool TakeItem(TransformNode* item);
    virtual void OnDialogEnd();
    // The command about to leave the level; an override may change its
    // transition kind and time.
    virtual void OnLeave(GameCommand* command);
    virtual void OnBack(PanelControl* button);
    // The level is current again.
    virtual void OnResume();
    // The game manager's input block starts (true) or ends (false).
    virtual void OnInputBlocked(bool blocked);
    virtual void SpareHook(int32_t value);
    virtual void ApplyDifficulty();
    // On pause the requested cursor kind is remembered; on resume it is asked for again.
    virtual void OnPauseChanged(bool paused);
    // A hint of `variants` texts ("<id>_<n>" with more than one): each call
    // shows the next, counted per player (seen counts); with cycle the count
    // wraps, without it the count runs past the last text and nothing shows.
    // A single-variant hint shows once.
    virtual void ShowHintText(const std::string& id, int32_t variants, bool cycle);
    // Shows a text ("$ID_" ids are localised) in the "AdvTutorial" popup,
    // cross-fading an open one; the popup closes after popupDuration_ seconds.
    // Ignored while a text fades in and for the text on show.
    virtual void ShowTutorialText(const std::string& id);
    // Closes the popup. A text still fading in no longer blocks the next one.
    virtual void CloseTutorialText();
    virtual void OnTutorialTextAnimDone();
    virtual void SetHudPanel(PaneObject* panel);
    // What the level still does on its own before the player is asked again
    // (a short reason: "level lock", "win countdown"...), or empty. A level
    // with timers of its own overrides it and asks the base too; a walk
    // settles only when it is empty.
    virtual std::string PendingWork() const;

    PaneObject* GetMainPane() const { return mainPane_.Get(); }
    void SetMainPane(PaneObject* pane) { mainPane_ = pane; }
    PaneObject* GetHudPanel() const { return hudPanel_.Get(); }
    const std::string& GetSceneName() const { return sceneName_; }
    int32_t GetChapter() const { return chapter_; }
    bool IsInputLocked() const { return inputLocked_; }
    float GetUnlockCountdown() const { return unlockCountdown_; }
    bool IsTextAnimating() const { return textAnimating_; }
    PaneObject* GetPopup() const { return popup_.Get(); }
    const std::string& GetShownText() const { return shownText_; }
    float GetPopupCountdown() const { return popupCountdown_; }
    TransformNode* GetBackNode() const { return backNode_.Get(); }
    int32_t GetSavedCursor() const { return savedCursor_; }

protected:
    // The node that is to show a new text: a fresh "Text" control cross-faded
    // over the old one in an open popup, else the "Text" model of a newly
    // opened popup; null when there is none.
    TransformNode* OpenTutorialPanel();
    // The end of a text's cross-fade: the old control ("__del__...") goes.
    void OnTextFadeEnd(TransformNode* node);

    void SetSceneName(std::string name) { sceneName_ = std::move(name); }
    void SetChapter(int32_t chapter) { chapter_ = chapter; }

    // The owning pane is the CustomData part's.
    ref<PaneObject> mainPane_;
    ref<PaneObject> hudPanel_;
    std::string sceneName_;
    int32_t chapter_ = 0;
    bool inputLocked_ = false;
    float unlockCountdown_ = -1.0f;
    ref<PaneObject> popup_;
    float popupCountdown_ = -1.0f;
    float popupDuration_ = 5.0f;
    bool textAnimating_ = false;
    std::string shownText_;
    ref<TransformNode> backNode_;
    Signal pauseConnection_;
    int32_t savedCursor_ = 0;
};
