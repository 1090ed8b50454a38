// The game's data shared by all players, streamed into "common.dat" after the
// store's own values, followed by the local score tables. The game derives
// its own class and installs a factory for it (Profile::SetCommonFactory).
#pragma once

#include <cstdint>
#include <memory>

#include "player/ProfileScores.h"
#include "player/Saver.h"

class OnlineScores;

class ProfileCommon : public Saver {
public:
    ProfileCommon();
    ~ProfileCommon() override;

    virtual bool Init(const char* dataTag) = 0;
    virtual bool Save(Saver& stream) = 0;
    virtual bool Load(Saver& stream) = 0;
    // Hands every entry of a player (id not 0) of the online tables to the
    // client's upload table; false without score tables.
    virtual bool ExportScores(OnlineScores* online);
    // "Mode%i" with the number, in a buffer of the calling thread that the
    // next call on it overwrites.
    virtual const char* GetModeName(int32_t mode);
    // The add-on's name sent with score requests; null: none.
    virtual const char* GetAddOnName(const char** version);

    // Forwards to the score tables.
    bool AddScore(const char* key, int32_t score);
    ProfileScores* GetScores() const { return scores_.get(); }

private:
    std::unique_ptr<ProfileScores> scores_;
};
