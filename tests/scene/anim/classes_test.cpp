// What each animation class does to a node at a progress t.
#include <functional>

#include "tests/scene/anim/AnimTestUtil.h"

using animtest::RecNode;

namespace {

// The caller owns the returned object, which comes from plain new. Neither template argument can
// be deduced from the nested braces at the call sites, so both are spelled out there. Finish is
// not called here, so the lists passed in this file are written in ascending time.
template <class A, class T>
A* WithKeys(std::initializer_list<math::animKey<T>> keys) {
    auto* a = new A();
    for (const auto& k : keys) a->AddKey(k.t, k.value);
    return a;
}

// One key at t 0 whose alpha byte (80) and colour bytes (123456) differ from FF, so the result
// shows which part a mode lets through: mode 1 ends as FF123456, mode 2 as 80FFFFFF, and modes 3
// and -1 as the full 80123456.
AnimColor* ColorKey(int32_t mode) {
    auto* a = WithKeys<AnimColor, uint32_t>({{0.0f, 0x80123456u}});
    a->SetColorMode(mode);
    return a;
}

// Vertex 1 is left without keys on purpose: the morph case expects calls for vertices 0 and 2
// alone. At t 0.5, vertex 0 lies halfway between (0,0) and (2,4), giving 1,2, while vertex 2 holds
// its single key, 1,1.
AnimMorph* Morph() {
    auto* a = new AnimMorph();
    a->SetVertexCount(3);
    a->AddVertexKey(0.0f, 0, {0.0f, 0.0f});
    a->AddVertexKey(1.0f, 0, {2.0f, 4.0f});
    a->AddVertexKey(0.0f, 2, {1.0f, 1.0f});
    return a;
}

// The key value is the index that AddSound returns, not the sound itself. The case using this
// reaches t 1.0 exactly and expects "c" to stay silent, so detaching stops handles #1 and #2 and
// then -1 for the sound that was not started.
AnimSound* Sounds() {
    auto* a = new AnimSound();
    a->AddKey(0.0f, a->AddSound("a", 1.0f));
    a->AddKey(0.5f, a->AddSound("b", 0.5f));
    a->AddKey(1.0f, a->AddSound("c", 0.25f));
    return a;
}

// One row of the table test. The times are applied in order to the same attached node, so state
// carries over from one to the next; calls must match the recorded log exactly, and check may be
// null when the log says enough.
struct ClassCase {
    const char* name;
    std::function<Animation*()> make;
    std::function<void(RecNode&)> setup;
    std::vector<float> times;
    std::vector<std::string> calls;
    std::function<void(RecNode&, Animation*)> check;  // before the member is detached
};

void Pos(RecNode& n, float x, float y) {
    EXPECT_FLOAT_EQ(n.GetPosition().x, x);
    EXPECT_FLOAT_EQ(n.GetPosition().y, y);
}

}  // namespace

