// Binding, Animators, the manager's frame and the node's play operations.
#include <atomic>
#include <thread>

#include "tests/scene/anim/AnimTestUtil.h"

using animtest::RecNode;
using animtest::RecordDone;

namespace {

// Builds one chain member from its keys. Both types are named at the call, because A appears only
// in the result and the nested braces need a known T. A null target means the playing node itself.
template <class A, class T>
A* Keys(std::initializer_list<math::animKey<T>> keys, const char* target = nullptr) {
    auto* a = new A();
    for (const auto& k : keys) a->AddKey(k.t, k.value);
    a->SetTarget(target);
    return a;
}

// Runs x from 0 to 100 over key times 0 to 1, so x reads as the percentage played: 0.5 s into a 1
// s play gives 50.
AnimPosition* Slide(const char* target = nullptr) {
    return Keys<AnimPosition, math::vector2>({{0.0f, {0.0f, 0.0f}}, {1.0f, {100.0f, 0.0f}}}, target);
}

// A single key at time 0, so one play leaves one sort line in the record, and its value tells
// which member or animation wrote it.
AnimSort* SortKey(int32_t value, const char* target = nullptr) {
    return Keys<AnimSort, int32_t>({{0.0f, value}}, target);
}

// AddSound has to run first, since what it returns is the value of the key that plays the sound.
AnimSound* Creak() {
    auto* a = new AnimSound();
    a->AddKey(0.0f, a->AddSound("creak", 1.0f));
    return a;
}

// Links the members into a chain under name and registers it.
int32_t Register(const char* name, std::vector<Animation*> members, bool loop = false, float duration = 1.0f) {
    // Every member gets the same name and loop flag, and each is hooked behind its predecessor, so
    // the chain keeps the order of the list.
    for (size_t i = 0; i < members.size(); ++i) {
        members[i]->SetName(name);
        members[i]->SetLoop(loop);
        if (i > 0) members[i - 1]->InsertAfter(members[i]);
    }
    // Only the head gets the duration and is registered; the rest are reached through it. The list
    // must therefore hold at least one member.
    members[0]->SetDuration(duration);
    return AnimationManager::Instance()->RegisterAnimation(members[0]);
}

}  // namespace

// Four ways to bind: no target gives the playing node, a trailing star matches the start of a
// name, the node itself is tried before its descendants, and a name that nobody has leaves its
// member without any call.
TEST_F(AnimTest, BindingFindsTheNodeItsDescendantsAndLeavesUnknownTargetsInactive) {
    auto* door = new RecNode("door", Root());
    new RecNode("knob", door);
    new RecNode("door_leaf", door);
    Register("bind", {SortKey(1), SortKey(2, "do*"), SortKey(3, "kn*"), SortKey(4, "ghost")});
    Animation* chain = Manager()->GetAnimationByName("bind");
    door->PlayAnimation("bind", 1.0f);
    // Without indices the members were numbered in chain order.
    int32_t expected = 0;
    for (Animation* m = chain; m; m = m->GetNext()) EXPECT_EQ(m->GetTargetIndex(), expected++);
    Frame(0.25f);
    // "do*" matches the playing node's own name before any child.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"door sort 1 low rec", "door sort 2 low rec", "knob sort 3 low rec"}));
}

