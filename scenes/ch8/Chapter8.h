// What chapter 8's scenes (the bonus chapter: a building lit by torches,
// its entrance and locked door, the dormitory and its fireplace, the
// canteen, the reliquary, the secret room and their searches) share: the
// chapter base `qhAdventureCh8`, which carries fire from torch to torch on
// a bundle of straw, the straw's clock, and the node, flag and diary
// helpers the chapter's click tables are written in.
//
// The straw. A plain straw ("ch8_straw") held to a burning torch becomes
// "ch8_burning_straw" in the bar; it burns for 10 s of play in scenes whose
// clock runs and survives one change of scene. Held to an unlit torch it
// lights it for good and is used up. The clock (burn time and scene count)
// lives outside the scenes, for the program's life: it is never saved nor
// reset, and starts past both limits, so that a burning straw found in a
// loaded game goes out in the first scene entered.
//
// Torches. A torch is a zone "zone_fakel<n>" (n one digit), lit while the
// scene flag "fakel<n>_" is set; its flames are the nodes of the scene's
// "Main_" panel whose names hold "fakel<n>_", kept 5000 up and left of
// their places while it is unlit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/qhAdventure.h"
#include "scenes/SceneShorthands.h"

class PanelControl;

namespace ch8 {

using shorthand::Clue;
using shorthand::ClueDone;
using shorthand::IsSceneSet;
using shorthand::IsSet;
using shorthand::Named;
using shorthand::PlayOn;
using shorthand::SetOwnFlag;
using shorthand::ShowNode;

// The straw's items.
constexpr const char* kStraw = "ch8_straw";
constexpr const char* kBurningStraw = "ch8_burning_straw";

// A lit straw burns this long in scenes whose clock runs...
constexpr float kStrawSeconds = 10.0f;
// ...and goes out on entering a scene once this many scenes were entered
// since it was lit.
constexpr int32_t kStrawScenes = 1;
// Where the clock starts with the program: past both limits.
constexpr float kStrawIdleSeconds = 10000.0f;
constexpr int32_t kStrawIdleScenes = 500;

// The program-wide straw clock: seconds burnt and scenes entered since the
// straw was lit.
float StrawBurnTime();
int32_t StrawSceneCount();
// Both values as given: a test's start (the program's is kStrawIdle*).
void SetStrawClock(float burnTime, int32_t sceneCount);

// The diary's clues of the chapter, named by what settles them (each is
// settled with "activate first").
enum ChapterClue : int32_t {
    kClueDoorLocked = 0,      // entering "Entrance"; the door opened
    kClueKeyInLock = 1,       // entering "EntranceDoor"; the key pushed out
    kClueKeyBehindGrate = 2,  // the key pushed out; the door opened
    kClueOil = 3,             // entering "Reliquaire"; oil taken from the press
    kCluePress = 4,           // entering "Reliquaire"; oil taken from the press
    kClueEmblemOnWall = 5,    // entering "Reliquaire"; the emblem knocked down
    kClueWallText = 6,        // entering "Reliquaire"; a wall text read with the mirror
    kClueUnreadText = 7,      // a wall text clicked without the mirror; one read with it
    kClueSecondText = 8,      // the second wall text read; the emblem knocked down
    kClueGlue = 9,            // the emblem knocked down; the emblem glued
    kClueBrokenEmblem = 10,   // the emblem knocked down; the jigsaw won
    kClueWholeEmblem = 11,    // the jigsaw won; the emblem glued
    kClueEmblemPlace = 12,    // entering "Secret"; the emblem placed
    kClueWeb = 13,            // entering "Secret"; the web swept
    kClueDishes = 14,         // entering "Secret"; both dishes filled
    kClueSecretOil = 15,      // entering "Secret"; oil taken from the press
    kClueBehindWeb = 16,      // the web swept; the text read
};

// The chapter's words for its click tables: a hint (two variants, cycling),
// a text popup, a sound at its own volume, an item's silhouette in the bar.
void Hint(qhLevel* scene, const char* id);
void Text(qhLevel* scene, const char* id);
void Sound(const char* name);
void Need(const char* item);
// The highlights of the scene's node of that name (nothing without one).
void HO(qhAdventure* scene, const char* node, bool particle, bool checkFlag, bool forced);
void HS(qhAdventure* scene, const char* node, bool follow, bool checkFlag, bool forced);
void Unhighlight(qhAdventure* scene, const char* node, bool setFlag);

// The torch number of a zone whose name holds "zone_fakel" and a digit
// after it; -1 for any other node.
int32_t TorchNumber(const TransformNode* zone);

}  // namespace ch8

class qhAdventureCh8 : public qhAdventure {
public:
    // The base's frame; while the straw's clock runs here, the frame's time
    // is burnt, and past 10 s the straw goes out ("$ID_CH8_Straw_off_time").
    bool Update(float dt) override;
    // The base's entry; a burning straw in the bar starts this scene's
    // clock and counts the scene (the second scene puts it out,
    // "$ID_CH8_Straw_off_speed"); unlit torches' flames go out of sight;
    // with a torch burning, the torches' loop plays.
    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    // Torch zones: a hint with nothing in hand, the burning straw lights an
    // unlit torch, a plain straw catches fire at a lit one (unless the bar
    // holds a burning straw already). The rest goes to the base.
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    // Every node below the "Main_" panel, all depths, whose name holds the
    // text, in tree order (none without a "Main_" panel: close-ups).
    std::vector<PanelControl*> FindMainNodes(const char* text) const;
    // "fakel<n>_".
    static std::string TorchPrefix(int32_t n);
    // The flames of the prefix moved out of sight (-5000, -5000).
    void HideTorchNodes(const std::string& prefix);
    // Lights the torch of the prefix for good (nothing when it burns): its
    // scene flag, its flames back (faded in when animate), the loop; the
    // clock stops in this scene.
    void LightTorch(const std::string& prefix, bool animate);
    // The burning straw goes out: it rises and fades where it is, and
    // leaves the bar or the hand. The plain straw stays.
    void PutOutStraw();
    // A plain straw caught fire at a fire source of the zone: the held
    // straw goes back to the bar, a burning one flies in from the zone, and
    // the clock starts again here. No sound and no check of the bar.
    void KindleStraw(TransformNode* zone);

    // Whether this scene's straw clock runs.
    bool IsStrawBurning() const { return burning_; }

private:
    // The scene flag of the torch prefix is set.
    bool TorchLit(const std::string& prefix) const;
    bool OnTorchClick(TransformNode* zone, int32_t torch, TransformNode* held);

    bool burning_ = false;
};
