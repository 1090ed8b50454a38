/*
 * Runs the boarded basement doorway as a small state machine held in booleans. Enter rebuilds
 * those booleans and the pictures from saved flags; after that each click that advances the puzzle
 * changes a boolean, its scene flag and the matching nodes together, so a later visit shows the
 * same state. OnZoneClick splits on whether an item is held: empty-handed clicks give hints and
 * open the door, held items remove boards or put the ladder and lamp in place. The boards must go
 * before the door, and the door before the ladder, while the lamp can be hung at any time. Clicks
 * not handled here go to the base class.
 */
#include "scenes/ch2/Side.h"

#include <cstdio>

#include "audio/SoundManager.h"
#include "core/Mouse.h"
#include "game/GameFlags.h"
#include "game/SceneFactory.h"
#include "game/qhInventory.h"
#include "scenes/ch2/Chapter2.h"
#include "ui/PanelControl.h"

namespace {

qhAdventure* MakeSide() { return new qhAdvCh2_Side(); }

SceneClassRegistration s_qhAdvCh2_Side("qhAdvCh2_Side", &MakeSide);

constexpr const char* kDoorway = "zone_goto_Corridor1";
constexpr const char* kBoardZone = "zone_board_";

// The diary: the boards; the lamp and the ladder the open door asks for.
constexpr int32_t kBoardsClue = 0;
constexpr int32_t kLampClue = 2;
constexpr int32_t kLadderClue = 3;

// A null node gives false, so callers can pass a zone without checking it first.
bool NameContains(const TransformNode* node, const char* part) {
    return node && std::string(node->GetName()).find(part) != std::string::npos;
}

// A board's node or flag name: the pattern with the board's index.
std::string Board(const char* pattern, int32_t index) {
    // The longest pattern used here, "zone_board_%i", makes 12 characters for a one-digit index;
    // snprintf cuts a longer name short instead of running past the buffer.
    char name[32];
    std::snprintf(name, sizeof name, pattern, static_cast<int>(index));
    return name;
}

// The lit look of the lamp, shown only when the lamp is hung and the yard light is on; Enter and
// the hanging of the lamp both go through this list.
const char* const kLightPictures[] = {"bg_Lamp_on", "bg_Lightshadow", "bg_lidht1", "bg_lidht2"};

}  // namespace

int32_t qhAdvCh2_Side::BoardIndexOf(const std::string& name) {
    // "zone_board_" is 11 characters: the index is the one that follows.
    if (name.size() < 12 || name.find(kBoardZone) == std::string::npos) return -1;
    // For "zone_board_2" the character at 11 is '2', which gives 2; "zone_board_7" gives -1,
    // because '7' is not below '0' + 4. Callers may therefore use a result of 0 or more directly
    // as an index into boardRemoved_.
    const char digit = name[11];
    return digit >= '0' && digit < '0' + kBoards ? digit - '0' : -1;
}

