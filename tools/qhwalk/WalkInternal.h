// What the walk driver's files share (Walk.cpp: the run and its frames;
// WalkPointer.cpp; WalkSight.cpp; WalkZones.cpp; WalkSettle.cpp;
// WalkSteps.cpp; WalkExpect.cpp; WalkFile.cpp): the input events a step
// feeds, the reading of a step's words, the scene manifests of the run, and
// the game's current level as the steps look at it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/qhAdventure.h"
#include "game/qhApplication.h"
#include "game/qhLevel.h"
#include "platform/win/InputScript.h"
#include "tools/qhwalk/Walk.h"
#include "tools/scenekit/Manifest.h"

namespace walk {

using platform::win::ScriptEvent;

// The scene manifests of the run (WalkZones.cpp).
struct Walk::Scenes {
    std::deque<scenekit::Tree> trees;  // one a folder; the manifests stay where they are
    std::map<std::string, const scenekit::Manifest*> byPanel;
    std::string fault;  // a folder that could not be read: what the walk by sight fails with
    std::map<std::string, const scenekit::Manifest*> byRel;  // the last folder's of each name
    // The folders laid over each other as the run's data was made from them
    // (a fixture's scenes beside the data's): made when first asked for.
    std::unique_ptr<scenekit::Tree> laid;
};

struct Walk::Pending {
    int offset = 0;  // frames after the feeding started
    ScriptEvent event;
};

// A walk line without its comment and trailing blanks.
inline std::string StripComment(std::string line) {
    if (const size_t hash = line.find('#'); hash != std::string::npos && (hash == 0 || line[hash - 1] == ' '))
        line = line.substr(0, hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    return line;
}

inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            // A quoted name may hold blanks ("bg_Layer 1").
            ++i;
            while (i < line.size() && line[i] != '"') word += line[i++];
            if (i < line.size()) ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        out.push_back(word);
    }
    return out;
}

inline bool ToInt(const std::string& text, int32_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0') return false;
    *out = static_cast<int32_t>(value);
    return true;
}

inline bool ToFloat(const std::string& text, float* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

inline qhLevel* CurrentLevel() {
    return qhApplication::Exists() ? qhApplication::Instance()->GetCurrentLevel() : nullptr;
}
inline qhAdventure* CurrentScene() { return dynamic_cast<qhAdventure*>(CurrentLevel()); }

// Seen: the node and every parent shown.
inline bool Shown(TransformNode* node) {
    for (TransformNode* n = node; n; n = n->GetParent())
        if (!n->IsVisible(false)) return false;
    return node != nullptr;
}

inline ScriptEvent Event(ScriptEvent::Kind kind) {
    ScriptEvent e;
    e.kind = kind;
    return e;
}

}  // namespace walk
