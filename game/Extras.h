// The extras' named callbacks (comics, soundtrack, wallpapers); the
// named-callback table (game/GameCallbacks.h) registers them. The wallpaper
// choice lives in WalktroughManager.
#pragma once

#include <cstdint>

class PaneObject;
class PanelControl;

namespace extras {

// The comic pages run from 1 to kComicPages; the wallpapers from 0 to
// kWallpaperCount - 1.
constexpr int32_t kComicPages = 36;
constexpr int32_t kWallpaperCount = 8;

void ComixCreated(PaneObject* panel);        // "Comix_create"
void ComixNextPrev(PanelControl* control);   // "Comix_nextprev"
void SoundCreated(PaneObject* panel);        // "Sound_create"
void SoundButton(PanelControl* control);     // "SoundBtn"
void WallpapersCreated(PaneObject* panel);   // "Wallpapers_create"
void WallNextPrev(PanelControl* control);    // "Wall_nextprev"
void QuestionButton(PanelControl* control);  // "QUESTION_BTN"

// Previews the wallpaper of the index (below 0: the current one) on the open
// "Wallpapers" panel.
void ShowWallpaper(int32_t index);
// Hands the chosen wallpaper (index and size of WalktroughManager) to the
// desktop: "wallpapers/" + its file beside the executable.
void InstallWallpaper();
// The file of a wallpaper (index 0..7; null outside), large or small.
const char* WallpaperFile(int32_t index, bool large);

// The comic page shown (kept between visits), and its reset to page 1 (tests).
int32_t GetComicPage();
void ResetComicPage();

}  // namespace extras
