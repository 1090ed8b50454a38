// The highlights on the kit scene (game.highlight.*): "Nightmare", the
// switched-off flag, the order, unknown effects, the glow's phase, effects
// that ended by themselves, and the scene's end.
#include <gtest/gtest.h>

#include "scene/ParticleEmitter.h"
#include "tests/game/scenes/KitFixture.h"

namespace kittest {

namespace {

// Puts highlights on the kit scene's nodes and reads back the records the scene keeps for them.
// Entering the scene already adds glows for its two items, so the list is never empty when a test
// starts adding its own. RecordOf searches in list order and gives the first record on a node, or
// null; with two records on one node that is the one of the lower priority number. The pointer
// stays the scene's: it is good only while the record is in the list.
const HighlightRecord* RecordOf(const KitScene* scene, TransformNode* node) {
    for (const auto& record : scene->GetHighlights())
        if (record->target.Is(node)) return record.get();
    return nullptr;
}

}  // namespace

class highlight : public KitTest {};

TEST_F(highlight, NightmareShowsOnlyTheForcedOnes) {
    // Set before the entry, so the glows the scene adds by itself on entering fall under this
    // difficulty too.
    qhUnique::Current()->SetDifficulty(2);
    KitScene* scene = EnterKit();
    PanelControl* vase = Node(scene, "vase");
    PanelControl* obj0 = Node(scene, "obj0");
    // The two calls differ only in the last argument, which ends up as the record's forced mark.
    scene->AddHighlight(vase, "Highlight_object", false, 3, false, false);
    scene->AddHighlight(obj0, "Highlight_object", false, 3, false, true);
    // The items' glows of the entry are not forced either.
    for (const char* name : {"item_k", "vase"}) {
        SCOPED_TRACE(name);
        const HighlightRecord* record = RecordOf(scene, Node(scene, name));
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(record->shown);
        // A highlight is drawn by an emitter or by a model, so both must be empty for one that is
        // not shown.
        EXPECT_FALSE(record->emitter.IsValid() || record->model.IsValid());
    }
    const HighlightRecord* forced = RecordOf(scene, obj0);
    EXPECT_TRUE(forced->shown);
    ASSERT_TRUE(forced->emitter.IsValid());
    EXPECT_STREQ(forced->emitter->GetName(), "obj0_highlight");
    EXPECT_EQ(forced->emitter->GetParent(), scene->GetMainPane());
    // Another difficulty shows them all; back in "Nightmare" only the forced one stays.
    qhUnique::Current()->SetDifficulty(1);
    scene->ApplyDifficulty();
    for (const auto& record : scene->GetHighlights()) EXPECT_TRUE(record->shown) << record->target->GetName();
    // The model was empty under the first difficulty, so showing a record builds its drawing anew
    // and does not just turn its mark.
    EXPECT_TRUE(RecordOf(scene, Node(scene, "item_k"))->model.IsValid());
    qhUnique::Current()->SetDifficulty(2);
    scene->ApplyDifficulty();
    for (const auto& record : scene->GetHighlights())
        EXPECT_EQ(record->shown, record->forced) << record->target->GetName();
}

TEST_F(highlight, ASwitchedOffHighlightIsRefusedWhenTheFlagIsAskedFor) {
    // The flag is the node's name with "_highlight" added; 1 means switched off.
    SetKitFlag("vase_highlight", 1);
    KitScene* scene = EnterKit();
    PanelControl* vase = Node(scene, "vase");
    PanelControl* obj0 = Node(scene, "obj0");
    scene->HighlightMiddle(vase, true, true, false);
    EXPECT_EQ(RecordOf(scene, vase), nullptr);
    scene->HighlightObject(vase, false, true, false);
    EXPECT_EQ(RecordOf(scene, vase), nullptr);
    scene->HighlightMiddle(vase, true, false, false);  // no test of the flag
    EXPECT_NE(RecordOf(scene, vase), nullptr);
    // Removing with the flag set switches it off for good; the first record goes.
    scene->HighlightObject(obj0, true, true, false);
    scene->HighlightStrong(obj0, false, true, false);
    const size_t before = scene->GetHighlights().size();
    // Although added last, the strong record is first: its priority is 1, against 2 for the vase's
    // middle one and 3 for the glows and the plain object highlight.
    const HighlightRecord* strong = scene->GetHighlights()[0].get();
    ASSERT_TRUE(strong->target.Is(obj0));
    ASSERT_TRUE(strong->emitter.IsValid());
    // Taken before the removal, because the record that strong points to leaves the list there and
    // must not be read afterwards.
    ref<ParticleEmitter> sparkles(strong->emitter.Get());
    scene->RemoveHighlight(obj0, true);
    EXPECT_EQ(scene->GetHighlights().size(), before - 1);
    ASSERT_NE(RecordOf(scene, obj0), nullptr);
    EXPECT_EQ(RecordOf(scene, obj0)->effect, "Highlight_object");
    EXPECT_EQ(GetSceneFlag("obj0_highlight"), 1);
    // Its sparkles stop and die out by themselves.
    if (sparkles.IsValid() && sparkles->GetParticleSprite()) {
        EXPECT_EQ(sparkles->GetParticleSprite()->GetIntensity(), 0.0f);
    }
    // The removal above set the flag to 1, so this call, which asks for it, adds nothing and the
    // count stays.
    scene->HighlightObject(obj0, true, true, false);
    EXPECT_EQ(scene->GetHighlights().size(), before - 1);
    scene->RemoveHighlight(Node(scene, "item_o"), false);
    // With false as the second argument the removal leaves the flag unwritten, and it still reads
    // -1.
    EXPECT_EQ(GetSceneFlag("item_o_highlight"), -1);
}

TEST_F(highlight, RecordsAreKeptByPriorityThenByAge) {
    KitScene* scene = EnterKit();  // the two items' glows: priority 3, ids 1 and 2
    scene->HighlightObject(Node(scene, "obj0"), true, false, false);
    scene->HighlightStrong(Node(scene, "obj4"), false, false, false);
    scene->HighlightMiddle(Node(scene, "obj13"), false, false, false);
    scene->HighlightStrong(Node(scene, "vase"), true, false, false);
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const auto& record : scene->GetHighlights()) order.emplace_back(record->priority, record->id);
    // Ids follow the order of adding: obj0 is 3, obj4 is 4, obj13 is 5, vase is 6. Sorted by
    // priority first, the strong pair 4 and 6 leads, the middle 5 follows, and the plain 3 comes
    // after the items' 1 and 2.
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {1, 6}, {2, 5}, {3, 1}, {3, 2}, {3, 3}}));
    // Index 1 is the vase's record, the pair {1, 6}; its call passed true as the second argument,
    // which is read back as follow.
    const HighlightRecord* strong = scene->GetHighlights()[1].get();
    EXPECT_EQ(strong->effect, "Strong_Highlight_object");
    EXPECT_TRUE(strong->follow);
}

