// The diary's clues held to their deeds after every step, as their manifests
// give them (`clue N "text" done=...`): a clue is crossed out at its deed,
// not before it and not never. A clue the game crosses out (done, or done
// before it was learned) must have its deed done; a learned clue whose deed
// is done must be crossed out; and when its chapter ends (the player's place
// is stored in another chapter, the story or the bonus chapter is complete,
// or another chapter's clues take the diary) no learned clue is left open.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/GameFlags.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "tools/qhwalk/Walk.h"
#include "tools/qhwalk/WalkInternal.h"

namespace walk {

namespace {

constexpr int32_t kActive = 1;
constexpr int32_t kDoneEarly = 2;
constexpr int32_t kDone = 3;
constexpr int32_t kGameChapters = 9;
constexpr int32_t kStoryEnd = 6;  // the chapter whose end completes the story
constexpr int32_t kBonus = 8;

// The game chapter whose clues the diary holds; -1 for none.
int32_t GameChapterOfDiary(int32_t diaryChapter) {
    for (int32_t g = 0; g < kGameChapters; ++g)
        if (qhDiary::DiaryChapterOf(g) == diaryChapter) return g;
    return -1;
}

// A flag of a scene of the chapter, -1 when unset (as the game reads its flags).
int32_t SceneFlag(const std::string& scene, int32_t chapter, const std::string& flag) {
    // The scene on show keeps its stage to itself until it is left.
    if (flag == "$m_stage") {
        auto* level = dynamic_cast<qhAdventure*>(CurrentLevel());
        if (level && level->GetSceneName() == scene && level->GetChapter() == chapter) return level->GetStage();
    }
    const qhUnique* player = qhUnique::Current();
    if (!player) return -1;
    for (const qhUnique::SceneRecord& r : player->GetSceneRecords()) {
        if (r.scene != scene || r.chapter != chapter) continue;
        auto it = r.flags.find(flag);
        if (it != r.flags.end()) return it->second;
    }
    return -1;
}

// The first part of the deed not done ("flag F at V (N or more)"); empty when
// the whole deed is done. `met` gets the last part read.
std::string Unmet(const std::vector<scenekit::ClueDeed>& all, int32_t chapter, std::string* met) {
    for (const scenekit::ClueDeed& deed : all) {
        if (!deed.item.empty()) {
            const bool whole = qhInventory::Exists() && qhInventory::Instance()->IsComplete(deed.item);
            if (!whole) return "item " + deed.item + " not whole on the bar";
            *met = (met->empty() ? "" : *met + " and ") + "item " + deed.item + " whole on the bar";
            continue;
        }
        const int32_t got =
            deed.scene.empty() ? GetGlobalFlag(deed.flag.c_str()) : SceneFlag(deed.scene, chapter, deed.flag);
        const std::string part = (deed.scene.empty() ? "flag " : "sceneflag " + deed.scene + " ") + deed.flag +
                                 " at " + std::to_string(got) + " (" + std::to_string(deed.atLeast) + " or more)";
        if (got < deed.atLeast) return part;
        *met = met->empty() ? part : *met + " and " + part;
    }
    return std::string();
}

// Its chapter is over: a scene of it has stored the player's place in
// another chapter (a minigame opened on its own leaves the place as it was),
// or the story or the bonus chapter is complete.
bool ChapterOver(int32_t chapter) {
    const qhUnique* player = qhUnique::Current();
    const auto* level = dynamic_cast<qhAdventure*>(CurrentLevel());
    if (player && level && level->GetChapter() == chapter && player->GetLocationChapter() > 0 &&
        player->GetLocationChapter() != chapter)
        return true;
    if (chapter == kStoryEnd && GetGlobalFlag("GameComplete") > 0) return true;
    return chapter == kBonus && GetGlobalFlag("HarloweComplete") > 0;
}

// The first clue of the chapter learned and not crossed out, as the failure's
// "expected" part; empty for none. A clue settled since (its story entry
// written) is not open: a step may settle it and end its chapter, whose
// clues the next one's then replace.
std::string OpenClue(const std::map<std::string, const scenekit::Manifest*>& byRel, int32_t chapter,
                     const std::array<int32_t, 20>& clues) {
    const int32_t story = qhDiary::StoryChapterOf(chapter);
    const std::vector<int32_t>* entries =
        story >= 0 ? &qhDiary::Instance()->GetState().story[static_cast<size_t>(story)] : nullptr;
    for (const auto& [rel, m] : byRel) {
        if (m->chapter != chapter) continue;
        for (const scenekit::DiaryText& clue : m->clues)
            if (clues[static_cast<size_t>(clue.index)] == kActive &&
                !(entries && static_cast<size_t>(clue.index) < entries->size() &&
                  (*entries)[static_cast<size_t>(clue.index)] != 0))
                return "clue " + std::to_string(clue.index) + " of chapter " + std::to_string(chapter) + " (" + rel +
                       ":" + std::to_string(clue.line) + ") crossed out by its chapter's end";
    }
    return std::string();
}

}  // namespace

void Walk::RememberClues() {
    if (!qhDiary::Exists()) return;
    const qhDiaryNS& state = qhDiary::Instance()->GetState();
    cluesChapter_ = state.chapter;
    for (size_t i = 0; i < cluesBefore_.size(); ++i) cluesBefore_[i] = state.clues[i];
}

bool Walk::CluesHeldToDeeds() {
    if (!qhDiary::Exists() || options_.sceneDirs.empty()) return true;
    // A walk that set the game's state by hand (`given`) has deeds done by
    // no one and clues learned over them: it is not held to them.
    if (flagsGiven_) {
        RememberClues();
        return true;
    }
    const qhDiaryNS& state = qhDiary::Instance()->GetState();
    const int32_t chapter = GameChapterOfDiary(state.chapter);
    ReadScenes();
    // Another chapter starts from a clean list; the one before had ended,
    // unless the walk left it for a board of its own or the menu (the test
    // buttons, a new game), which ends no chapter a player played.
    if (state.chapter != cluesChapter_) {
        const bool jumped = lastVerb_ == "start-mg" || lastVerb_ == "new-game" || lastVerb_ == "menu";
        const std::string open =
            jumped ? std::string() : OpenClue(scenes_->byRel, GameChapterOfDiary(cluesChapter_), cluesBefore_);
        if (!open.empty()) return Fail(open, "it still open");
        cluesBefore_.fill(0);
    }
    const std::array<int32_t, 20> before = cluesBefore_;
    RememberClues();
    if (chapter <= 0) return true;
    for (const auto& [rel, m] : scenes_->byRel) {
        if (m->chapter != chapter) continue;
        for (const scenekit::DiaryText& clue : m->clues) {
            const int32_t now = state.clues[static_cast<size_t>(clue.index)];
            const int32_t was = before[static_cast<size_t>(clue.index)];
            const std::string what = "clue " + std::to_string(clue.index) + " of chapter " + std::to_string(chapter) +
                                     " (" + rel + ":" + std::to_string(clue.line) + ")";
            const bool crossed = now == kDone || now == kDoneEarly;
            if (!crossed) {
                // Learned and open: its deed must still be to do.
                if (now != kActive) continue;
                for (const std::vector<scenekit::ClueDeed>& all : clue.done) {
                    std::string met;
                    if (Unmet(all, chapter, &met).empty())
                        return Fail(what + " crossed out at its deed", "it still open with " + met);
                }
                continue;
            }
            if (was == kDone || was == kDoneEarly) continue;
            if (clue.done.empty()) return Fail(what + " crossed out by its deed, done=", "crossed out, no deed given");
            std::string unmet;
            for (const std::vector<scenekit::ClueDeed>& all : clue.done) {
                std::string met;
                unmet = Unmet(all, chapter, &met);
                if (unmet.empty()) break;
            }
            if (!unmet.empty()) return Fail(what + " crossed out only after its deed", "crossed out with " + unmet);
        }
    }
    if (!ChapterOver(chapter)) return true;
    const std::string open = OpenClue(scenes_->byRel, chapter, state.clues);
    return open.empty() || Fail(open, "it still open");
}

}  // namespace walk
