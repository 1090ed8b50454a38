/*
 * Supplies the defaults a game's shared data class inherits, and owns the score tables that
 * outside callers reach through it.
 */
#include "player/ProfileCommon.h"

#include <cstdio>

#include "player/OnlineScores.h"

ProfileCommon::ProfileCommon() : scores_(std::make_unique<ProfileScores>()) {}

ProfileCommon::~ProfileCommon() = default;

bool ProfileCommon::ExportScores(OnlineScores* online) {
    if (!scores_) return false;
    // Having no client to fill counts as success.
    if (!online) return true;
    scores_->ForEachOnlineEntry([online](const std::string& key, const ScoreEntry& entry) {
        if (entry.id != 0) online->AddEntry(kOnlineUpload, key.c_str(), entry.name, entry.score, entry.id);
    });
    return true;
}

const char* ProfileCommon::GetModeName(int32_t mode) {
    // One buffer per thread; "Mode", at most 11 characters of number and the terminator need 16
    // bytes.
    thread_local char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Mode%i", mode);
    return buffer;
}

const char* ProfileCommon::GetAddOnName(const char** version) {
    (void)version;
    return nullptr;
}

bool ProfileCommon::AddScore(const char* key, int32_t score) { return scores_ && scores_->AddScore(key, score); }
