// The game's data shared by all players: it adds nothing of its own to
// "common.dat" and declares the local score tables, one per score mode.
#pragma once

#include "player/ProfileCommon.h"

class qhCommon : public ProfileCommon {
public:
    struct ScoreMode {
        const char* textId;  // shown by the high-score screen
        const char* key;     // the table's key
        bool online;
    };
    static const ScoreMode kScoreModes[3];

    // The factory installed with Profile::SetCommonFactory.
    static ProfileCommon* Create() { return new qhCommon(); }

    // The score tables in the order of kScoreModes, then the definition file
    // "data/levels/scores.xml" (with an application only). True.
    bool Init(const char* dataTag) override;
    bool Save(Saver&) override { return true; }
    bool Load(Saver&) override { return true; }
};
