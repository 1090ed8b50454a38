// The high-score screen ("highscores") and the score-server element of
// "data/%%/server.xml"; the named-callback table (game/GameCallbacks.h)
// registers the panel's callbacks.
//
// The screen pages through the local score tables of the player store and,
// for the modes the server keeps, the online tables of the score client. Its
// state lives in HSholder, the panel's custom data; the client is configured
// when the player first switches to the online page (the "server" element's
// loader starts the chain of four requests) and closed with the screen, so
// the next visit reads the server file again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Loader.h"
#include "core/Ref.h"
#include "core/Signal.h"
#include "ui/CustomData.h"

class PaneObject;
class PanelControl;

namespace highscores {

void Created(PaneObject* panel);      // "highscores" panel created
void Action(PanelControl* control);   // "highscores" action

// The online periods in stepping order: 24 hours, all times, week, month.
struct Period {
    const char* textId;
    int32_t code;  // the score client's period
};
extern const Period kPeriods[4];

}  // namespace highscores

class HSholder : public CustomData {
public:
    static constexpr uint32_t kNormalColour = 0xFFFFFFFFu;
    static constexpr uint32_t kHighlightColour = 0xFF00FFFFu;

    // Connects the online client's signal 16.
    HSholder();
    // Closes the online client; disconnects.
    ~HSholder() override;

    // Binds the panel's controls (the period plate and "connecting" hidden,
    // the switch disabled) and counts the rows.
    void Bind(PaneObject* panel);

    void Refresh();
    void FillOnline();
    void FirstPage();
    void ShowPage(int32_t page);
    void StepMode(int32_t direction);
    void StepPeriod(int32_t direction);
    void ToggleOnline();
    // Signal 16: the client's chain has ended.
    void OnOnlineScores(int32_t);
    // The "highscores" action's page buttons.
    void NextPage();
    void PrevPage();

    int32_t GetMode() const { return mode_; }
    int32_t GetPeriod() const { return period_; }
    int32_t GetPage() const { return page_; }
    int32_t GetLastPage() const { return lastPage_; }
    int32_t GetRows() const { return static_cast<int32_t>(rows_.size()); }
    int32_t GetPlayerPlace() const { return playerPlace_; }
    bool IsLocalPage() const { return localPage_; }
    const std::vector<std::u16string>& GetNames() const { return names_; }
    const std::vector<int32_t>& GetScores() const { return scores_; }

private:
    bool ModeIsOnline() const;
    const char* ModeKey() const;
    // The mode's local table of the player store (empty without one).
    void LoadLocal();
    // The period plate, the switch and the captions for the page shown.
    void ShowCaptions();

    std::vector<ref<PanelControl>> rows_;
    std::vector<ref<PanelControl>> cells_;
    ref<PanelControl> modeCaption_;
    ref<PanelControl> nextMode_;
    ref<PanelControl> prevMode_;
    ref<PanelControl> periodPlate_;
    ref<PanelControl> nextPeriod_;
    ref<PanelControl> prevPeriod_;
    ref<PanelControl> switch_;
    ref<PanelControl> heading_;
    ref<PanelControl> pagePlate_;
    ref<PanelControl> currentPage_;
    ref<PanelControl> pageCount_;
    ref<PanelControl> nextPage_;
    ref<PanelControl> prevPage_;
    ref<PanelControl> connecting_;
    int32_t mode_ = 0;
    int32_t period_ = 0;
    Signal onlineScores_;
    std::vector<std::u16string> names_;
    std::vector<int32_t> scores_;
    int32_t playerPlace_ = -1;
    int32_t page_ = 0;
    int32_t lastPage_ = -1;
    bool localPage_ = true;
};

// The "server" element: configures the online client and starts the chain
// of all four periods, unless the client is configured already or an
// attribute ("val" host, "url" path, "portal" tag) is missing.
class serverLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};
