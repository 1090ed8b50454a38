// The walk driver's steps: a line read into its verb and words and run, and
// what the verbs do beyond pointer input (WalkPointer.cpp): keys and text,
// items used, objects found, the game's state given, a new game, a
// save-reload, a shot; the puzzle solvers by name.
#include "tools/qhwalk/Walk.h"

#include <cctype>
#include <filesystem>
#include <map>

#include "core/Functors.h"
#include "game/GameFlags.h"
#include "game/qhGameManager.h"
#include "game/qhInventory.h"
#include "game/qhUnique.h"
#include "gfx/Gfx_DX8.h"
#include "platform/d3d/D3D.h"
#include "platform/sys/PngWrite.h"
#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "tools/qhwalk/WalkInternal.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace walk {

namespace {

// The map lives inside the function, so it is built on first use and a solver can be registered
// during static initialisation of another source without depending on the order in which globals
// are built.
std::map<std::string, Solver>& Solvers() {
    static std::map<std::string, Solver> solvers;
    return solvers;
}

}  // namespace

// A second registration under the same name replaces the first.
void RegisterSolver(const std::string& name, Solver solver) { Solvers()[name] = std::move(solver); }

// Null when no solver has that name. The pointer leads into the map, and std::map keeps its
// elements in place, so it stays valid when other solvers are registered later.
const Solver* FindSolver(const std::string& name) {
    auto it = Solvers().find(name);
    return it == Solvers().end() ? nullptr : &it->second;
}

// The first failure of a step wins: a later call leaves the text alone and still returns false.
// That lets an outer method add its own general Fail after an inner one without hiding the nearer
// cause. With where_ "a:3" and step_ "click Door" the text reads "a:3: click Door: expected node
// Door, got none".
bool Walk::Fail(const std::string& expected, const std::string& got) {
    if (failure_.empty()) {
        failure_ = (where_.empty() ? std::string("step") : where_) + ": " + step_ + ": expected " + expected +
                   ", got " + got;
    }
    return false;
}

// The sense is turned round from Fail: true means there were misses and the step has failed.
// Misses "a" and "b" are reported together as "miss a; miss b".
bool Walk::MissFails() {
    if (misses_.empty()) return false;
    std::string got;
    for (const std::string& m : misses_) got += (got.empty() ? "" : "; ") + std::string("miss ") + m;
    return !Fail("no miss", got);
}

