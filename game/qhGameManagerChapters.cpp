// The game manager's chapters, music, cursors and hover reactions, as stand-ins
// until their own part of the game: each records its call (core/StandIn.h).
// ChangeChapter keeps the chapter and never has anything to load, SetCursor
// keeps the requested kind, GetDifficulty reads the player's.
#include <string>

#include "core/StandIn.h"
#include "game/qhGameManager.h"
#include "game/qhUnique.h"

bool qhGameManager::ChangeChapter(int32_t chapter, std::unique_ptr<GameCommand>&) {
    StandInRecord("qhGameManager::ChangeChapter " + std::to_string(chapter));
    if (chapter >= 1) chapter_ = chapter;
    return true;
}

void qhGameManager::PlayChapterMusic(int32_t chapter, bool forced) {
    StandInRecord("qhGameManager::PlayChapterMusic " + std::to_string(chapter) + (forced ? " forced" : ""));
}

void qhGameManager::StopMusic(bool hold) {
    musicPauseTimer_ = -1.0f;
    musicHeld_ = hold;
    musicPlaying_ = false;
    StandInRecord(std::string("qhGameManager::StopMusic") + (hold ? " hold" : ""));
}

int32_t qhGameManager::GetDifficulty() const {
    const qhUnique* player = qhUnique::Current();
    return player ? player->GetDifficulty() : -1;
}

void qhGameManager::LoadCursors() { StandInRecord("qhGameManager::LoadCursors"); }

void qhGameManager::SetCursor(int32_t kind) {
    if (kind == 14) kind = 0;
    requestedCursor_ = kind;
    if (cursorCounter_ < 0) cursorCounter_ = 0;
    StandInRecord("qhGameManager::SetCursor " + std::to_string(kind));
}

void qhGameManager::ConnectHoverSignals() { StandInRecord("qhGameManager::ConnectHoverSignals"); }


// Not built yet: the chapters' own part of the game fills these in.
void qhGameManager::ApplyCursor(int32_t kind) { StandInRecord("qhGameManager::ApplyCursor " + std::to_string(kind)); }
void qhGameManager::OnHoverEnter(PanelControl*) {}
void qhGameManager::OnHoverLeave(PanelControl*) {}
void qhGameManager::SetDifficulty(int32_t difficulty) {
    if (qhUnique* player = qhUnique::Current()) player->SetDifficulty(difficulty);
}
void qhGameManager::OnChapterLoadingShown(TransformNode*) {}
void qhGameManager::OnChapterLoaded() {}
void qhGameManager::OnMusicEnded() { musicPlaying_ = false; }
void qhGameManager::RunAfterMovie(PaneObject*) {}
void qhGameManager::IntroStep() {}
void qhGameManager::StartRain() {}
void qhGameManager::StopRain() { rainHandle_ = -1; }
