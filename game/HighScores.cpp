/*
 * Shows the score tables a page at a time and fetches the online ones on demand. Created hangs an
 * HSholder on the panel, and Action turns button names into calls on it. Mode, period and page
 * source are plain state; Refresh reads them, refills the name and score lists, and FirstPage and
 * ShowPage write the rows. Going online loads the server file, whose element reaches
 * serverLoad::Begin; that configures the shared client and starts its requests. The client's
 * signal later brings OnOnlineScores, which fills the lists again. Controls must be bound before
 * the first Refresh, since the row count sets the paging.
 */
#include "game/HighScores.h"

#include <cstring>

#include "core/Log.h"
#include "game/qhApplication.h"
#include "game/qhCommon.h"
#include "player/OnlineScores.h"
#include "player/Profile.h"
#include "player/ProfileCommon.h"
#include "player/ProfileScores.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"

namespace highscores {

// The holder's period_ is an index into this table, so the first row is what a new screen starts
// with. The client is given the row's code, not the index.
const Period kPeriods[4] = {
    {"$ID_24H", kOnlineDay},
    {"$ID_ALLTIMES", kOnlineAll},
    {"$ID_WEEK", kOnlineWeek},
    {"$ID_MONTH", kOnlineMonth},
};

}  // namespace highscores

namespace {

LoaderRegistration<serverLoad> s_serverLoad("server");

// Both counts come from the tables themselves, so a row added there is reached by stepping without
// a change here.
constexpr int32_t kModeCount = static_cast<int32_t>(sizeof qhCommon::kScoreModes / sizeof qhCommon::kScoreModes[0]);
constexpr int32_t kPeriodCount = static_cast<int32_t>(sizeof highscores::kPeriods / sizeof highscores::kPeriods[0]);

// The helpers down to Bound accept an empty reference, so a panel layout that lacks a control
// loses that control only.
PanelControl* Get(const ref<PanelControl>& control) { return control.Get(); }

void SetVisible(const ref<PanelControl>& control, bool on) {
    if (PanelControl* c = Get(control)) c->SetVisible(on);
}

void SetEnabled(const ref<PanelControl>& control, bool on) {
    if (PanelControl* c = Get(control)) c->SetEnabled(on);
}

void SetText(const ref<PanelControl>& control, const char* text) {
    if (PanelControl* c = Get(control)) c->SetText(text);
}

ref<PanelControl> Bound(TransformNode* from, const char* path) {
    return ref<PanelControl>(from ? from->FindByPath<PanelControl>(path) : nullptr);
}

// A direction below 1 steps back; the index wraps at both ends.
int32_t Step(int32_t index, int32_t direction, int32_t count) {
    // With a count of 4, index 0 and direction -1 give 3, and index 3 with direction 1 gives 0.
    if (direction < 1) return index <= 0 ? count - 1 : index - 1;
    return index >= count - 1 ? 0 : index + 1;
}

OnlineScores* Client() { return OnlineScores::Instance(); }

}  // namespace

// ---- the holder ----

HSholder::HSholder() {
    if (Signal* head = GetSignal(SIGNAL_ONLINE_SCORES))
        onlineScores_.Connect(head, &HSholder::OnOnlineScores, this);
}

HSholder::~HSholder() {
    // Leaves a running chain to end on its own; the next visit reads the
    // server file again.
    if (OnlineScores::Exists()) OnlineScores::Instance()->Close();
    onlineScores_.Disconnect();
}

void HSholder::Bind(PaneObject* panel) {
    // Rows must be numbered from 01 without a gap, as the first number not found ends the count. A
    // row without a "val" child still adds an empty cell, which keeps both lists the same length
    // for ShowPage. Rows are appended, so a second Bind on one holder would double them.
    for (int32_t i = 1;; ++i) {
        PanelControl* row = panel ? panel->FindByPath<PanelControl>(StrFormat("back/name/%02i", i)) : nullptr;
        if (!row) break;
        rows_.emplace_back(row);
        cells_.push_back(Bound(row, "val"));
    }
    modeCaption_ = Bound(panel, "back/plates/mode");
    // The step buttons are looked up under the caption bound just before; without that caption
    // they stay empty too.
    nextMode_ = Bound(Get(modeCaption_), "next_mode");
    prevMode_ = Bound(Get(modeCaption_), "prev_mode");
    periodPlate_ = Bound(panel, "back/plates/inet");
    SetVisible(periodPlate_, false);
    nextPeriod_ = Bound(Get(periodPlate_), "next_inet");
    prevPeriod_ = Bound(Get(periodPlate_), "prev_inet");
    switch_ = Bound(panel, "back/switch");
    SetEnabled(switch_, false);
    heading_ = Bound(panel, "back/caption1");
    pagePlate_ = Bound(panel, "back/plates/page");
    currentPage_ = Bound(Get(pagePlate_), "curp");
    pageCount_ = Bound(Get(pagePlate_), "maxp");
    nextPage_ = Bound(Get(pagePlate_), "next_page");
    prevPage_ = Bound(Get(pagePlate_), "prev_page");
    connecting_ = ref<PanelControl>(panel ? panel->FindChild<PanelControl>("connecting") : nullptr);
    SetVisible(connecting_, false);
}

