// The walk driver's expectations (`expect ...`): the level, flags, items,
// nodes shown, the sounds and texts since the last step, the player's
// location, the diary's clues, published values and the pause count.
#include "tools/qhwalk/Walk.h"

#include "game/GameFlags.h"
#include "game/PublishedValues.h"
#include "game/qhDiary.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "tools/qhwalk/WalkInternal.h"

namespace walk {

// Picks the check by the first word and returns true when it holds. Each branch tests its argument
// count and numbers first and fails with the usage text and the step as written, then compares
// what it read with what was asked. The form `got == v || Fail(...)` calls Fail only on a
// mismatch, so a passing check leaves no failure behind, and it depends on Fail returning false.
bool Walk::Expect(const std::vector<std::string>& a) {
    if (a.empty()) return Fail("expect WHAT", "nothing");
    const std::string& what = a[0];
    int32_t v = 0, n = 0;
    qhUnique* player = qhUnique::Current();
    // Exact match on the whole rest of a log line after its first word: with prefix `snd` and name
    // `bell`, a line `x snd bell` matches and `x snd bell2` does not. A line without a space is
    // compared whole, because npos + 1 wraps to 0.
    auto since = [this](const std::string& prefix, const std::string& name) {
        for (const std::string& line : stepLog_) {
            const std::string tail = line.substr(line.find(' ') + 1);
            if (tail == prefix + " " + name) return true;
        }
        return false;
    };
    // Builds the "got" part of a failed sound or text check: lines `x snd a` and `x snd b` give
    // `a,b`, and no line of that kind gives `none`.
    auto seen = [this](const std::string& prefix) {
        std::string out;
        for (const std::string& line : stepLog_) {
            const std::string tail = line.substr(line.find(' ') + 1);
            if (tail.rfind(prefix + " ", 0) == 0) out += (out.empty() ? "" : ",") + tail.substr(prefix.size() + 1);
        }
        return out.empty() ? std::string("none") : out;
    };
    if (what == "level") {
        if (a.size() < 2 || a.size() > 3) return Fail("expect level NAME [N]", step_);
        qhLevel* level = CurrentLevel();
        // With no level the name reads `none` and the chapter 0, so `expect level none` passes
        // exactly then, unless a level itself bears that name.
        const std::string got = level ? level->GetSceneName() : "none";
        if (got != a[1]) return Fail("level " + a[1], got);
        if (a.size() == 3) {
            if (!ToInt(a[2], &n)) return Fail("a chapter", a[2]);
            const int32_t chapter = level ? level->GetChapter() : 0;
            if (chapter != n) return Fail("chapter " + a[2], std::to_string(chapter));
        }
        return true;
    }
    if (what == "flag") {
        if (a.size() != 3 || !ToInt(a[2], &v)) return Fail("expect flag F V", step_);
        const int32_t got = GetGlobalFlag(a[1].c_str());
        return got == v || Fail(a[1] + "=" + a[2], std::to_string(got));
    }
    if (what == "sceneflag") {
        if (a.size() != 5 || !ToInt(a[2], &n) || !ToInt(a[4], &v)) return Fail("expect sceneflag SCENE N F V", step_);
        if (!player) return Fail("a player", "none");
        // A flag with no record reads as 0, so expecting 0 passes for a scene that has stored
        // nothing. The loop runs to the end, so if several records match, the last one holding the
        // flag counts.
        int32_t got = 0;
        for (const qhUnique::SceneRecord& r : player->GetSceneRecords()) {
            if (r.scene != a[1] || r.chapter != n) continue;
            auto it = r.flags.find(a[3]);
            if (it != r.flags.end()) got = it->second;
        }
        return got == v || Fail(a[1] + " " + a[3] + "=" + a[4], std::to_string(got));
    }
    // Must stay ahead of the general item branch below, which would look up `*` as an item's name.
    if (what == "no-item" && a.size() == 2 && a[1] == "*") {
        // The bar is empty: no record of any item.
        std::string got;
        if (qhInventory::Exists())
            for (const auto& record : qhInventory::Instance()->GetRecords())
                got += (got.empty() ? "" : ", ") + record.name;
        return got.empty() || Fail("no item", got);
    }
    if (what == "item" || what == "no-item") {
        if (a.size() != 2) return Fail("expect " + what + " NAME", step_);
        // Without an inventory there is no item: `no-item` passes and `item` fails, and Instance()
        // is not called.
        const bool has = qhInventory::Exists() && qhInventory::Instance()->FindRecord(a[1]) != nullptr;
        if (what == "item") return has || Fail("item " + a[1], "none");
        return !has || Fail("no item " + a[1], "the item");
    }
    if (what == "held") {
        if (a.size() != 2) return Fail("expect held NAME|none", step_);
        qhAdventure* scene = CurrentScene();
        TransformNode* held = scene ? scene->GetHeldItem() : nullptr;
        // `none` stands both for no scene and for empty hands, so `expect held none` passes in
        // either case.
        const std::string got = held ? held->GetName() : "none";
        return got == a[1] || Fail("held " + a[1], got);
    }
    // Both spellings are brought to one path and one wanted state, so the test below is written
    // once.
    if (what == "visible" || what == "hidden" || what == "node") {
        // `expect node PATH visible|hidden` says the same as `expect visible|hidden PATH`.
        std::string path, state = what;
        if (what == "node") {
            if (a.size() != 3 || (a[2] != "visible" && a[2] != "hidden")) return Fail("expect node PATH visible|hidden", step_);
            path = a[1];
            state = a[2];
        } else {
            if (a.size() != 2) return Fail("expect " + what + " PATH", step_);
            path = a[1];
        }
        TransformNode* node = Find(path);
        // A path that finds no node counts as not shown: `hidden` passes for it, while `visible`
        // fails with "no such node" rather than "hidden". A misspelt path therefore goes unnoticed
        // by `hidden`.
        const bool shown = node && Shown(node);
        if (state == "visible") return shown || Fail(path + " visible", node ? "hidden" : "no such node");
        return !shown || Fail(path + " hidden", "visible");
    }
    if (what == "sound") {
        if (a.size() != 2) return Fail("expect sound NAME", step_);
        return since("snd", a[1]) || Fail("sound " + a[1], seen("snd"));
    }
    if (what == "text") {
        if (a.size() != 2) return Fail("expect text ID", step_);
        return since("text", a[1]) || Fail("text " + a[1], seen("text"));
    }
    if (what == "location") {
        if (a.size() != 3 || !ToInt(a[2], &n)) return Fail("expect location SCENE N", step_);
        if (!player) return Fail("a player", "none");
        const std::string got = player->GetLocationScene() + " " + std::to_string(player->GetLocationChapter());
        // The chapter is compared as text after ToInt has checked it, so it must be written as
        // std::to_string writes it: `3` matches chapter 3, `03` does not.
        return got == a[1] + " " + a[2] || Fail("location " + a[1] + " " + a[2], got);
    }
    if (what == "saved-location") {
        // What the player's file holds: read back by the save-reload just before.
        if (a.size() != 3 || !ToInt(a[2], &n)) return Fail("expect saved-location SCENE N", step_);
        // The fields read below are the same live ones `expect location` reads. Only the order
        // makes them the file's contents, so any other last verb is refused rather than compared.
        if (lastVerb_ != "save-reload") return Fail("a save-reload before it", lastVerb_.empty() ? "none" : lastVerb_);
        if (!player) return Fail("a player", "none");
        const std::string got = player->GetLocationScene() + " " + std::to_string(player->GetLocationChapter());
        return got == a[1] + " " + a[2] || Fail("saved location " + a[1] + " " + a[2], got);
    }
    if (what == "clue") {
        // The diary's clue N of the current chapter in one of its four states.
        static const char* const kStates[] = {"unseen", "active", "early", "done"};
        // Stays -1 for a wrong argument count as well as an unknown state word. The test of it
        // below comes first in its condition, so a[1] is not read when it may be absent.
        int32_t state = -1;
        if (a.size() == 3)
            for (int32_t i = 0; i < 4; ++i)
                if (a[2] == kStates[i]) state = i;
        if (state < 0 || !ToInt(a[1], &n) || n < 0 || n >= qhDiaryNS::kClueCount)
            return Fail("expect clue N (0-19) unseen|active|early|done", step_);
        if (!qhDiary::Exists()) return Fail("a diary", "none");
        // The stored number is the index into kStates, so the order of the names is fixed: 0
        // unseen, 1 active, 2 early, 3 done. A number outside 0 to 3 is reported as it is.
        const int32_t got = qhDiary::Instance()->GetState().clues[static_cast<size_t>(n)];
        return got == state || Fail("clue " + a[1] + " " + a[2], got >= 0 && got < 4 ? kStates[got] : std::to_string(got));
    }
    if (what == "value") {
        // A value a scene or minigame publishes (game/PublishedValues.h).
        const std::string& op = a.size() == 4 ? a[2] : std::string();
        if ((op != "=" && op != "!=" && op != "<" && op != ">") || !ToInt(a[3], &v))
            return Fail("expect value NAME =|!=|<|> N", step_);
        if (!published::IsKnown(a[1])) return Fail("a published value " + a[1], "none of that name");
        int32_t got = 0;
        // A known name may have no value at the moment. That fails for each operator, `!=`
        // included, and is reported apart from an unknown name, so a typo can be told from a check
        // made at the wrong time.
        if (!published::Read(a[1], &got)) return Fail("value " + a[1] + " " + op + " " + a[3], "no value now");
        const bool ok = op == "=" ? got == v : op == "!=" ? got != v : op == "<" ? got < v : got > v;
        return ok || Fail("value " + a[1] + " " + op + " " + a[3], std::to_string(got));
    }
    if (what == "pause") {
        if (a.size() != 2 || !ToInt(a[1], &v)) return Fail("expect pause N", step_);
        const int32_t got = GetGlobalPauseCount();
        return got == v || Fail("pause " + a[1], std::to_string(got));
    }
    // Reached only when no branch above took the word. A new kind of expectation needs its name
    // added to this list too.
    return Fail("level, flag, sceneflag, item, no-item, held, visible, hidden, node, sound, text, location, "
                "saved-location, clue, value or pause",
                what);
}

}  // namespace walk