// Runs one line and then holds the game to the standing checks. Their order matters: the verb, the
// settling, the clues, the search list, the frame limit, the misses, and last the probe of the
// scene. The first that fails ends the step, and its text is the one kept in failure_.
bool Walk::Step(const std::string& raw, const std::string& where) {
    failure_.clear();
    where_ = where;
    std::string line = StripComment(raw);
    bool settle = true;
    // A trailing & asks for no settling after the step: "click Door &" runs as "click Door" with
    // settle false, and the next step meets the game still in motion. The spaces before the & go
    // too, so step_ reads cleanly in messages.
    if (!line.empty() && line.back() == '&') {
        settle = false;
        line.pop_back();
        while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    step_ = line;
    std::vector<std::string> words = Words(line);
    // A blank line, or one holding just a comment, succeeds here before it is logged or touches
    // the step log.
    if (words.empty()) return true;
    if (options_.log) *options_.log << frame_ << " " << raw << "\n";
    // Sounds and texts are asked for since the last step that was no expectation.
    // A label is no step: what the step before it brought stays asked for.
    if (words[0] != "expect" && words[0] != "label") {
        stepLog_.clear();
        lastVerb_ = words[0];
    }
    // Expectations and labels still run once the game has ended, so a walk can check what its last
    // step left behind.
    if (!running_ && words[0] != "expect" && words[0] != "label") return Fail("a running game", "none");
    const std::string verb = words[0];
    words.erase(words.begin());
    // Run gets settle by pointer because some verbs switch it off for themselves. It is never
    // switched on there, so a trailing & holds whatever the verb.
    if (!Run(verb, words, &settle)) return false;
    if (settle && verb != "wait" && !Settle(line)) return false;
    if (!CluesHeldToDeeds()) return false;
    if (settle && verb != "wait" && !SearchHeldToItsList()) return false;
    // Zero means no limit. The count is compared after the step has run, so a long step can pass
    // the limit before it is reported; a count equal to the limit still passes.
    if (options_.maxFrames && frame_ > options_.maxFrames)
        return Fail("the walk within " + std::to_string(options_.maxFrames) + " frames", std::to_string(frame_));
    if (MissFails()) return false;
    // The scene as the step left it, settled: every labelled zone answers.
    if (settle && verb != "wait" && !ProbeAnswers()) return Fail("the game running", "it quit");
    return true;
}

// Here a holds the words after the verb. Each branch returns its own result, so a line reaches the
// last Fail when its verb matches none of them.
bool Walk::Run(const std::string& verb, const std::vector<std::string>& a, bool* settle) {
    // A wrong count records its failure at once. Where a branch then calls Fail with its usage
    // text, the count stays as the message, and the usage shows when the count was right but a
    // word was not a number.
    auto arity = [&](size_t n) { return a.size() == n || Fail(std::to_string(n) + " arguments", std::to_string(a.size())); };
    if (verb == "new-game") return arity(0) && NewGame();
    if (verb == "start" || verb == "start-mg") {
        int32_t chapter = 0;
        if (!arity(2) || !ToInt(a[1], &chapter)) return Fail("NAME N", step_);
        // The pause the menu holds is released as its start button does; a
        // scene holds none, and a release there would leave the count below
        // zero under a minigame, which does not heal it as a scene does.
        if (GetGlobalPauseCount() > 0) SetGlobalPause(false);
        if (verb == "start") qhGameManager::Instance()->StartAdventure(a[0], chapter, true);
        else qhGameManager::Instance()->StartMinigame(a[0], chapter, true);
        return Frames(1) || Fail("the game running", "it quit");
    }
    if (verb == "given") return Given(a);
    if (verb == "click" || verb == "rclick") {
        const int button = verb == "click" ? 0 : 1;
        // At a point of the game picture: boards with no node per cell.
        float x = 0, y = 0;
        if (a.size() == 2 && ToFloat(a[0], &x) && ToFloat(a[1], &y))
            return ClickAt(math::vector2(x, y), button) || Fail("the game running", "it quit");
        if (a.size() != 1) return Fail("[PANEL/]PATH or X Y", step_);
        TransformNode* node = Find(a[0]);
        if (!node) return Fail("node " + a[0], "none");
        return ClickNode(node, button);
    }
    if (verb == "drag") {
        float x = 0, y = 0, x2 = 0, y2 = 0;
        if (a.size() == 4 && ToFloat(a[0], &x) && ToFloat(a[1], &y) && ToFloat(a[2], &x2) && ToFloat(a[3], &y2))
            return DragBetween(math::vector2(x, y), math::vector2(x2, y2));
        if (a.size() != 3 || !ToFloat(a[1], &x) || !ToFloat(a[2], &y)) return Fail("PATH X Y or X1 Y1 X2 Y2", step_);
        return Drag(a[0], x, y);
    }
    // Nothing to do here: the settling is what Step does after any verb that leaves settle on.
    if (verb == "settle") return arity(0);
    if (verb == "settle-limit") {
        float seconds = 0;
        // Written as a negated comparison so that a NaN is refused along with zero and negatives.
        if (!arity(1) || !ToFloat(a[0], &seconds) || !(seconds > 0)) return Fail("seconds above 0", step_);
        *settle = false;
        settleSeconds_ = seconds;
        return true;
    }
    // A walk file's first step, taken before the start (RunFile).
    if (verb == "seed") return Fail("seed N as the walk's first step", step_);
    if (verb == "include") return Fail("include in a walk file (RunFile)", step_);
    if (verb == "label") {
        *settle = false;
        if (!arity(1)) return false;
        Note("label " + a[0]);
        return true;
    }
    if (verb == "move") {
        float x = 0, y = 0;
        if (!arity(2) || !ToFloat(a[0], &x) || !ToFloat(a[1], &y)) return Fail("X Y", step_);
        return MoveTo(math::vector2(x, y));
    }
    if (verb == "use") return arity(2) && Use(a[0], a[1]);
    if (verb == "find") return arity(1) && FindObjects(a[0]);
    if (verb == "solve") {
        if (!arity(1)) return false;
        const Solver* solver = FindSolver(a[0]);
        if (!solver) return Fail("a solver for " + a[0], "none");
        // A solver that called Fail itself keeps its own text; the general one is for a solver
        // that just returned false.
        return (*solver)(*this) || Fail(a[0] + " solved", "not solved");
    }
    if (verb == "key") {
        // A code (decimal or 0x-hex), or one of the keys a walk needs by name.
        static const std::map<std::string, int32_t> kNames = {
            {"ESC", platform::win::VK_ESCAPE}, {"RETURN", platform::win::VK_RETURN},
            {"SPACE", platform::win::VK_SPACE}, {"TAB", platform::win::VK_TAB}, {"BACK", platform::win::VK_BACK},
            {"F1", platform::win::VK_F1}};
        int32_t vk = 0;
        // Names are tried before numbers, and 0x1B gives 27, the same key as ESC. The key goes in
        // with no text, unlike those that TypeText sends.
        if (arity(1) && kNames.count(a[0])) vk = kNames.at(a[0]);
        else if (a.size() != 1 || !ToInt(a[0], &vk) || vk <= 0 || vk > 255)
            return Fail("a key code 1-255 or ESC, RETURN, SPACE, TAB, BACK, F1", step_);
        return Key(vk, u"");
    }
    if (verb == "type") {
        if (a.empty()) return Fail("TEXT", "none");
        std::string text;
        // The words are joined again with one space between them, so the text comes from the split
        // line and not from the raw one.
        for (size_t i = 0; i < a.size(); ++i) text += (i ? " " : "") + a[i];
        return TypeText(text);
    }
    if (verb == "focus") {
        if (!arity(1) || (a[0] != "on" && a[0] != "off")) return Fail("on or off", step_);
        ScriptEvent e = Event(ScriptEvent::Kind::Focus);
        e.on = a[0] == "on";
        return FeedAndRun({{0, e}});
    }
    if (verb == "wait") {
        float seconds = 0;
        if (!arity(1) || !ToFloat(a[0], &seconds) || seconds < 0) return Fail("seconds", step_);
        *settle = false;
        // Rounded to the nearest whole frame: with a step of 20 ms, wait 0.5 runs 25 frames. A
        // wait of 0 is accepted.
        const int frames = static_cast<int>(std::lround(seconds * 1000.0 / static_cast<double>(options_.stepMs)));
        return Frames(frames) || Fail("the game running", "it quit");
    }
    if (verb == "menu") {
        if (!arity(0)) return false;
        // The HUD's menu button: its two actions, without the button (a fade may be blocking it).
        Functors* functors = Functors::Instance();
        // A negative index means there is no such action; the panel is then opened without it.
        const int32_t pause = functors->FindAction("pause");
        if (pause >= 0) functors->RunAction(pause, nullptr);
        PanelManager::Instance()->NewPanel("MainMenu", nullptr);
        return Frames(1) || Fail("the game running", "it quit");
    }
    if (verb == "save-reload") return arity(0) && SaveReload();
    if (verb == "shot") return arity(1) && Shot(a[0]);
    if (verb == "expect") {
        *settle = false;
        return Expect(a);
    }
    return Fail("a step", "\"" + verb + "\"");
}

// Press and release go in as two events, the release after the press. The text travels with the
// press alone, so a character is entered once.
bool Walk::Key(int vk, const std::u16string& text) {
    ScriptEvent down = Event(ScriptEvent::Kind::KeyDown);
    down.vk = vk;
    down.text = text;
    ScriptEvent up = Event(ScriptEvent::Kind::KeyUp);
    up.vk = vk;
    return FeedAndRun({{0, down}, {1, up}}) || Fail("the game running", "it quit");
}

// For letters and digits the virtual key code equals the upper-case ASCII code, so "w" is sent as
// key 0x57 while its text stays "w". Each byte becomes one UTF-16 unit, so the text is expected to
// be ASCII. The cast to unsigned char is needed because toupper is undefined for negative values.
// Typing stops at the first key that fails.
bool Walk::TypeText(const std::string& text) {
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        int vk = std::toupper(u);
        if (c == ' ') vk = platform::win::VK_SPACE;
        if (!Key(vk, std::u16string(1, static_cast<char16_t>(u)))) return false;
    }
    return true;
}