// The index picks the slot that holds the target. Both members use slot 1, the second puts "b"
// there after the first put "a", and so both sort values land on "b" and none on "a".
TEST_F(AnimTest, MembersWithOneIndexShareTheLastAssignedSlot) {
    auto* n = new RecNode("n", Root());
    new RecNode("a", n);
    new RecNode("b", n);
    AnimSort* first = SortKey(1, "a");
    AnimSort* second = SortKey(2, "b");
    first->SetTargetIndex(1);
    second->SetTargetIndex(1);
    Register("shared", {first, second});
    n->PlayAnimation("shared", 1.0f);
    Frame(0.25f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b sort 1 low rec", "b sort 2 low rec"}));
}

// A chain outlives one of its targets: the member for the released leaf is passed over, while the
// clock, the signal and the callback of the playing node go on as usual.
TEST_F(AnimTest, ATargetReleasedMidPlayIsSkipped) {
    auto* door = new RecNode("door", Root());
    auto* leaf = new RecNode("leaf", door);
    Register("c", {Slide("leaf"), SortKey(5)});
    door->PlayAnimationNotify("c", 1.0f, &RecordDone);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(leaf->GetPosition().x, 50.0f);
    leaf->Release();
    // Drops the sort call of the first frame, so the last check sees only what follows the
    // release.
    Calls();
    // The clock stands at 0.5; the second of these frames reaches 1.0 and ends the play, and the
    // third shows that nothing comes after it.
    for (int i = 0; i < 3; ++i) Frame(0.25f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 door", "done door"}));
}

TEST_F(AnimTest, TheStartPoseIsDrawnInTheCreatingFrame) {
    auto* n = new RecNode("n", Root());
    Register("slide", {Slide()});
    n->PlayAnimation("slide", 1.0f);
    Frame(0.25f);  // updated at 0.25, then started at 0
    EXPECT_FLOAT_EQ(n->GetPosition().x, 0.0f);
    // The start pass did not set the clock back: 0.25 from the first frame plus 0.25 now is 0.5,
    // hence x = 50.
    Frame(0.25f);
    EXPECT_FLOAT_EQ(n->GetPosition().x, 50.0f);
}

TEST_F(AnimTest, AnEndAppliesFinalValuesDetachesSignalsThenCalls) {
    auto* n = new RecNode("n", Root());
    Register("creak", {Slide(), Creak()});
    n->PlayAnimationNotify("creak", 1.0f, &RecordDone);
    Frame(0.5f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PlaySoundEffect creak 1.000 #1"}));
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(n->GetPosition().x, 100.0f);
    // The record gives the order of an end: detaching stops the sound, then the signal goes out,
    // then the callback runs. The position is not recorded, so it is checked by itself.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SoundManager::Stop #1", "signal 7 n", "done n"}));
    EXPECT_EQ(Manager()->FindAnimator(n), nullptr);
}

TEST_F(AnimTest, ReplacingAnAnimatorGivesFinalValuesWithoutSignalOrCallback) {
    auto* n = new RecNode("n", Root());
    Register("a", {Slide(), Keys<AnimEvent, int32_t>({{0.0f, 0}, {0.5f, 1}, {0.9f, 2}}), Creak()});
    n->PlayAnimationNotify("a", 1.0f, &RecordDone);
    Frame(0.25f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"event 0", "PlaySoundEffect creak 1.000 #1"}));
    // An unknown name still creates an Animator, with the empty animation, and that is enough to
    // push out the old one at 0.25.
    n->PlayAnimationNotify("unknown", 0.5f, &RecordDone);
    EXPECT_FLOAT_EQ(n->GetPosition().x, 100.0f);
    // The old Animator jumps to its last values: the event keys at 0.5 and 0.9 that were still
    // ahead are raised at once and the sound stops. A signal or "done" for "a" would show up here.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"event 1", "event 2", "SoundManager::Stop #1"}));
    Frame(0.25f);
    Frame(0.25f);
    // This pair belongs to the replacement, whose 0.5 s are over after two frames.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));
}

namespace {
// Counts the completions seen. Only the first one plays "b"; without this guard the end of "b"
// would start "b" again, and so on without end.
int g_replacements = 0;
void ReplaceOnComplete(ref<TransformNode> node) {
    if (node.IsValid() && g_replacements++ == 0) node.Get()->PlayAnimationNotify("b", 0.5f, &RecordDone);
}
}  // namespace

TEST_F(AnimTest, ASignalHandlerThatReplacesTheAnimatorCancelsItsCallback) {
    // The counter lives outside the test, so it has to be reset for a repeated run in the same
    // process.
    g_replacements = 0;
    Signal replace;
    replace.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), &ReplaceOnComplete);
    auto* n = new RecNode("n", Root());
    Register("a", {Slide()});
    Register("b", {SortKey(3)});
    n->PlayAnimationNotify("a", 0.5f, &RecordDone);
    Frame(0.25f);
    // "a" ends; the handler deletes its Animator inside its update, and the
    // new one starts in the same frame.
    Frame(0.25f);
    // No "done n" follows the signal: the callback belonged to the Animator the handler replaced,
    // and it went with it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "n sort 3 low rec"}));
    ASSERT_NE(Manager()->FindAnimator(n), nullptr);
    // The frame that started "b" added nothing to its clock, so its 0.5 s take two more frames.
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));
    // The end of "a" and the end of "b" both reached the handler; only the first led to a
    // replacement.
    EXPECT_EQ(g_replacements, 2);
}

