#include "player/OnlineScores.h"

#include "core/StandIn.h"

void OnlineScores::Update() { StandInRecord("OnlineScores::Update"); }