// Takes two clicks, one on the item and one on the target, with a settle between them so that the
// pick-up has taken effect before the held item is read.
bool Walk::Use(const std::string& item, const std::string& path) {
    if (!qhInventory::Exists()) return Fail("an item bar", "none");
    qhItem* node = qhInventory::Instance()->FindItemNode(item);
    if (!node || !Shown(node)) return Fail("item " + item + " on the bar", "none");
    if (!ClickNode(node)) return false;
    if (!Settle(step_)) return false;
    qhAdventure* scene = CurrentScene();
    TransformNode* held = scene ? scene->GetHeldItem() : nullptr;
    if (!held) return Fail(item + " in hand", "nothing");
    // Looked up after the item is in hand, not at the start: the first click and the settling run
    // the game, and a node found earlier might no longer be there.
    TransformNode* target = Find(path);
    if (!target) return Fail("node " + path, "none");
    return ClickNode(target);
}

// Clicks matching objects one at a time until none is left; a key of "*" matches any name. The
// search starts afresh after each click, because a click can change both lists. Finding nothing at
// all is a failure, so a misspelt key does not pass unnoticed.
bool Walk::FindObjects(const std::string& key) {
    // A findable object: list objects and chosen silhouettes' objects of state 1, shown.
    auto next = [&key]() -> TransformNode* {
        qhAdventure* scene = CurrentScene();
        if (!scene) return nullptr;
        for (const ref<TransformNode>& r : scene->GetListObjects()) {
            TransformNode* n = r.Get();
            if (!n || n->GetValue() != 1 || !Shown(n)) continue;
            if (key == "*" || KeyMatches(n->GetName(), key)) return n;
        }
        for (const auto* shape : scene->GetActiveShapes()) {
            TransformNode* n = shape ? shape->object.Get() : nullptr;
            if (!n || n->GetValue() != 1 || !Shown(n)) continue;
            if (key == "*" || KeyMatches(n->GetName(), key)) return n;
        }
        return nullptr;
    };
    int found = 0;
    // The bound keeps the loop finite if objects keep turning up: at most 200 are clicked in one
    // step.
    for (int guard = 0; guard < 200; ++guard) {
        TransformNode* object = next();
        if (!object) break;
        // Copied before the click, since the failure text below is built after the game has run
        // on.
        const std::string name = object->GetName();
        if (!ClickNode(object)) return false;
        if (!Settle(step_)) return false;
        ++found;
        // Clicked and still findable: the click did not take.
        if (TransformNode* again = next(); again == object && again->GetValue() == 1)
            return Fail(name + " found", "still findable");
    }
    if (found == 0) return Fail("a findable object of " + key, "none");
    return true;
}