namespace {
// Completion callback that starts "b" on the node that has just finished. "b" gets the plain
// recording callback, so the sequence stops after it.
void PlayNext(TransformNode* node) {
    StandInRecord(std::string("done ") + node->GetName());
    node->PlayAnimationNotify("b", 0.5f, &RecordDone);
}
int g_eventPlays = 0;
// An event carries only an id, so the node is found as the first child of the scene root; a test
// using this must create its node there first. The counter limits it to one play.
void PlayOnEvent(int32_t id) {
    if (id == 2 && g_eventPlays++ == 0) TransformNode::GetSceneRoot()->GetFirstChild()->PlayAnimation("b", 0.5f);
}
}  // namespace

TEST_F(AnimTest, ACompletionCallbackMayPlayTheNextAnimation) {
    auto* n = new RecNode("n", Root());
    Register("a", {Slide()});
    Register("b", {SortKey(3)});
    n->PlayAnimationNotify("a", 0.5f, &PlayNext);
    Frame(0.25f);
    Frame(0.25f);
    // The signal and the callback of "a" come first, then the start pass of "b" within the same
    // frame.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n", "n sort 3 low rec"}));
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));
}

TEST_F(AnimTest, AnEventOfAReplacedAnimatorMayPlayOnItsNode) {
    g_eventPlays = 0;
    Signal events;
    events.Connect(GetSignal(SIGNAL_ANIMATION_EVENT), &PlayOnEvent);
    auto* n = new RecNode("n", Root());
    Register("a", {Keys<AnimEvent, int32_t>({{0.0f, 1}, {0.9f, 2}})});
    Register("b", {SortKey(3)});
    n->PlayAnimation("a", 1.0f);
    Frame(0.25f);
    // Replacing raises event 2 from the old Animator's last values; its
    // listener plays "b", which the replacement then replaces in turn.
    Animator* replacement = n->PlayAnimationNotify("unknown", 0.5f, &RecordDone);
    // Event 2 was raised once, during the replacement, although the clock had only reached 0.25
    // and its key lies at 0.9.
    EXPECT_EQ(g_eventPlays, 1);
    // The outer call has the last word: the node ends up with the Animator that was returned, not
    // with the one the listener made in between.
    EXPECT_EQ(Manager()->FindAnimator(n), replacement);
    Frame(0.25f);
    Frame(0.25f);
    // "b" was replaced before its first frame: its last values, nothing more.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"event 1", "event 2", "n sort 3 low rec", "signal 7 n", "done n"}));
}

TEST_F(AnimTest, LoopingEntriesKeepPlayingAfterTheOnlyEnd) {
    auto* n = new RecNode("n", Root());
    Register("once", {SortKey(1)});
    Register("loopy", {Slide()}, true);
    // Both animations share one Animator and one clock of 1 s. The entry that does not loop brings
    // the completion, and the looping one keeps the Animator alive afterwards.
    n->PlayAnimationNotify("once", 1.0f, &RecordDone)->AddAnimationByName("loopy");
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"n sort 1 low rec", "signal 7 n", "done n"}));
    Frame(0.25f);  // past the end: the clock wraps, nothing is applied
    EXPECT_FLOAT_EQ(n->GetTime(), 0.25f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(n->GetPosition().x, 50.0f);
    // Two more seconds, which carry the clock past its end twice.
    for (int i = 0; i < 8; ++i) Frame(0.25f);
    EXPECT_TRUE(Calls().empty());  // the end came only once
    EXPECT_NE(Manager()->FindAnimator(n), nullptr);
}