// Each row gets a fresh node and a fresh animation, so no row depends on another. Results are read
// in two ways: from the node through check, and from the recorded calls after detaching.
TEST_F(AnimTest, EveryClassAppliesItsProperty) {
    const auto nothing = [](RecNode&) {};
    const auto colorCheck = [](uint32_t expected) {
        // The expected value is captured by copy because this inner lambda outlives the call that
        // created it.
        return [expected](RecNode& n, Animation*) {
            EXPECT_EQ(n.color, expected);
            EXPECT_FALSE(n.IsColorInherit());
        };
    };
    // The key is 2.0 in the three rows built from this. With A_ROTATION set, a node value of 500
    // gives 1.0, which is 2.0 * 500 / 1000; a value of 0 or a missing flag leaves the key unscaled
    // at 2.0.
    const auto rotation = [](uint32_t flags, int32_t value, float expected) {
        return ClassCase{"rotation",
                         [] {
                             return WithKeys<AnimRotation, float>({{0.0f, 2.0f}});
                         },
                         [flags, value](RecNode& n) {
                             n.AddFlags(flags);
                             n.SetValue(value);
                         },
                         {0.0f},
                         {},
                         [expected](RecNode& n, Animation*) { EXPECT_FLOAT_EQ(n.GetRotation(), expected); }};
    };
    const auto bezier = [] {
        auto* a = WithKeys<AnimPosition, math::vector2>({{0.0f, {0.0f, 0.0f}}, {1.0f, {10.0f, 0.0f}}});
        // Linear blending would give x = 5 at t 0.5. The row expects 0, the value of the earlier
        // key.
        a->SetInterpolation(2);
        return a;
    };
    std::vector<ClassCase> cases = {
        {"position",
         [] {
             return WithKeys<AnimPosition, math::vector2>({{0.0f, {0.0f, 0.0f}}, {1.0f, {10.0f, 20.0f}}});
         },
         nothing,
         {0.5f},
         {},
         [](RecNode& n, Animation*) { Pos(n, 5.0f, 10.0f); }},
        {"bezier evaluates as steps", bezier, nothing, {0.5f}, {}, [](RecNode& n, Animation*) { Pos(n, 0.0f, 0.0f); }},
        {"position without keys",
         [] { return new AnimPosition(); },
         [](RecNode& n) {
             // A non-zero start makes a write of a default (0,0) visible.
             n.SetPosition({3.0f, 4.0f});
         },
         {0.5f},
         {},
         [](RecNode& n, Animation*) { Pos(n, 3.0f, 4.0f); }},
        {"mod_position without a Mover",
         [] {
             return WithKeys<AnimModulatePosition, math::vector2>({{0.0f, {0.5f, 0.25f}}});
         },
         [](RecNode& n) {
             n.SetPosition({3.0f, 4.0f});
         },
         {0.0f},
         {},
         [](RecNode& n, Animation*) { Pos(n, 3.0f, 4.0f); }},
        {"mod_position with a Mover",
         [] {
             return WithKeys<AnimModulatePosition, math::vector2>({{0.0f, {0.5f, 0.25f}}});
         },
         [](RecNode& n) {
             // This gives the node the Mover that the previous row lacks. The key (0.5, 0.25) on a
             // move of (100, 0) must give (50, 25): y becomes 25 although the move has no y part,
             // so the key's y is not a plain factor on the move's own y.
             n.MoveInTime({100.0f, 0.0f}, 1.0f);
         },
         {0.0f},
         {},
         [](RecNode& n, Animation*) { Pos(n, 50.0f, 25.0f); }},
        rotation(A_ROTATION, 500, 1.0f),
        rotation(A_ROTATION, 0, 2.0f),
        rotation(0, 500, 2.0f),
        {"scale",
         [] {
             return WithKeys<AnimScale, math::vector2>({{0.0f, {2.0f, 3.0f}}});
         },
         nothing,
         {0.0f},
         {},
         [](RecNode& n, Animation*) {
             EXPECT_FLOAT_EQ(n.GetScale().y, 3.0f);
             EXPECT_TRUE(n.HasScaleRotation());
         }},
        {"color RGB", [] { return ColorKey(1); }, nothing, {0.0f}, {"n color 80123456 1"}, colorCheck(0xFF123456u)},
        {"color alpha", [] { return ColorKey(2); }, nothing, {0.0f}, {"n color 80123456 2"}, colorCheck(0x80FFFFFFu)},
        {"color whole", [] { return ColorKey(3); }, nothing, {0.0f}, {"n color 80123456 3"}, colorCheck(0x80123456u)},
        {"color default",
         [] { return ColorKey(-1); },
         nothing,
         {0.0f},
         {"n color 80123456 -1"},
         colorCheck(0x80123456u)},
        {"alpha writes the whole word",
         [] {
             // Only the top byte of the key survives: 80FFFFFF reaches the node as 80000000 with
             // mode 3, so the colour bytes become 0. Unlike the colour rows, colour inheritance is
             // on afterwards.
             return WithKeys<AnimAlpha, uint32_t>({{0.0f, 0x80FFFFFFu}});
         },
         nothing,
         {0.0f},
         {"n color 80000000 3"},
         [](RecNode& n, Animation*) {
             EXPECT_EQ(n.color, 0x80000000u);
             EXPECT_TRUE(n.IsColorInherit());
         }},
        {"sort once while the value stays",
         [] {
             // Two equal keys, so crossing from one to the other is not a change and a single call
             // is expected for three applications.
             return WithKeys<AnimSort, int32_t>({{0.0f, 7}, {1.0f, 7}});
         },
         nothing,
         {0.0f, 0.5f, 1.0f},
         {"n sort 7 low rec"},
         nullptr},
        {"events in key order, nothing on a step back",
         [] {
             // The jump from 0.0 to 0.8 passes three keys and fires them in order. Going back to
             // 0.1 fires nothing, and the move on to 0.6 fires event 2 again but not event 1.
             return WithKeys<AnimEvent, int32_t>({{0.25f, 1}, {0.5f, 2}, {0.75f, 3}});
         },
         nothing,
         {0.0f, 0.8f, 0.1f, 0.6f},
         {"event 1", "event 2", "event 3", "event 2"},
         nullptr},
        {"alpharef",
         [] {
             // The key 0x80 ends up in the top byte of the blend word.
             return WithKeys<AnimAlphaRef, int32_t>({{0.0f, 0x80}});
         },
         nothing,
         {0.0f},
         {"n blend 80000005"},
         nullptr},
        {"morph only keyed vertices",
         [] { return Morph(); },
         nothing,
         {0.5f},
         {"n morph begin 3", "n morph vertex 0 1,2", "n morph vertex 2 1,1", "n morph end"},
         nullptr},
        {"sound: keys before the end play, detaching stops every handle",
         [] { return Sounds(); },
         nothing,
         {0.0f, 0.6f, 1.0f},
         {"PlaySoundEffect a 1.000 #1", "PlaySoundEffect b 0.500 #2", "SoundManager::Stop #1", "SoundManager::Stop #2",
          "SoundManager::Stop #-1"},
         nullptr},
        {"particle only records",
         [] {
             return WithKeys<AnimParticle, int32_t>({{0.0f, 3}, {0.5f, -1}});
         },
         nothing,
         {0.0f, 0.6f},
         {},
         [](RecNode& n, Animation* a) {
             // The state block is looked up by animation and has no type of its own here, so the
             // cast is right only for the animation that created it. At t 0.6 the key at 0.5 has
             // been reached, hence -1.
             auto* state = static_cast<AnimParticle::State*>(n.GetAnimState(a));
             ASSERT_NE(state, nullptr);
             EXPECT_EQ(state->last, -1);
         }},
    };
    for (ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* n = new RecNode("n", Root());
        c.setup(*n);
        // Reading the log also empties it, so calls made during setup do not count towards the
        // row.
        Calls();
        Animation* a = c.make();
        a->Attach(n);
        for (float t : c.times) a->ApplyAt(t, n);
        if (c.check) c.check(*n, a);
        // Detaching comes before the log is compared because the sound row expects its stop calls
        // from here. It comes after check because it removes the state block that the particle row
        // reads.
        a->Detach(n);
        EXPECT_EQ(n->GetAnimState(a), nullptr);
        EXPECT_EQ(Calls(), c.calls);
        a->Release();
        n->Release();
    }
}