// The index needs no range check: it starts at 0 and is changed only through Step, which stays
// within the table.
bool HSholder::ModeIsOnline() const { return qhCommon::kScoreModes[mode_].online; }

const char* HSholder::ModeKey() const { return qhCommon::kScoreModes[mode_].key; }

// The lists are emptied before the store is looked up, so a missing store or table shows blank
// rows and not the previous mode's scores.
void HSholder::LoadLocal() {
    names_.clear();
    scores_.clear();
    playerPlace_ = -1;
    ProfileCommon* common = Profile::Exists() ? Profile::Instance()->GetCommon() : nullptr;
    ProfileScores* tables = common ? common->GetScores() : nullptr;
    if (!tables) return;
    names_ = tables->GetNames(ModeKey());
    scores_ = tables->GetScores(ModeKey());
    playerPlace_ = tables->GetPlayerPlace(ModeKey());
}

// There are three cases: local scores are read anew, online ones are copied from a configured
// client, and an online page without a configured client keeps the lists it has. The captions are
// updated in all three.
void HSholder::Refresh() {
    if (!ModeIsOnline() || localPage_) {
        LoadLocal();
        FirstPage();
    } else if (Client()->IsConfigured()) {
        FillOnline();
    }
    ShowCaptions();
}

void HSholder::ShowCaptions() {
    const bool online = ModeIsOnline();
    SetVisible(periodPlate_, online && !localPage_);
    SetEnabled(switch_, online);
    SetText(modeCaption_, qhCommon::kScoreModes[mode_].textId);
    SetText(periodPlate_, highscores::kPeriods[period_].textId);
    // The switch names the page a click leads to, while the heading below names the page being
    // shown.
    SetText(switch_, localPage_ ? "$ID_GLOBAL" : "$ID_LOCAL");
    SetText(heading_, online && !localPage_ ? "$ID_GLOBALSCORES" : "$ID_LOCALSCORES");
}

void HSholder::FillOnline() {
    const int32_t period = highscores::kPeriods[period_].code;
    OnlineScores* client = Client();
    const int32_t count = client->GetEntryCount(period, ModeKey());
    names_.clear();
    scores_.clear();
    for (int32_t i = 0; i < count; ++i) {
        std::u16string name;
        int32_t score = 0;
        int32_t id = 0;
        // An entry the client can't give is left out of both lists, so a name and its score keep
        // the same index.
        if (!client->GetEntry(period, ModeKey(), i, &name, &score, &id)) continue;
        names_.push_back(name);
        scores_.push_back(score);
    }
    playerPlace_ = client->GetPlayerPlace(period, ModeKey());
    FirstPage();
}

// lastPage_ is a zero-based index. With 10 rows, 25 entries give 2 - 0 = 2, 20 entries give 2 - 1
// = 1, and no entries give 0 - 1 = -1.
void HSholder::FirstPage() {
    page_ = 0;
    const int32_t rows = GetRows();
    const auto entries = static_cast<int32_t>(names_.size());
    // Without rows there is nothing to page: no page at all.
    if (rows == 0) lastPage_ = -1;
    else lastPage_ = entries / rows - (entries % rows == 0 ? 1 : 0);
    ShowPage(0);
}

// The rows follow the argument but the buttons and the page number follow page_, so callers set
// page_ to the same value first. On page 2 with 10 rows, row 3 shows entry 23.
void HSholder::ShowPage(int32_t page) {
    const int32_t rows = GetRows();
    const int32_t first = page * rows;
    const auto count = static_cast<int32_t>(names_.size());
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t entry = first + i;
        const bool shown = entry < count;
        // The player's place is compared with the zero-based entry index; -1, meaning no place,
        // matches no row.
        const uint32_t colour =
            playerPlace_ >= first && playerPlace_ < first + rows && playerPlace_ == entry ? kHighlightColour
                                                                                          : kNormalColour;
        if (PanelControl* row = Get(rows_[i])) {
            row->SetVisible(shown);
            if (shown) {
                row->SetTextW(names_[entry].c_str());
                row->SetColor(colour, 0);
            }
        }
        if (PanelControl* cell = Get(cells_[i])) {
            // The score list is checked on its own, so a name without a score shows an empty cell
            // instead of reading past the end.
            const bool scored = shown && entry < static_cast<int32_t>(scores_.size());
            cell->SetVisible(scored);
            if (scored) {
                cell->SetText(StrFormat("%i", scores_[entry]));
                cell->SetColor(colour, 0);
            }
        }
    }
    SetEnabled(prevPage_, page_ != 0);
    SetEnabled(nextPage_, page_ < lastPage_);
    SetText(currentPage_, StrFormat("%i", page_ + 1));
    // A last page of -1 or 0 both read as one page, so an empty table shows "1" of "1".
    SetText(pageCount_, StrFormat("%i", lastPage_ > 0 ? lastPage_ + 1 : 1));
}