TEST_F(AnimTest, ANegativeTimeHoldsTheStartPose) {
    auto* n = new RecNode("n", Root());
    Register("slide", {Slide()});
    n->PlayAnimation("slide", 1.0f);
    // The clock runs from -0.5 to -0.25 and then 0 in the two short frames; the last frame takes
    // it to 0.5, where x is 50.
    n->SetTime(-0.5f);
    // A marker that no key produces, so a position of 0 proves that the frame wrote the start
    // pose.
    n->SetPosition({7.0f, 7.0f});
    Frame(0.25f);
    EXPECT_FLOAT_EQ(n->GetPosition().x, 0.0f);  // the start pass
    n->SetPosition({7.0f, 7.0f});
    Frame(0.25f);  // time 0
    EXPECT_FLOAT_EQ(n->GetPosition().x, 0.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(n->GetPosition().x, 50.0f);
}

TEST_F(AnimTest, ZeroDurationAndAProgressOfOneEndAtTheNextUpdate) {
    auto* n = new RecNode("n", Root());
    Register("slide", {Slide()});
    // With a duration of 0 any step reaches the end, so one frame both starts and completes the
    // play.
    n->PlayAnimationObjectNotify(Manager()->GetAnimationByName("slide"), 0.0f, &RecordDone);
    Frame(0.1f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));

    // Skipping: progress 1 and a direct update finish at once.
    Animator* animator = n->PlayAnimationNotify("slide", 1.0f, &RecordDone);
    n->SetProgress(1.0f);
    // False tells the caller that the Animator is finished. Signal and callback have already run
    // inside this direct call, without a frame of the manager.
    EXPECT_FALSE(animator->Update());
    EXPECT_FLOAT_EQ(n->GetPosition().x, 100.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));
}

// A receiver of PlayAnimationObjectThen that may go before the animation ends.
struct TurnListener : ref_object {
    // The name of the node for each call received, in order.
    std::vector<std::string> calls;
    bool playAgain = false;
    void Turned(TransformNode* node) {
        calls.push_back(node->GetName());
        // Replacing the node's Animator from its own completion ends the
        // Animator that is calling.
        if (playAgain) {
            // Cleared before playing, so the next completion does not start yet another turn.
            playAgain = false;
            node->PlayAnimationObjectThen(AnimationManager::Instance()->GetAnimationByName("slide"), 0.5f,
                                          &TurnListener::Turned, this);
        }
    }
};

