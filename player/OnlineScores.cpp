#include "player/OnlineScores.h"

#include "core/StandIn.h"
#include "core/app/Application.h"

namespace {
// The application's frame polls the client, once it exists.
struct InstallOnlinePoll {
    InstallOnlinePoll() {
        SetOnlinePoll([] {
            if (OnlineScores::Exists()) OnlineScores::Instance()->Update();
        });
    }
} s_installOnlinePoll;
}  // namespace

// Stand-ins until the client is built: never configured, no tables.
OnlineScores::OnlineScores() = default;
OnlineScores::~OnlineScores() = default;
bool OnlineScores::Configure(const char*, const char*, const char*) { return false; }
bool OnlineScores::IsConfigured() const { return false; }
void OnlineScores::Close() {}
bool OnlineScores::Request(int32_t) { return false; }
void OnlineScores::AddEntry(int32_t, const char*, const std::u16string&, int32_t, int32_t) {}
int32_t OnlineScores::GetEntryCount(int32_t, const char*) const { return 0; }
bool OnlineScores::GetEntry(int32_t, const char*, int32_t, std::u16string* name, int32_t* score, int32_t* id) const {
    if (name) name->clear();
    if (score) *score = 0;
    if (id) *id = 0;
    return false;
}
int32_t OnlineScores::GetPlayerPlace(int32_t, const char*) const { return -1; }
void OnlineScores::AddEntry(int32_t, int32_t, const std::u16string&, int32_t, int32_t) {}
int32_t OnlineScores::GetEntryCount(int32_t, int32_t) const { return 0; }
bool OnlineScores::GetEntry(int32_t p, int32_t, int32_t i, std::u16string* name, int32_t* score, int32_t* id) const {
    return GetEntry(p, "", i, name, score, id);
}
int32_t OnlineScores::GetPlayerPlace(int32_t, int32_t) const { return -1; }
void OnlineScores::Update() { StandInRecord("OnlineScores::Update"); }
bool OnlineScores::HasError() const { return false; }
bool OnlineScores::IsDone() const { return false; }
bool OnlineScores::IsBusy() const { return false; }
void OnlineScores::SetBirthmark(const char*) {}
