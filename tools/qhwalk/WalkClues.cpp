// The diary's clues held to their deeds after every step: a clue the game
// has crossed out (done, or done before it was learned) must have its deed
// done, as its manifest gives it (`clue N "text" done=...`), so that no clue
// reads as settled while what it asks for is still to do.
#include <array>
#include <string>

#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "tools/qhwalk/Walk.h"
#include "tools/qhwalk/WalkInternal.h"

namespace walk {

namespace {

constexpr int32_t kDoneEarly = 2;
constexpr int32_t kDone = 3;
constexpr int32_t kGameChapters = 9;

// The game chapter whose clues the diary holds; -1 for none.
int32_t GameChapterOfDiary(int32_t diaryChapter) {
    for (int32_t g = 0; g < kGameChapters; ++g)
        if (qhDiary::DiaryChapterOf(g) == diaryChapter) return g;
    return -1;
}

int32_t SceneFlag(const std::string& scene, int32_t chapter, const std::string& flag) {
    // The scene on show keeps its stage to itself until it is left.
    if (flag == "$m_stage") {
        auto* level = dynamic_cast<qhAdventure*>(CurrentLevel());
        if (level && level->GetSceneName() == scene && level->GetChapter() == chapter) return level->GetStage();
    }
    const qhUnique* player = qhUnique::Current();
    if (!player) return 0;
    for (const qhUnique::SceneRecord& r : player->GetSceneRecords()) {
        if (r.scene != scene || r.chapter != chapter) continue;
        auto it = r.flags.find(flag);
        if (it != r.flags.end()) return it->second;
    }
    return 0;
}

// Every part of the item on the bar.
bool WholeOnTheBar(const std::string& item) { return qhInventory::Exists() && qhInventory::Instance()->IsComplete(item); }

}  // namespace

void Walk::RememberClues() {
    if (!qhDiary::Exists()) return;
    const qhDiaryNS& state = qhDiary::Instance()->GetState();
    cluesChapter_ = state.chapter;
    for (size_t i = 0; i < cluesBefore_.size(); ++i) cluesBefore_[i] = state.clues[i];
}

bool Walk::CluesHeldToDeeds() {
    if (!qhDiary::Exists() || options_.sceneDirs.empty()) return true;
    const qhDiaryNS& state = qhDiary::Instance()->GetState();
    const int32_t chapter = GameChapterOfDiary(state.chapter);
    // Another chapter starts from a clean list.
    if (state.chapter != cluesChapter_) cluesBefore_.fill(0);
    const std::array<int32_t, 20> before = cluesBefore_;
    RememberClues();
    if (chapter <= 0) return true;
    ReadScenes();
    for (const auto& [rel, m] : scenes_->byRel) {
        if (m->chapter != chapter) continue;
        for (const scenekit::DiaryText& clue : m->clues) {
            const int32_t now = state.clues[static_cast<size_t>(clue.index)];
            const int32_t was = before[static_cast<size_t>(clue.index)];
            if ((now != kDone && now != kDoneEarly) || was == kDone || was == kDoneEarly) continue;
            const std::string what = "clue " + std::to_string(clue.index) + " of chapter " + std::to_string(chapter) +
                                     " (" + rel + ":" + std::to_string(clue.line) + ")";
            if (clue.done.empty()) return Fail(what + " crossed out by its deed, done=", "crossed out, no deed given");
            std::string unmet;
            for (const std::vector<scenekit::ClueDeed>& all : clue.done) {
                unmet.clear();
                for (const scenekit::ClueDeed& deed : all) {
                    if (!deed.item.empty()) {
                        if (WholeOnTheBar(deed.item)) continue;
                        unmet = "item " + deed.item + " not whole on the bar";
                        break;
                    }
                    const int32_t got = deed.scene.empty() ? GetGlobalFlag(deed.flag.c_str())
                                                           : SceneFlag(deed.scene, chapter, deed.flag);
                    if (got >= deed.atLeast) continue;
                    unmet = (deed.scene.empty() ? "flag " : "sceneflag " + deed.scene + " ") + deed.flag + " at " +
                            std::to_string(got) + " (" + std::to_string(deed.atLeast) + " or more)";
                    break;
                }
                if (unmet.empty()) break;
            }
            if (!unmet.empty()) return Fail(what + " crossed out only after its deed", "crossed out with " + unmet);
        }
    }
    return true;
}

}  // namespace walk
