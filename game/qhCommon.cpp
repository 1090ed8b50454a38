/*
 * Adds one score table per mode before the score definitions are loaded, and reports success even
 * when there are no scores or no application.
 */
#include "game/qhCommon.h"

#include "app/Application.h"

const qhCommon::ScoreMode qhCommon::kScoreModes[3] = {
    {"$ID_ADVENTURE", "adv", false},
    {"$ID_MODE0", "m0", true},
    {"$ID_MODE1", "m1", true},
};

bool qhCommon::Init(const char*) {
    ProfileScores* scores = GetScores();
    if (!scores) return true;
    for (const ScoreMode& mode : kScoreModes) scores->AddTable(mode.key, mode.online);
    if (Application* app = Application::Get()) app->LoadData("data/levels/scores.xml");
    return true;
}
