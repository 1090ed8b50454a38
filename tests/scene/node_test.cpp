#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "core/Singleton.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/TransformNode.h"
#include "tests/common/Capture.h"

namespace {

// A node that records its draw call, so the traversal order can be read.
std::vector<std::string> g_drawn;
class Recording : public TransformNode {
public:
    explicit Recording(const char* name, TransformNode* parent = nullptr) {
        SetName(name);
        if (parent) parent->AddChild(this);
    }
    bool Draw(Gfx*) override {
        g_drawn.push_back(GetName());
        return true;
    }
    void OnTransformChanged() override { ++changes; }
    int changes = 0;
};

TransformNode* Plain(const char* name, TransformNode* parent) {
    auto* n = new TransformNode();
    n->SetName(name);
    if (parent) parent->AddChild(n);
    return n;
}
Model* MakeModel(const char* name, TransformNode* parent) {
    auto* m = new Model(name);
    if (parent) parent->AddChild(m);
    return m;
}

class NodeTest : public ::testing::Test {
protected:
    // Not the whole teardown list: the loader registry, filled before main,
    // serves the later tests of this program.
    void TearDown() override { Singleton<AnimationManager>::Destroy(); }
};

}  // namespace

TEST(Wildcard, MatchesWithoutBacktracking) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"zone_*", "zone_", true},  {"zone_*", "zone_door", true}, {"zone_*", "zone", false},
        {"a?c", "abc", true},       {"a?c", "ac", false},          {"*?", "a", true},
        {"*?", "", false},          {"*?", "ab", false},           {"*_1", "btn_1", true},
        {"*_1", "a_b_1", true},     {"*_1", "x_1_1", false},       {"**", "ab*", true},
        {"**", "a*b", false},       {"*ab", "aab", true},          {"*ab", "aaab", true},
        {"*aab", "aaab", false},    {"*b", "ab", true},            {"*b", "abb", false},
        {"*", "", true},            {"*", "anything", true},       {"", "", true},
        {"", "a", false},           {"a*", "abc", true},           {"a*", "ba", false},
        {"ABC", "abc", false},      {nullptr, nullptr, true},      {nullptr, "a", false},
        {"a", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern ? c.pattern : "(null)") + " ~ " + (c.name ? c.name : "(null)"));
        EXPECT_EQ(Wildcard(c.pattern).Match(c.name), c.match);
    }
}

TEST(SplitString, EverySeparatorEndsAPiece) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitString("a//b", '/'), (V{"a", "", "b"}));
    EXPECT_EQ(SplitString("a/", '/'), (V{"a"}));
    EXPECT_EQ(SplitString("/a", '/'), (V{"", "a"}));
    EXPECT_EQ(SplitString("", '/'), V{});
    EXPECT_EQ(SplitString("panel/btn_*", '/'), (V{"panel", "btn_*"}));
}

TEST_F(NodeTest, NewestChildFirstAndNames) {
    TransformNode root;
    TransformNode* a = Plain("a", &root);
    TransformNode* b = Plain("b", &root);
    EXPECT_EQ(root.GetFirstChild(), b);
    EXPECT_EQ(root.GetLastChild(), a);
    EXPECT_EQ(b->GetNextSibling(), a);
    EXPECT_EQ(TransformNode().GetLastChild(), nullptr);
    b->SetName(nullptr);
    EXPECT_STREQ(b->GetName(), "");
    EXPECT_EQ(b->GetNameLength(), 0);
    a->SetName("hint_12");
    EXPECT_STREQ(a->GetNameTail(5), "12");
    EXPECT_EQ(a->GetNameTail(7), nullptr);
    EXPECT_EQ(a->GetNameTail(-1), nullptr);
    EXPECT_TRUE(a->IsDescendantOf(&root));
    EXPECT_FALSE(root.IsDescendantOf(a));
}

TEST_F(NodeTest, FindChildPrefersAChildsOwnNameToThePreviousSubtree) {
    TransformNode root;
    TransformNode* c2 = Plain("x", &root);  // older child
    TransformNode* c1 = Plain("c1", &root);  // newest: first in chain order
    Plain("x", c1);                          // a grandchild under c1 also matches
    EXPECT_EQ(root.FindChild<TransformNode>("x"), c2);

    // The first child's subtree holds a matching Model, but the second child
    // matches by name and is a plain node: that candidate is dropped.
    TransformNode root2;
    TransformNode* plainMatch = Plain("m", &root2);
    TransformNode* first = Plain("first", &root2);
    Model* deep = MakeModel("m", first);
    EXPECT_EQ(root2.FindChild<Model>("m"), nullptr);
    (void)plainMatch;
    EXPECT_EQ(first->FindChild<Model>("m"), deep) << "the model is there, below the dropped candidate";
    MakeModel("m_late", &root2);  // unrelated names do not help
    EXPECT_EQ(root2.FindChild<Model>("m"), nullptr);
    Plain("other", &root2);
    EXPECT_EQ(root2.FindChild<TransformNode>("nope"), nullptr);
}