TEST_F(AnimTest, AThenCallReachesItsObjectOnlyWhileTheObjectLives) {
    Register("slide", {Slide()});
    auto* n = new RecNode("n", Root());
    TurnListener listener;
    ASSERT_NE(n->PlayAnimationObjectThen(Manager()->GetAnimationByName("slide"), 0.5f, &TurnListener::Turned,
                                         &listener),
              nullptr);
    Frame(0.25f);
    EXPECT_TRUE(listener.calls.empty());
    // 0.25 + 0.5 passes the end at 0.5; the overshoot still gives one call and the exact last
    // value.
    Frame(0.5f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"n"}));
    EXPECT_FLOAT_EQ(n->GetPosition().x, 100.0f);

    // The receiver gone mid-turn: the end calls nothing.
    auto* gone = new TurnListener();
    n->PlayAnimationObjectThen(Manager()->GetAnimationByName("slide"), 0.5f, &TurnListener::Turned, gone);
    Frame(0.25f);
    delete gone;
    Frame(0.5f);
    // The animation itself does not depend on its receiver: the node still reaches its last value.
    EXPECT_FLOAT_EQ(n->GetPosition().x, 100.0f);

    // The completion plays the next turn on the same node: the second end is
    // called as well.
    listener.calls.clear();
    listener.playAgain = true;
    n->PlayAnimationObjectThen(Manager()->GetAnimationByName("slide"), 0.5f, &TurnListener::Turned, &listener);
    // Each step of 0.6 is longer than the 0.5 s turn, so the first frame ends one turn and starts
    // the next, and the second frame ends that one.
    Frame(0.6f);
    Frame(0.6f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"n", "n"}));

    // The node released mid-turn: nothing called, nothing left behind (the
    // sanitizer build checks the call's holder is freed with the Animator).
    listener.calls.clear();
    n->PlayAnimationObjectThen(Manager()->GetAnimationByName("slide"), 0.5f, &TurnListener::Turned, &listener);
    Frame(0.25f);
    // Now the node goes and the receiver stays, the reverse of the case above.
    n->Release();
    Frame(0.5f);
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(AnimTest, PausingStopsTheClockOfTheWholeSubtree) {
    auto* parent = new RecNode("p", Root());
    auto* child = new RecNode("c", parent);
    Register("slide", {Slide()});
    parent->PlayAnimation("slide", 1.0f);
    child->PlayAnimation("slide", 1.0f);
    Frame(0.25f);
    parent->SetAnimationsPaused(true);
    // Only the parent was paused; the call went down to the Animator of the child.
    EXPECT_TRUE(Manager()->FindAnimator(child)->IsPaused());
    // A marker off the path of the slide: if it is still there after the paused frame, nothing was
    // written.
    child->SetPosition({-1.0f, 0.0f});
    Frame(0.25f);
    EXPECT_FLOAT_EQ(child->GetTime(), 0.25f);
    EXPECT_FLOAT_EQ(child->GetPosition().x, -1.0f);  // nothing applied while paused
    parent->SetAnimationsPaused(false);
    Frame(0.25f);
    // The clock resumes at 0.25 without catching up on the paused frame, so both nodes stand at
    // 0.5 and x = 50.
    EXPECT_FLOAT_EQ(child->GetTime(), 0.5f);
    EXPECT_FLOAT_EQ(child->GetPosition().x, 50.0f);
    EXPECT_FLOAT_EQ(parent->GetPosition().x, 50.0f);
}

TEST_F(AnimTest, AnimationsAreFoundByIdAndName) {
    const int32_t first = Register("x", {SortKey(1)});
    // Kept only to compare addresses; it is not read after the name is registered again.
    Animation* replaced = Manager()->GetAnimation(first);
    EXPECT_EQ(Register("y", {SortKey(2)}), first + 1);
    EXPECT_EQ(Register("x", {SortKey(3)}), first);  // a second registration keeps the id
    EXPECT_NE(Manager()->GetAnimation(first), replaced);
    EXPECT_EQ(Manager()->GetAnimationByName("x"), Manager()->GetAnimation(first));
    EXPECT_STREQ(Manager()->GetAnimationName(first + 1), "y");

    // Ids run up to count - 1, so the count itself is the first one past the end. Id -1 stands for
    // the empty animation, which has no name here, and -2 is no id at all.
    const int32_t count = Manager()->GetAnimationCount();
    EXPECT_EQ(Manager()->GetAnimation(-1), GetEmptyAnimation());
    EXPECT_EQ(Manager()->GetAnimation(-2), nullptr);
    EXPECT_EQ(Manager()->GetAnimation(count), nullptr);
    EXPECT_EQ(Manager()->GetAnimationName(-1), nullptr);
    EXPECT_EQ(Manager()->FindAnimationId(nullptr), -1);
    EXPECT_EQ(Manager()->FindAnimationId("X"), -1);  // exact case
    // An unknown name gives null here, although the id for it, -1, would give the empty animation;
    // the play calls by name make that step themselves.
    EXPECT_EQ(Manager()->GetAnimationByName("nope"), nullptr);
}