// Sets the state directly, with no pointer or key input. The two flag forms also raise
// flagsGiven_; item and difficulty leave it as it was.
bool Walk::Given(const std::vector<std::string>& a) {
    if (a.empty()) return Fail("given WHAT", "nothing");
    qhUnique* player = qhUnique::Current();
    int32_t v = 0, n = 0;
    if (a[0] == "flag") {
        if (a.size() != 3 || !ToInt(a[2], &v)) return Fail("given flag F V", step_);
        SetGlobalFlag(a[1].c_str(), v);
        flagsGiven_ = true;
        return true;
    }
    if (a[0] == "sceneflag") {
        if (a.size() != 5 || !ToInt(a[2], &n) || !ToInt(a[4], &v)) return Fail("given sceneflag SCENE N F V", step_);
        if (!player) return Fail("a player", "none");
        const qhUnique::SceneRecord* was = player->GetCurrentSceneRecord();
        // The scene and chapter are copied out before another scene is selected, so putting the
        // selection back does not depend on what the record pointer then refers to.
        const std::string wasScene = was ? was->scene : std::string();
        const int32_t wasChapter = was ? was->chapter : 0;
        player->SelectSceneFlags(a[1], n);
        player->SetSceneFlag(a[3], v);
        // SelectSceneFlags changes which scene the player's flags belong to, so the former one is
        // selected again. Without this the running scene would go on with the other scene's flags.
        // If none was selected before, the given scene stays selected.
        if (!wasScene.empty()) player->SelectSceneFlags(wasScene, wasChapter);
        flagsGiven_ = true;
        return true;
    }
    if (a[0] == "item") {
        if (a.size() != 2) return Fail("given item NAME", step_);
        if (!qhInventory::Instance()->AddFromCenter(a[1], false)) return Fail(a[1] + " given", "refused");
        return Frames(1) || Fail("the game running", "it quit");
    }
    if (a[0] == "difficulty") {
        if (a.size() != 2 || !ToInt(a[1], &v)) return Fail("given difficulty D", step_);
        qhGameManager::Instance()->SetDifficulty(v);
        return true;
    }
    return Fail("flag, sceneflag, item or difficulty", a[0]);
}

