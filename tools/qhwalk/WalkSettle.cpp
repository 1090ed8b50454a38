// The walk driver's settling: whether the game is left to the player (no
// fade, command, movie, loading, awaited animation or level work under way),
// and frames run until it is.
#include "tools/qhwalk/Walk.h"

#include <cstdio>
#include <cstdlib>

#include "core/Loading.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "gfx/Gfx.h"
#include "scene/AnimationManager.h"
#include "scene/SpriteAnim.h"
#include "tools/qhwalk/WalkInternal.h"
#include "ui/PanelDescriptors.h"
#include "ui/PaneObject.h"
#include "ui/PanelManager.h"
#include "ui/Tutorial.h"
#include "ui/TutorialManager.h"

namespace walk {

bool Walk::Settled(std::string* why) const {
    auto no = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (quit_) return no("the game quit");
    PanelManager* panels = PanelManager::Exists() ? PanelManager::Instance() : nullptr;
    // A tutorial showing its panel, or a dialog, waiting for the player is as
    // settled as it gets.
    bool dialogWaits = false;
    if (TutorialManager::Exists()) {
        TutorialManager* tutorials = TutorialManager::Instance();
        for (const std::string& name : tutorials->GetActiveNames()) {
            Tutorial* tutorial = tutorials->GetTutorial(name.c_str());
            PaneObject* pane = tutorial ? tutorial->GetPanel() : nullptr;
            if (!pane || pane->IsClosing() || !Shown(pane)) continue;
            if (GetGlobalPauseCount() > 0) return true;
            // A dialog does not pause the game: it locks the scene until its
            // last page's button. Once a page's button shows, that lock
            // waits for the player; everything else must still settle.
            if (pane->IsInteractive(true))
                for (const char* button : {"click_*", "ok_*"})
                    for (TransformNode* n : pane->FindChildren<TransformNode>(button, true))
                        if (Shown(n)) dialogWaits = true;
        }
    }
    if (panels) {
        for (PaneObject* pane : panels->FindPanels("*")) {
            const PANEL_DESCRIPTOR* d = pane->GetDescriptor();
            // Waiting means ready for the player: shown, past its opening
            // transition, under no fade.
            if (d && d->modal && pane->IsInteractive(true) && Shown(pane) &&
                !qhGameManager::Instance()->GetFadeCommand())
                return true;
        }
    }
    if (GetLoadingThreadCount() > 0 || (Gfx::Exists() && !Gfx::Instance()->GetLoadingQueue().empty()))
        return no("texture loading");
    if (qhGameManager::Exists() && qhGameManager::Instance()->GetFadeCommand()) return no("fade");
    if (panels) {
        if (PaneObject* movie = panels->FindPanel("Movie_widescreen"); movie && !movie->IsClosing())
            return no("movie");
    }
    if (qhGameManager::Exists()) {
        qhGameManager* m = qhGameManager::Instance();
        if (!m->GetTimedCommands().empty()) return no("queued command");
        if (m->GetPendingAfterLoading() || m->GetPendingAfterMovie()) return no("pending command");
        if (m->GetInputBlockTimer() > 0.0f) return no("input block");
        // Delayed calls run only while the game is not paused: a paused
        // game's calls wait for the player, not for the walk.
        if (m->GetDelayedCallCount() > 0 && GetGlobalPauseCount() == 0) return no("delayed call");
    }
    if (panels) {
        for (PaneObject* pane : panels->FindPanels("*"))
            if (pane->IsClosing()) return no("fade");
    }
    if (AnimationManager::Exists() && AnimationManager::Instance()->GetAwaitedCount() > 0) return no("animation");
    if (SpriteAnim::AwaitedInLastPass() > 0) return no("frame animation");
    if (qhLevel* level = CurrentLevel()) {
        const std::string work = level->PendingWork();
        // Only the dialog's own lock, held until its end, waits for the
        // player; a lock that runs out by itself is still awaited.
        const bool dialogLock = dialogWaits && work == "level lock" && level->GetUnlockCountdown() < 0.0f;
        if (!work.empty() && !dialogLock) return no(work.c_str());
    }
    return true;
}

bool Walk::Settle(const std::string& step) {
    (void)step;
    const int limit = static_cast<int>(settleSeconds_ * 1000.0 / static_cast<double>(options_.stepMs));
    std::string why;
    for (int i = 0; i <= limit; ++i) {
        if (Settled(&why)) return true;
        if (std::getenv("QH_WALK_DEBUG")) Note("unsettled " + why);
        if (quit_) break;
        Frame();
    }
    Settled(&why);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", settleSeconds_);
    return Fail(std::string("settled within ") + seconds + " s", why);
}

}  // namespace walk