TEST_F(AnimTest, UnknownEventNamesAreLoggedAndGiveZero) {
    animtest::LogCapture log;
    EXPECT_EQ(Manager()->FindEventId("event2", "f.xml"), 2);
    // Names are compared with their case. The 0 for a miss is also the id of the "null" entry, so
    // only the log tells the two apart.
    EXPECT_EQ(Manager()->FindEventId("Event2", "f.xml"), 0);
    // Without a table every name is unknown, even one that was found before.
    Manager()->SetEventTable(nullptr);
    EXPECT_EQ(Manager()->FindEventId("event2", "g.xml"), 0);
    EXPECT_EQ(log.Text(),
              "Animation event:Event2 not defined in file:f.xml\nAnimation event:event2 not defined in file:g.xml\n");
}

TEST_F(AnimTest, AnUnknownIdNeverCompletes) {
    auto* n = new RecNode("n", Root());
    Animator* animator = Manager()->CreateAnimator(n);
    animator->AddAnimationById(99);
    // The entry is kept even though no animation has this id. It neither plays nor finishes, so
    // the Animator stays and no completion is sent.
    EXPECT_EQ(animator->GetEntryCount(), 1u);
    for (int i = 0; i < 8; ++i) Frame(0.5f);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Manager()->FindAnimator(n), animator);
}

TEST_F(AnimTest, PlayingByNameFallsBackToTheEmptyAnimation) {
    auto* n = new RecNode("n", Root());
    auto* child = new RecNode("c", n);
    child->SetColorInherit(false, false);
    ASSERT_NE(n->PlayAnimationDefaultNotify("nope", &RecordDone), nullptr);
    EXPECT_TRUE(child->IsColorInherit());  // every play turns it on for the subtree
    // The default play of the empty animation lasts 1 s: three frames reach 0.75 in silence and
    // the fourth completes it.
    EXPECT_FLOAT_EQ(n->GetDuration(), 1.0f);
    for (int i = 0; i < 3; ++i) Frame(0.25f);
    EXPECT_TRUE(Calls().empty());
    Frame(0.25f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));

    // A null name takes the same path as an unknown one, here with a duration of its own.
    n->PlayAnimationNotify(nullptr, 0.5f, &RecordDone);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"signal 7 n", "done n"}));
}

TEST_F(AnimTest, AnIdNeitherEmptyNorKnownLeavesTheNodeUntouched) {
    auto* n = new RecNode("n", Root());
    Register("slide", {Slide()});
    Animator* playing = n->PlayAnimation("slide", 2.0f);
    Frame(0.25f);
    // Playing turned this on, so it is switched off again; a refused call that got as far as
    // changing the node would turn it back on.
    n->SetColorInherit(false, true);
    EXPECT_EQ(n->PlayAnimationId(7, 1.0f), nullptr);
    EXPECT_EQ(n->PlayAnimationIdNotify(-2, 1.0f, &RecordDone), nullptr);
    EXPECT_FALSE(n->PrepareAnimation(7, 1.0f));
    EXPECT_FALSE(n->PrepareAnimationObject(nullptr, 1.0f));
    // The refused calls asked for 1 s while the running play has 2 s, so an overwritten duration
    // would show. Clock, inheritance and Animator must be unchanged as well.
    EXPECT_FLOAT_EQ(n->GetDuration(), 2.0f);
    EXPECT_FLOAT_EQ(n->GetTime(), 0.25f);
    EXPECT_FALSE(n->IsColorInherit());
    EXPECT_EQ(Manager()->FindAnimator(n), playing);
}

