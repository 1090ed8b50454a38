/*
 * Runs a puzzle of letter wheels whose state is one zero-based letter index per wheel, kept in
 * letters_. Enter reads whether the writing is translated, sets each wheel to its start letter and
 * checks for a solution; after that each accepted click moves one wheel on and checks again.
 * SetLetter is where an index is wrapped and the visible letter node changed, so the picture and
 * letters_ stay in step. When all indexes are 0, two delayed calls follow one another: the first
 * shows the panel, the second leaves for the guard.
 */
#include "scenes/ch6/BloodMG.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/Log.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhGameManager.h"
#include "scenes/ch6/GuardCloseup.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

qhAdventure* MakeBloodMG() { return new qhAdvCh3_BloodMG(); }

SceneClassRegistration s_qhAdvCh3_BloodMG("qhAdvCh3_BloodMG", &MakeBloodMG);

constexpr const char* kWheel = "zone_l";
// A wheel's index is the one character after "zone_l".
constexpr size_t kWheelDigit = 6;
// A letter node's name longer than this ("Letter_1_3_s") marks the wheel's start letter.
constexpr size_t kPlainLetterName = 10;
constexpr const char* kSolvedPanel = "Main_ch6_puzzle-base-mini-game";

constexpr float kPanelAfter = 0.5f;
constexpr float kReturnAfterPanel = 1.5f;
// Outlasts the whole chain: the panel comes at 0.5 s and the return 1.5 s later, at 2.0 s, so no
// wheel can be turned in between.
constexpr float kSolvedBlock = 2.1f;

bool Contains(const TransformNode* node, const char* part) {
    return node && std::strstr(node->GetName(), part) != nullptr;
}

// The wheel's letter nodes ("Letter_<wheel>_*", or the data's lower-case
// "letter_<wheel>_*" when it has none), in the order the pane holds them.
std::vector<PanelControl*> WheelLetters(PaneObject* pane, int32_t wheel) {
    const std::string upper = StrFormat("Letter_%i_*", wheel);
    std::vector<PanelControl*> nodes = pane->FindChildren<PanelControl>(upper.c_str(), true);
    if (!nodes.empty()) return nodes;
    const std::string lower = StrFormat("letter_%i_*", wheel);
    return pane->FindChildren<PanelControl>(lower.c_str(), true);
}

// The wheel's letter n (from 1), either case.
PanelControl* WheelLetter(PaneObject* pane, int32_t wheel, int32_t n) {
    const std::string upper = StrFormat("Letter_%i_%i*", wheel, n);
    if (PanelControl* node = pane->FindChild<PanelControl>(upper.c_str())) return node;
    const std::string lower = StrFormat("letter_%i_%i*", wheel, n);
    return pane->FindChild<PanelControl>(lower.c_str());
}

}  // namespace

void qhAdvCh3_BloodMG::Enter(std::string scene, int32_t chapter, std::string extra) {
    ref<qhLevel> self(this);
    qhAdvCh6::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    translated_ = GetGlobalFlag("ch6_Blood_Translated") > 0;
    ch6::ShowNode(this, "bg_list", translated_);
    InitLetters();
    CheckSolved();
}

bool qhAdvCh3_BloodMG::OnZoneClick(TransformNode* zone, TransformNode* held) {
    if (!held) {
        if (!translated_ && Contains(zone, "zone_text")) return AskForTranslation();
        if (Contains(zone, kWheel)) return translated_ ? TurnWheel(zone) : RefuseWheel();
    }
    return qhAdvCh6::OnZoneClick(zone, held);
}

bool qhAdvCh3_BloodMG::AskForTranslation() {
    ShowHintText("$ID_CH6_Blood_Text_click", 3, true);
    return true;
}

bool qhAdvCh3_BloodMG::RefuseWheel() {
    ShowTutorialText("$ID_CH6_Blood_Before_Translate");
    return true;
}

