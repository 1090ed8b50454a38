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

void OnlineScores::Update() { StandInRecord("OnlineScores::Update"); }