TEST_F(highlight, AnUnknownEffectIsShownWithNothingDrawn) {
    KitScene* scene = EnterKit();
    PanelControl* vase = Node(scene, "vase");
    scene->HighlightMiddle(vase, false, false, false);  // no "Middle_Highlight_object" in the kit
    const HighlightRecord* record = RecordOf(scene, vase);
    ASSERT_NE(record, nullptr);
    // The shown mark tells that the highlight is switched on, not that something is drawn, so code
    // using a shown record must still test its emitter.
    EXPECT_TRUE(record->shown);
    EXPECT_FALSE(record->emitter.IsValid());
    EXPECT_EQ(scene->GetMainPane()->FindChild<TransformNode>("vase_highlight"), nullptr);
    scene->ShowHighlights(false);
    EXPECT_FALSE(record->shown);
}

TEST_F(highlight, AGlowStartsAtASeededPhaseOnItsPoint) {
    KitScene* scene = EnterKit();
    PanelControl* plug = Node(scene, "plug_Parts");
    platform::Srand(5);
    // Works out the expected phase from the first draw after the seed, a value from 0 to 0.999.
    // Seeding again rewinds the sequence, so this holds only while the glow's phase is the first
    // number drawn in HighlightObject.
    const float phase = static_cast<float>(platform::Rand() % 1000) / 1000.0f;
    platform::Srand(5);
    scene->HighlightObject(plug, false, false, false);
    const HighlightRecord* record = RecordOf(scene, plug);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->useModel);
    EXPECT_EQ(record->effect, "highlightMain_selectMain_select1");
    ASSERT_TRUE(record->model.IsValid());
    Model* glow = record->model.Get();
    EXPECT_STREQ(glow->GetName(), "plug_Parts_highlight");
    // Unlike an emitter, which hangs under the main pane, a glow hangs under the scene root, so
    // the scene has to remove it when it ends.
    EXPECT_EQ(glow->GetParent(), TransformNode::GetSceneRoot());
    EXPECT_FLOAT_EQ(glow->GetTime(), phase);
    const math::vector2 at = plug->GetWorldPosition();
    EXPECT_VEC2(glow->GetPosition(), at.x + 10.0f, at.y + 10.0f);  // its "Highlight" point
    // Hidden, the glow goes; the scene's end takes the others with it.
    ref<Model> alive(glow);
    scene->HideHighlight(const_cast<HighlightRecord*>(record));
    EXPECT_FALSE(alive.IsValid());
    ref<Model> item(RecordOf(scene, Node(scene, "item_k"))->model.Get());
    ASSERT_TRUE(item.IsValid());
    Open("ch1_Kit")->Release();
    EXPECT_FALSE(item.IsValid());
}

TEST_F(highlight, AnEffectThatEndedByItselfIsSkippedWhenHiding) {
    KitScene* scene = EnterKit();
    PanelControl* vase = Node(scene, "vase");
    scene->HighlightObject(vase, true, false, false);
    const HighlightRecord* record = RecordOf(scene, vase);
    ASSERT_TRUE(record->emitter.IsValid());
    // No new particles come after this, and once the last one dies the record's emitter reference
    // turns empty while its shown mark stays true.
    record->emitter->StopEmitting();
    Run(1.0f);  // its particles died and the effect let the emitter go
    EXPECT_FALSE(record->emitter.IsValid());
    EXPECT_TRUE(record->shown);
    scene->ShowHighlights(false);
    EXPECT_FALSE(record->shown);
    scene->ShowHighlights(true);
    // Showing again makes a fresh emitter, as the old one is gone.
    EXPECT_TRUE(record->emitter.IsValid());
}

}  // namespace kittest