TEST_F(NodeTest, FindChildrenIsPreOrderAndFindByPathNeedsEveryStepOfTheType) {
    TransformNode root;
    Model* b = MakeModel("btn_b", &root);
    Model* a = MakeModel("btn_a", &root);  // first in chain order
    Model* a1 = MakeModel("btn_a1", a);
    Plain("btn_plain", &root);
    std::vector<Model*> found = root.FindChildren<Model>("btn_*", true);
    EXPECT_EQ(found, (std::vector<Model*>{a, a1, b}));
    EXPECT_EQ(root.FindChildren<Model>("btn_*", false), (std::vector<Model*>{a, b}));
    EXPECT_EQ(root.FindChildren<TransformNode>("btn_*", false).size(), 3u);

    TransformNode* plainA = Plain("a", &root);
    MakeModel("b", plainA);
    EXPECT_EQ(root.FindByPath<Model>("a/b"), nullptr);
    EXPECT_NE(root.FindByPath<TransformNode>("a/b"), nullptr);
    EXPECT_EQ(root.FindByPath<Model>("btn_a/btn_a1"), a1);
    EXPECT_EQ(root.FindByPath<Model>(""), nullptr);
    EXPECT_EQ(root.FindByPath<Model>(nullptr), nullptr);
}

TEST_F(NodeTest, ReleasingASubtreeEmptiesEveryReference) {
    TransformNode* top = Plain("top", nullptr);
    TransformNode* mid = Plain("mid", top);
    TransformNode* leaf = Plain("leaf", mid);
    leaf->AddRef();  // a count does not keep a child alive when its parent dies
    ref<TransformNode> rm(mid), rl(leaf);
    EXPECT_EQ(top->Release(), 0);
    EXPECT_FALSE(rm.IsValid());
    EXPECT_FALSE(rl.IsValid());
}

TEST_F(NodeTest, WorldMatrixAndDirtyMarking) {
    TransformNode root;
    TransformNode* parent = Plain("p", &root);
    TransformNode* child = Plain("c", parent);
    parent->SetPosition(math::vector2(10.0f, 20.0f));
    child->SetPosition(math::vector2(1.0f, 2.0f));
    EXPECT_FLOAT_EQ(child->GetWorldPosition().x, 11.0f);
    EXPECT_FLOAT_EQ(child->GetWorldPosition().y, 22.0f);
    EXPECT_FALSE(parent->IsDirty());  // the child's query cleaned its parent

    parent->SetScale(math::vector2(2.0f, 2.0f));
    EXPECT_TRUE(child->IsDirty());
    EXPECT_FALSE(child->HasScaleRotation());
    EXPECT_FLOAT_EQ(child->GetWorldPosition().x, 12.0f);  // (1,2)*2 + (10,20)
    EXPECT_TRUE(child->HasScaleRotation());               // taken from the parent

    // An already dirty node does not visit its subtree again.
    child->GetWorldMatrix();
    parent->MarkDirty();
    child->ClearDirty();  // pretend the child got clean by itself
    parent->MarkDirty();
    EXPECT_FALSE(child->IsDirty());

    // Rotation by pi/2 maps the child's local (1, 0) onto (0, 1) around the parent.
    TransformNode r;
    TransformNode* rc = Plain("rc", &r);
    r.SetRotation(3.14159265f / 2.0f);
    rc->SetPosition(math::vector2(1.0f, 0.0f));
    EXPECT_NEAR(rc->GetWorldPosition().x, 0.0f, 1e-6);
    EXPECT_NEAR(rc->GetWorldPosition().y, 1.0f, 1e-6);
}

TEST_F(NodeTest, SetParentKeepsOnlyTheWorldPosition) {
    TransformNode root;
    TransformNode::SetSceneRoot(&root);
    TransformNode* from = Plain("from", &root);
    TransformNode* to = Plain("to", &root);
    from->SetPosition(math::vector2(5.0f, 5.0f));
    to->SetPosition(math::vector2(100.0f, 0.0f));
    to->SetScale(math::vector2(2.0f, 2.0f));
    TransformNode* n = Plain("n", from);
    n->SetPosition(math::vector2(1.0f, 1.0f));
    n->SetScale(math::vector2(3.0f, 3.0f));
    n->SetParent(to, true);
    EXPECT_EQ(n->GetParent(), to);
    EXPECT_FLOAT_EQ(n->GetWorldPosition().x, 6.0f);
    EXPECT_FLOAT_EQ(n->GetWorldPosition().y, 6.0f);
    EXPECT_FLOAT_EQ(n->GetScale().x, 3.0f);  // scale stays a local value
    n->SetParent(nullptr, false);             // null: the scene root
    EXPECT_EQ(n->GetParent(), &root);
    TransformNode::SetSceneRoot(nullptr);
}