void qhAdvCh2_Side::Enter(std::string scene, int32_t chapter, std::string extra) {
    // Taken before the base call, so that the check after it can stop Enter from touching members
    // if the scene did not survive.
    ref<qhLevel> self(this);
    qhAdventure::Enter(std::move(scene), chapter, std::move(extra));
    if (!self.IsValid()) return;
    boardsOut_ = ch2::IsSceneSet("m_doski_out");
    doorOpened_ = ch2::IsSceneSet("m_door_opened");
    stair_ = ch2::IsSceneSet("m_stair_on");
    lamp_ = ch2::IsSceneSet("m_lamp_on");
    for (int32_t i = 0; i < kBoards; ++i)
        boardRemoved_[i] = ch2::IsSceneSet(Board("m_doski_%i", i).c_str());
    SetGlobalFlag("ch2_ManorHO1_unloked", 1);
    // The yard light starts on; the fuse box's left switch turns it.
    if (GetGlobalFlag("ch2_Side_Light_on") == -1) SetGlobalFlag("ch2_Side_Light_on", 1);
    // Must come after the default above, or a first visit would read the light as off. The value
    // is not read again until the next Enter.
    light_ = ch2::IsSet("ch2_Side_Light_on");
    ch2::ShowNode(this, "bg_Basement_open", doorOpened_);
    ch2::ShowNode(this, "bg_Basement_shut", !doorOpened_);
    // The hung lamp's own picture ignores the yard light: with the lamp in and the light off, this
    // one shows and the lit pictures stay hidden.
    ch2::ShowNode(this, "bg_lamp_off", lamp_);
    for (const char* picture : kLightPictures) ch2::ShowNode(this, picture, light_ && lamp_);
    // The doorway zone's visibility follows the ladder alone. Whether the doorway leads down is
    // decided by WayDown in the click handlers, which also answer for the doorway before the
    // ladder is in.
    ch2::ShowNode(this, kDoorway, stair_);
    ch2::ShowNode(this, "bg_stair", stair_);
    for (int32_t i = 0; i < kBoards; ++i) {
        ch2::ShowNode(this, Board("bg_board_0%i", i).c_str(), !boardRemoved_[i]);
        ch2::ShowNode(this, Board("zone_board_%i", i).c_str(), !boardRemoved_[i]);
    }
}

bool qhAdvCh2_Side::OnZoneClick(TransformNode* zone, TransformNode* held) {
    return held ? OnClickHeld(zone, held) : OnClickEmpty(zone);
}

bool qhAdvCh2_Side::OnClickEmpty(TransformNode* zone) {
    // While boards remain, the doorway answers just as a board does, so the door cannot be opened
    // early.
    if ((NameContains(zone, kBoardZone) || ch2::Named(zone, kDoorway)) && !boardsOut_) {
        ShowHintText("$ID_CH2_Side_doski", 2, true);
        qhInventory::Instance()->AddNeeded("lom");
        ch2::Clue(kBoardsClue);
        return true;
    }
    // This press only opens the door and is used up by it; going down takes a further press, which
    // by then finds doorOpened_ set.
    if (ch2::Named(zone, kDoorway) && !doorOpened_ && boardsOut_) {
        doorOpened_ = true;
        ch2::SetOwnFlag(this, "m_door_opened", 1);
        ch2::ShowNode(this, "bg_Basement_open", true);
        ch2::PlayOn(this, "bg_Basement_open", "fadein", 0.5f);
        ch2::ShowNode(this, "bg_Basement_shut", false);
        PlaySoundEffect("ch2_door", -1.0f);
        ch2::ClueDone(kBoardsClue);
        ch2::Clue(kLampClue);
        ch2::Clue(kLadderClue);
        return true;
    }
    // With the door open and the lamp hung but no ladder, WayDown is false and the doorway
    // explains itself. Once all three are true the press falls through to the base class below.
    if (ch2::Named(zone, kDoorway) && doorOpened_ && !WayDown()) {
        AnswerDoorway();
        return true;
    }
    if (ch2::Named(zone, "zone_lamp") && !lamp_) {
        ShowTutorialText("$ID_CH2_Side_Lamp");
        qhInventory::Instance()->AddNeeded("lamp");
        return true;
    }
    return qhAdventure::OnZoneClick(zone, nullptr);
}

void qhAdvCh2_Side::AnswerDoorway() {
    // What is still missing, the lamp first; the yard light only picks the
    // words: lit, the lamp shows the drop that the ladder must bridge.
    qhInventory* inventory = qhInventory::Instance();
    if (!lamp_) {
        inventory->AddNeeded("lamp");
        if (stair_)
            ShowHintText("$ID_CH2_Side_StairDark", 3, true);
        else
            ShowHintText("$ID_CH2_Side_Dark", 2, true);
        return;
    }
    // The only caller comes here with the door open and WayDown false, so with the lamp in, the
    // ladder must be what is missing.
    inventory->AddNeeded("stair");
    if (light_)
        ShowHintText("$ID_CH2_Side_Stair", 3, true);
    else
        ShowHintText("$ID_CH2_Side_Dark", 2, true);
}