// Two ways lead to the same place, HouseStairs in chapter 1: through the chapter select when a
// player exists, through the intro and the name entry when none does. Both start from the main
// menu.
bool Walk::NewGame() {
    searchCounts_.clear();
    if (qhUnique::Current()) {
        // A HOME that already has a player (an earlier walk's): chapter 1's
        // own button starts that player's game afresh, and the difficulty is
        // forgotten, so the walk meets the game a new player meets.
        TransformNode* page = Find("MainMenu/chapters");
        if (!page) return Fail("the main menu's chapters", "none");
        if (!ClickNode(page) || !Settle("the chapter select")) return false;
        TransformNode* chapter = Find("ChapterSelect/Start1");
        if (!chapter) return Fail("the chapter select's Start1", "none");
        // Done before the click, so that the start it triggers already finds the difficulty unset.
        qhGameManager::Instance()->SetDifficulty(-1);
        if (!ClickNode(chapter)) return false;
        // 120000 ms of game time turned into frames: a step of 20 ms gives 6000.
        const int limit = static_cast<int>(120000 / options_.stepMs);
        for (int i = 0; i < limit && !quit_; ++i) {
            qhLevel* level = CurrentLevel();
            if (level && level->GetSceneName() == "HouseStairs" && level->GetChapter() == 1) return true;
            Frame();
        }
        return Fail("HouseStairs/1 after Start1", LevelText());
    }
    TransformNode* start = Find("MainMenu/mm_Start");
    if (!start) return Fail("the main menu's mm_Start", "none");
    if (!ClickNode(start)) return false;
    // The intro: each movie skipped as soon as its skip button shows; the
    // new player's name typed; then the first scene.
    bool typed = false;
    const int limit = static_cast<int>(120000 / options_.stepMs);
    // This counts rounds, not frames: a round that presses keys runs several frames by itself. The
    // panels are fetched again each round because those frames can open or close them.
    for (int i = 0; i < limit && !quit_; ++i) {
        PanelManager* panels = PanelManager::Instance();
        // Once the name is typed this test fails even while the panel is still there, so the movie
        // branch is reached again and later movies are skipped too.
        if (PaneObject* profile = panels->FindPanel("NewProfile"); profile && !typed) {
            // Until the panel takes input the round falls through to a plain frame, so no key is
            // sent too early.
            if (!profile->IsClosing() && profile->IsInteractive(true)) {
                typed = true;
                if (!TypeText("Walker")) return false;
                if (!Key(platform::win::VK_RETURN, u"")) return false;
                continue;
            }
        } else if (PaneObject* screen = panels->FindPanel("Movie_widescreen"); screen && !screen->IsClosing()) {
            auto* skip = screen->FindChild<PanelControl>("VideoSkip");
            if (skip && Shown(skip) && skip->IsEnabled() && screen->IsInteractive(true)) {
                if (!Key(platform::win::VK_ESCAPE, u"")) return false;
                continue;
            }
        }
        qhLevel* level = CurrentLevel();
        // Arrival counts only after the name has been typed.
        if (typed && level && level->GetSceneName() == "HouseStairs" && level->GetChapter() == 1) return true;
        Frame();
    }
    return Fail("HouseStairs/1 after the intro", LevelText());
}

// Ends the game and starts it again within the same Walk; the result is that of the new start. The
// exit line goes into the log between the two, ahead of whatever the start adds.
bool Walk::SaveReload() {
    End();
    log_.push_back(std::to_string(frame_) + " exit");
    return Start();
}

// Without a shots directory the step succeeds and writes nothing, so the same walk runs with or
// without pictures.
bool Walk::Shot(const std::string& name) {
    if (options_.shotsDir.empty()) return true;
    if (!lastFrameDrawn_) {
        // An undrawn last frame (steps run one by one without raster): the
        // device still holds its draws and draws it when presented again.
        auto* gfx = Gfx::Exists() ? dynamic_cast<Gfx_DX8*>(Gfx::Instance()) : nullptr;
        platform::d3d::Device* device = gfx ? gfx->GetDevice() : nullptr;
        if (!device) return Fail("a drawn last frame", "no device");
        // Drawing is switched on for this one present and then put back to the walk's own setting.
        // Marking the frame as drawn spares a second shot of it another present.
        platform::d3d::SetRasterEnabled(true);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        platform::d3d::SetRasterEnabled(drawFrames_);
        lastFrameDrawn_ = true;
    }
    const platform::win::Image frame = platform::win::LastPresented();
    if (frame.pixels.empty()) return Fail("a presented frame", "none");
    std::error_code ec;
    // The error code is not looked at here: if the directory cannot be made, writing the file
    // fails and reports it. A directory that already exists is no error.
    std::filesystem::create_directories(options_.shotsDir, ec);
    std::string error;
    const std::string path = options_.shotsDir + "/" + name + ".png";
    if (!platform::WritePngFile(path, frame.pixels.data(), frame.width, frame.height, false, &error))
        return Fail(path + " written", error);
    Note("shot " + path);
    return true;
}

}  // namespace walk