bool qhAdvCh3_BloodMG::TurnWheel(TransformNode* zone) {
    const std::string name = zone->GetName();
    const char digit = name.size() > kWheelDigit ? name[kWheelDigit] : '\0';
    const bool isDigit = std::isdigit(static_cast<unsigned char>(digit)) != 0;
    // Anything but a digit becomes an index just past the end, so the one range check below
    // refuses it too. "zone_l2" gives k = 2, the third wheel, whose nodes are named "Letter_3_*":
    // zones count from 0, letter nodes from 1.
    const size_t k = isDigit ? static_cast<size_t>(digit - '0') : letters_.size();
    if (k >= letters_.size()) {
        LogPrintf("blood letters: %s names no wheel of %zu, nothing turns", name.c_str(), letters_.size());
        return true;
    }
    RemoveHighlight(zone, true);
    // May pass one beyond the last letter; SetLetter wraps it. On a wheel of five letters, index 4
    // becomes 5 and is stored as 0.
    SetLetter(k, letters_[k] + 1);
    CheckSolved();
    return true;
}

void qhAdvCh3_BloodMG::InitLetters() {
    letters_.clear();
    PaneObject* pane = GetMainPane();
    if (!pane) return;
    const size_t wheels = pane->FindChildren<PanelControl>("zone_l*", true).size();
    for (size_t i = 0; i < wheels; ++i) {
        // Nothing stores the wheels: each entry starts them afresh.
        const int32_t v = GetSceneFlag(StrFormat("m_letter%zu", i));
        // The slot has to exist before SetLetter runs, which ignores a wheel outside letters_ and
        // writes the final index back into it.
        letters_.push_back(v);
        SetLetter(i, v);
    }
}

void qhAdvCh3_BloodMG::SetLetter(size_t k, int32_t v) {
    PaneObject* pane = GetMainPane();
    if (!pane || k >= letters_.size()) return;
    const int32_t wheel = static_cast<int32_t>(k) + 1;
    const std::vector<PanelControl*> nodes = WheelLetters(pane, wheel);
    // With no stored letter the wheel starts at its marked node. "Letter_1_3" has 10 characters
    // and is plain, "Letter_1_3_s" has 12 and is marked; as the third node found it gives v = 2.
    // With no marked node v stays 1, the second letter.
    if (v < 0) {
        v = 1;
        const auto marked = std::find_if(nodes.begin(), nodes.end(), [](const PanelControl* node) {
            return node && std::strlen(node->GetName()) > kPlainLetterName;
        });
        if (marked != nodes.end()) v = static_cast<int32_t>(marked - nodes.begin());
    }
    for (PanelControl* node : nodes)
        if (node) node->SetVisible(false);
    // Also catches the default of 1 on a wheel with a single letter, which then rests at 0.
    if (v >= static_cast<int32_t>(nodes.size())) v = 0;
    letters_[k] = v;
    // The node is looked up by its number, not by its place in nodes, so a marked start letter
    // comes out right only if the pane holds the letters in number order.
    if (PanelControl* shown = WheelLetter(pane, wheel, v + 1)) shown->SetVisible(true);
}

void qhAdvCh3_BloodMG::CheckSolved() {
    if (std::any_of(letters_.begin(), letters_.end(), [](int32_t v) { return v != 0; })) return;
    qhGameManager* manager = qhGameManager::Instance();
    manager->CallLater(kPanelAfter, 0, &qhAdvCh3_BloodMG::ShowSolvedPanel, this);
    manager->BlockInput(kSolvedBlock);
    LockInputFor(kSolvedBlock);
    // Set at once instead of in the delayed calls, so the solved state does not depend on the
    // panel or the return.
    SetGlobalFlag("ch6_vampire_puzzle_complete", 1);
    ch6::PlayOn(this, "bg_list", "fadeout", 0.5f);
}

void qhAdvCh3_BloodMG::ShowSolvedPanel(int32_t) {
    // The return is scheduled before the panel is tried, so a panel that cannot be added is logged
    // and the player still gets back to the guard.
    qhGameManager::Instance()->CallLater(kReturnAfterPanel, 0, &qhAdvCh3_BloodMG::ReturnToVampireGuard, this);
    if (!PanelManager::Instance()->AddPanel(kSolvedPanel, nullptr)) LogPrintf("panel not found:%s", kSolvedPanel);
}

void qhAdvCh3_BloodMG::ReturnToVampireGuard(int32_t) { ch6::ReturnToVampireGuard(this); }