TEST_F(AnimTest, SpecialAppliesOnlyItsFirstType) {
    struct Case {
        int32_t type;
        std::vector<std::string> calls;
    } cases[] = {{1, {"n special 1 5"}}, {2, {}}, {-1, {}}};
    for (const Case& c : cases) {
        RecNode n("n");
        AnimSpecial a;
        a.SetSpecialType(c.type);
        // Keys arrive through the loader, which keeps them only for type 1.
        const std::string doc = "<Splines><Spline type=\"special\" animtype=\"" + std::to_string(c.type) +
                                "\"><Point t=\"0\" x=\"0\"/><Point t=\"1\" x=\"10\"/></Spline></Splines>";
        testutil::TempDir dir;
        // Adding 1 to the type keeps a minus sign out of the file name: type -1 loads as sp0. For
        // type 1 the keys 0 and 10 blend to 5 at t 0.5, which is the 5 in the expected call.
        ASSERT_TRUE(LoadSplinesFile(dir.Write("sp" + std::to_string(c.type + 1) + ".xml", doc).c_str()));
        Animation* loaded = Manager()->GetAnimationByName(("sp" + std::to_string(c.type + 1)).c_str());
        ASSERT_NE(loaded, nullptr);
        Calls();
        loaded->ApplyAt(0.5f, &n);
        EXPECT_EQ(Calls(), c.calls) << "type " << c.type;
    }
}

TEST_F(AnimTest, SortIsSetOncePerAttach) {
    RecNode n("n");
    AnimSort a;
    a.AddKey(0.0f, 4);
    // The second round shows that the remembered value goes away with the state block: the same 4
    // is sent again after a new Attach, but not for the second ApplyAt within one.
    for (int attach = 0; attach < 2; ++attach) {
        a.Attach(&n);
        a.ApplyAt(0.0f, &n);
        a.ApplyAt(1.0f, &n);
        a.Detach(&n);
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"n sort 4 low rec", "n sort 4 low rec"}));
    // Without a state block (never attached) nothing happens.
    a.ApplyAt(0.0f, &n);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(AnimTest, ShowHoldsUntilTheHideKeyIsReached) {
    RecNode n("n");
    n.SetVisible(false);
    int raised = 0;
    Signal visibility;
    // The callback is a lambda without captures, turned into a function pointer by the unary plus,
    // so it can reach the counter only through a static. The pointer is set again on each run
    // because it refers to a local.
    static int* s_raised;
    s_raised = &raised;
    visibility.Connect(
        GetSignal(SIGNAL_NODE_VISIBILITY), +[](TransformNode*) { ++*s_raised; });
    AnimShow a;
    a.AddKey(0.0f, 1);
    a.AddKey(0.5f, 0);
    struct Step {
        float t;
        bool visible;
        // Running total, not a count per step: 1 once the node is shown, and 2 from t 0.5, when it
        // is hidden. Repeating the same visibility must not raise the signal again.
        int raised;
    } steps[] = {{0.0f, true, 1}, {0.25f, true, 1}, {0.49f, true, 1}, {0.5f, false, 2}, {0.75f, false, 2}};
    for (const Step& s : steps) {
        // Applied without Attach, so unlike AnimSort this class works with no state block.
        a.ApplyAt(s.t, &n);
        EXPECT_EQ(n.IsOwnVisible(), s.visible) << "t=" << s.t;
        EXPECT_EQ(raised, s.raised) << "t=" << s.t;
    }
}