// A parent that is the node or lies below it would close a loop in the
// tree: the move is refused in one line and the node stays as it was.
TEST_F(NodeTest, SetParentRefusesACycleAndLeavesTheNodeWhereItWas) {
    TransformNode root;
    TransformNode::SetSceneRoot(&root);
    TransformNode* n = Plain("n", &root);
    TransformNode* child = Plain("child", n);
    TransformNode* grandchild = Plain("grandchild", child);
    n->SetPosition(math::vector2(3.0f, 4.0f));
    const struct {
        TransformNode* parent;
        const char* name;
    } refused[] = {{n, "n"}, {child, "child"}, {grandchild, "grandchild"}};
    for (const auto& r : refused) {
        for (const bool keepWorld : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (keepWorld ? " keeping the world position" : ""));
            testutil::LogCapture log;
            n->SetParent(r.parent, keepWorld);
            EXPECT_EQ(n->GetParent(), &root);
            EXPECT_EQ(child->GetParent(), n);
            EXPECT_EQ(grandchild->GetParent(), child);
            EXPECT_FLOAT_EQ(n->GetWorldPosition().x, 3.0f);
            EXPECT_FLOAT_EQ(n->GetWorldPosition().y, 4.0f);
            EXPECT_EQ(log.Text(), "node n not moved under " + std::string(r.name) +
                                      ": that is the node itself or lies below it\n");
        }
    }
    // The tree still walks: a move marks the subtree and ends.
    n->SetPosition(math::vector2(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(grandchild->GetWorldPosition().x, 1.0f);
    // A real move is still taken.
    grandchild->SetParent(nullptr, true);
    EXPECT_EQ(grandchild->GetParent(), &root);
    TransformNode::SetSceneRoot(nullptr);
}

TEST_F(NodeTest, RenderTraversalOrderAndVisibility) {
    TransformNode root;
    root.SetName("root");
    auto* a = new Recording("a", &root);
    auto* b = new Recording("b", &root);  // newest
    new Recording("a1", a);
    auto* hidden = new Recording("hidden", &root);
    new Recording("h1", hidden);
    hidden->SetVisible(false);
    auto* shown = new Recording("shown", &root);
    new Recording("s1", shown);
    shown->SetVisible(false);
    shown->SetShowChilds(true);
    g_drawn.clear();
    root.Render(nullptr);
    // A visible node renders its later siblings, then its children, then
    // itself: oldest child first, each after its subtree. A hidden node draws
    // nothing; with show-children its children render before its siblings.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"s1", "a1", "a", "b"}));
    EXPECT_EQ(b->changes, 1);  // cleared after its draw
    EXPECT_FALSE(hidden->GetFirstChild()->IsVisible(false));
    EXPECT_TRUE(shown->GetFirstChild()->IsVisible(false));
}

TEST_F(NodeTest, VisibilityRaisesSignal17EveryTimeAndDynamicStopsWhenUnchanged) {
    struct Counter {
        int n = 0;
        Signal s;
        void On(TransformNode*) { ++n; }
    } counter;
    counter.s.Connect(GetSignal(SIGNAL_NODE_VISIBILITY), &Counter::On, &counter);
    TransformNode node;
    node.SetVisible(true);
    node.SetVisible(true);
    EXPECT_EQ(counter.n, 2);

    TransformNode parent;
    TransformNode* child = Plain("c", &parent);
    parent.SetDynamic(true, false);
    parent.SetDynamic(true, true);  // already dynamic: the children are not visited
    EXPECT_FALSE(child->IsDynamic());
    parent.SetDynamic(false, true);
    parent.SetDynamic(true, true);
    EXPECT_TRUE(child->IsDynamic());
}

TEST_F(NodeTest, AnimationClockAndStateBlocks) {
    TransformNode n;
    n.SetDuration(2.0f);
    n.SetTime(5.5f);
    n.WrapTime();
    EXPECT_FLOAT_EQ(n.GetTime(), 1.5f);
    n.SetDuration(0.0f);
    n.SetTime(3.0f);
    n.WrapTime();  // no positive duration: unchanged
    EXPECT_FLOAT_EQ(n.GetTime(), 3.0f);
    int key1, key2;
    auto* block = static_cast<int*>(n.CreateAnimState(&key1, sizeof(int)));
    *block = 7;
    EXPECT_EQ(n.GetAnimState(&key1), block);
    EXPECT_EQ(n.GetAnimState(&key2), nullptr);
    void* again = n.CreateAnimState(&key1, sizeof(int));  // replaces the old block
    EXPECT_EQ(*static_cast<int*>(again), 0);
    n.DeleteAnimState(&key1);
    n.DeleteAnimState(&key2);
    EXPECT_EQ(n.GetAnimState(&key1), nullptr);
}