void HSholder::NextPage() {
    // This also stops on an empty table, where page 0 is already above the last page of -1.
    if (page_ >= lastPage_) return;
    ++page_;
    ShowPage(page_);
}

void HSholder::PrevPage() {
    if (page_ <= 0) return;
    --page_;
    ShowPage(page_);
}

// Only the mode changes: the period and the choice of local or online page carry over to the new
// mode.
void HSholder::StepMode(int32_t direction) {
    mode_ = Step(mode_, direction, kModeCount);
    Refresh();
}

void HSholder::StepPeriod(int32_t direction) {
    period_ = Step(period_, direction, kPeriodCount);
    Refresh();
}

// The flag is flipped before Refresh, which reads it to choose the source. The server file is
// loaded only on the way from local to online, in a mode kept online, and while the client is
// unconfigured, so later switches reuse the connection.
void HSholder::ToggleOnline() {
    const bool wasLocal = localPage_;
    localPage_ = !localPage_;
    OnlineScores* client = Client();
    if (wasLocal && ModeIsOnline() && !client->IsConfigured()) {
        qhApplication::Instance()->LoadData("data/%%/server.xml");
        // Only a client the file configured ends its chain with signal 16;
        // without one, "connecting" would never go again.
        if (client->IsConfigured()) SetVisible(connecting_, true);
    }
    Refresh();
}

// In a mode without online scores the local list stays on screen, but the cleared flag means that
// stepping to an online mode then shows the global table.
void HSholder::OnOnlineScores(int32_t) {
    SetVisible(connecting_, false);
    localPage_ = false;
    if (ModeIsOnline()) FillOnline();
    ShowCaptions();
}

// ---- the callbacks ----

namespace highscores {

void Created(PaneObject* panel) {
    if (!panel) return;
    auto* holder = new HSholder();
    // The panel owns the holder from here on.
    panel->SetCustomData(holder);
    holder->Bind(panel);
    holder->Refresh();
}

void Action(PanelControl* control) {
    // A panel with no custom data, or with data of another type, gives a null holder and the click
    // is ignored.
    PaneObject* panel = control ? control->GetPanel() : nullptr;
    auto* holder = panel ? dynamic_cast<HSholder*>(panel->GetCustomData()) : nullptr;
    if (!holder) return;
    const char* name = control->GetName();
    if (StrStartsWith(name, "switch")) {
        holder->ToggleOnline();
        return;
    }
    const bool next = StrStartsWith(name, "next");
    if (!next && !StrStartsWith(name, "prev")) return;
    // The sixth character names what steps; a shorter name steps nothing.
    if (std::strlen(name) < 6) return;
    const int32_t direction = next ? 1 : -1;
    // Both prefixes are four letters and an underscore, so index 5 is the first letter after it:
    // "next_mode" gives 'm', "prev_inet" gives 'i', "next_page" gives 'p'.
    switch (name[5]) {
    case 'm':
        holder->StepMode(direction);
        break;
    case 'i':
        holder->StepPeriod(direction);
        break;
    case 'p':
        if (next) holder->NextPage();
        else holder->PrevPage();
        break;
    default:
        break;
    }
}

}  // namespace highscores

// ---- the server element ----

void serverLoad::Begin(ILoadable*, IElementLoad* element) {
    if (!element) return;
    // Copied at once: the walker's texts do not outlive the next read.
    std::string values[3];
    const char* names[3] = {"val", "url", "portal"};
    for (int i = 0; i < 3; ++i) {
        const char* text = element->Attribute(names[i]).AsString();
        // One missing attribute ends the call before the client is touched, so it stays
        // unconfigured and ToggleOnline doesn't show "connecting".
        if (!text) return;
        values[i] = text;
    }
    OnlineScores* client = Client();
    // A client that is already configured keeps its server; a further element neither replaces it
    // nor starts a second chain.
    if (client->IsConfigured()) return;
    // A malformed server leaves an unusable connection: the chain then ends
    // at once with the error, and signal 16 still comes.
    client->Configure(values[0].c_str(), values[1].c_str(), values[2].c_str());
    client->Request(kOnlineChain);
}
