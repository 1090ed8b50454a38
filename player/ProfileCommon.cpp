#include "player/ProfileCommon.h"

#include <cstdio>

ProfileCommon::ProfileCommon() : scores_(std::make_unique<ProfileScores>()) {}

ProfileCommon::~ProfileCommon() = default;

const char* ProfileCommon::GetModeName(int32_t mode) {
    thread_local char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Mode%i", mode);
    return buffer;
}

const char* ProfileCommon::GetAddOnName(const char** version) {
    (void)version;
    return nullptr;
}

bool ProfileCommon::AddScore(const char* key, int32_t score) { return scores_ && scores_->AddScore(key, score); }