TEST_F(AnimTest, ReleasingAPlayingNodeRemovesItsAnimator) {
    auto* n = new RecNode("n", Root());
    new RecNode("child", n);
    Register("c", {Slide("child"), Creak()});
    n->PlayAnimationNotify("c", 1.0f, &RecordDone);
    Frame(0.25f);
    // Drops the start of the sound, so the next check holds only what the release causes.
    Calls();
    n->Release();
    EXPECT_EQ(Manager()->FindAnimator(n), nullptr);
    // Detached on the way out (its sound stops); no signal, no callback.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SoundManager::Stop #1"}));
    Frame(0.25f);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AnimTest, StockCallbacksReleaseOrHideTheFinishedNode) {
    Register("slide", {Slide()});
    struct Case {
        const char* name;
        bool move;                        // a move instead of an animation
        void (*done)(TransformNode*);
        bool extraReference;              // someone else holds the node too
        bool released, hidden;            // at the end
    };
    const Case cases[] = {
        {"animation, release", false, &ReleaseNodeCallback, false, true, false},
        {"animation, release of a shared node", false, &ReleaseNodeCallback, true, false, false},
        {"move, release", true, &ReleaseNodeCallback, false, true, false},
        {"animation, hide", false, &HideNodeCallback, false, false, true},
        {"move, hide", true, &HideNodeCallback, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* n = new RecNode("n", Root());
        // A second reference: the release callback then takes the count from 2 to 1 and the node
        // lives on.
        if (c.extraReference) n->AddRef();
        // Does not count as a reference, so it only tells whether the node still exists.
        ref<TransformNode> alive(n);
        if (c.move) ASSERT_NE(n->MoveInTimeNotify({10.0f, 0.0f}, 0.5f, c.done), nullptr);
        else ASSERT_NE(n->PlayAnimationNotify("slide", 0.5f, c.done), nullptr);
        // These two frames add up to 0.375 of the 0.5 s; the first of the three below reaches the
        // end, and the other two show that nothing happens twice.
        Frame(0.25f);
        Frame(0.125f);
        ASSERT_TRUE(alive.IsValid()) << "nothing happens before the end";
        EXPECT_TRUE(n->IsOwnVisible());
        for (int i = 0; i < 3; ++i) Frame(0.125f);
        EXPECT_EQ(alive.IsValid(), !c.released);
        // The pointer may be used only while the node exists; in the rows that release it, it is
        // already gone here.
        if (alive.IsValid()) {
            EXPECT_EQ(n->IsOwnVisible(), !c.hidden);
            EXPECT_EQ(n->GetRefCount(), 1);
            EXPECT_EQ(Manager()->FindAnimator(n), nullptr) << "the animation is over";
            n->Release();
        }
        Calls();
    }
    // Both callbacks must accept a null node.
    ReleaseNodeCallback(nullptr);
    HideNodeCallback(nullptr);
}

TEST_F(AnimTest, LoadingThreadsRegisterAndLookUpTogether) {
    constexpr int kEach = 300;
    std::atomic<bool> go{false};
    auto work = [&go](int thread) {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kEach; ++i) {
            const std::string name = "t" + std::to_string(thread) + "_" + std::to_string(i);
            // Every name is used once, so each registration takes a new id and a lost one would
            // lower the final count.
            auto* a = SortKey(i);
            a->SetName(name.c_str());
            AnimationManager::Instance()->RegisterAnimation(a);
            AnimationManager::Instance()->FindAnimationId(name.c_str());
            AnimationManager::Instance()->FindEventId("event1", "thread");
        }
    };
    // Creates the manager before the threads start, so they do not race to create it.
    Manager();
    std::thread a(work, 0), b(work, 1);
    // Both threads wait for this flag, which makes their loops overlap instead of running one
    // after the other.
    go = true;
    a.join();
    b.join();
    // The manager is new for each test, so the total is exact: two threads with 300 names each
    // make 600.
    EXPECT_EQ(Manager()->GetAnimationCount(), 2 * kEach);
    // Every 37th name is looked up, 0 to 296, nine per thread; comparing the stored name shows
    // that the lookup leads to the right animation.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < kEach; i += 37) {
            const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
            Animation* found = Manager()->GetAnimationByName(name.c_str());
            ASSERT_NE(found, nullptr) << name;
            EXPECT_STREQ(found->GetName(), name.c_str());
        }
}