bool qhAdvCh2_Side::OnClickHeld(TransformNode* zone, TransformNode* held) {
    const std::string item = held->GetName();
    // Every zone goes to RemoveBoard while boards remain, so a press that misses the boards is
    // answered there and not by the base class.
    if (item == "lom" && !boardsOut_) return RemoveBoard(zone);
    // The lamp is not required, so ladder and lamp can go in either order once the door is open.
    if (item == "stair" && ch2::Named(zone, kDoorway) && doorOpened_ && !stair_) {
        stair_ = true;
        ch2::SetOwnFlag(this, "m_stair_on", 1);
        ch2::ClueDone(kLadderClue);
        ch2::ShowNode(this, kDoorway, true);
        ch2::ShowNode(this, "bg_stair", true);
        ch2::PlayOn(this, "bg_stair", "fadein", 0.5f);
        ReleaseHeldItem(false);
        PlaySoundEffect("ch2_stair", -1.0f);
        return true;
    }
    if (item == "lamp" && ch2::Named(zone, "zone_lamp") && !lamp_) {
        lamp_ = true;
        ch2::SetOwnFlag(this, "m_lamp_on", 1);
        ch2::ClueDone(kLampClue);
        ch2::ShowNode(this, "bg_lamp_off", true);
        ch2::PlayOn(this, "bg_lamp_off", "fadein", 0.5f);
        // Hung with the yard light off, the lamp gets neither lit pictures nor sound; Enter shows
        // the pictures on a later visit that finds the light on.
        if (light_) {
            for (const char* picture : kLightPictures) {
                ch2::ShowNode(this, picture, true);
                ch2::PlayOn(this, picture, "fadein", 0.5f);
            }
            PlaySoundEffect("ch2_lamp", -1.0f);
        }
        ReleaseHeldItem(false);
        return true;
    }
    // Until the way down is ready the doorway takes nothing else (a press
    // there gets the game's refusal, and the item goes back to the bar).
    if (ch2::Named(zone, kDoorway) && doorOpened_ && !WayDown()) return true;
    return qhAdventure::OnZoneClick(zone, held);
}

bool qhAdvCh2_Side::RemoveBoard(TransformNode* zone) {
    int32_t index = -1;
    // Removing a board hides its zone, so the visibility test skips zones that are already done
    // with.
    if (zone && zone->IsOwnVisible() && NameContains(zone, kBoardZone)) index = BoardIndexOf(zone->GetName());
    // The negative test has to come first: it keeps -1 from being used as an index.
    if (index < 0 || boardRemoved_[index]) {
        index = -1;
        // Over the doorway the crowbar takes the first board still in place.
        if (Mouse* mouse = Mouse::Instance(); mouse && Hits(FindNode(kDoorway), mouse->GetPosition())) {
            // With boards 0 and 1 gone this picks 2; the loop ends as soon as index is no longer
            // negative.
            for (int32_t i = 0; i < kBoards && index < 0; ++i)
                if (!boardRemoved_[i]) index = i;
        }
    }
    if (index >= 0) {
        ch2::PlayOn(this, Board("bg_board_0%i", index).c_str(), "fadeout", 0.5f);
        boardRemoved_[index] = true;
        ch2::ShowNode(this, Board("zone_board_%i", index).c_str(), false);
        ch2::SetOwnFlag(this, Board("m_doski_%i", index).c_str(), 1);
        PlaySoundEffect("ch2_doski", -1.0f);
    }
    // The crowbar stays in hand while boards are left, so one pick-up can clear them all. After
    // the third board left is 1 and nothing is released; after the fourth it is 0, the saved flag
    // is set and the crowbar goes back to the bar.
    int32_t left = 0;
    for (bool removed : boardRemoved_) left += removed ? 0 : 1;
    if (left == 0) {
        boardsOut_ = true;
        ch2::SetOwnFlag(this, "m_doski_out", 1);
        ReleaseHeldItem(true);
    } else if (index < 0) {
        // No board under the crowbar: it goes back to the bar, nothing else.
        ReleaseHeldItem(true);
    }
    return true;
}
