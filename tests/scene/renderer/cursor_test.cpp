// The cursor model and the caption under the pointer node, through the scene
// the renderer draws, and the system cursor option.
#include "tests/common/RendererFixture.h"
#include "scene/DrawnScene.h"
#include "scene/Model.h"

namespace gfxtest {
namespace {

// A model that records what the renderer asks of it.
class RecordingModel : public Model {
public:
    // Only records the value and does not call the base, so the model's real sort stays untouched.
    // Repeated calls with the same value are kept as separate entries.
    void SetSort(int32_t sort, bool byLowest, bool recursive) override {
        sorts.push_back(sort);
        (void)byLowest;
        (void)recursive;
    }
    std::vector<int32_t> sorts;
    std::vector<std::string> loads;
    std::string text, font;
    math::vector2 offset;
};

// The scene with recording models for the cursor and the caption.
class RecordingScene : public DrawnScene {
public:
    void LoadPointerModel(TransformNode* model, const char* definition) override {
        // The cast is unchecked; it holds because CreateModel below makes nothing but
        // RecordingModel.
        static_cast<RecordingModel*>(model)->loads.push_back(definition);
    }
    void SetPointerText(TransformNode* model, const char* text, const char* font,
                        const math::vector2* offset) override {
        auto* r = static_cast<RecordingModel*>(model);
        r->text = text;
        // A null font or offset leaves the earlier value in place, which the caption test relies
        // on. The text has no such check and must not be null.
        if (font) r->font = font;
        if (offset) r->offset = *offset;
    }

protected:
    // The scene keeps no pointer of its own: the new model hangs under parent, where Child can
    // look it up.
    Model* CreateModel(TransformNode* parent) override {
        auto* m = new RecordingModel();
        m->SetParent(parent, false);
        return m;
    }
};

class CursorTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // Installed before the renderer is made, so that the cursor and caption models come from
        // this scene's CreateModel.
        SetGfxScene(&scene_);
        gfx_ = MakeRenderer(true, true);
    }
    void TearDown() override {
        RendererTest::TearDown();
        // scene_ dies with the fixture, so the global scene is set back to the shared one, after
        // the base class has torn down.
        SetGfxScene(&DrawnScene::Get());
    }
    // Gives null when there is no such node, which the tests use to check for absence. The cast is
    // unchecked, so only names of models made by RecordingScene may be asked for.
    RecordingModel* Child(const char* name) {
        return static_cast<RecordingModel*>(gfx_->GetCursorNode()->FindByPath<Model>(name));
    }
    RecordingScene scene_;
    Gfx_DX8* gfx_ = nullptr;
};

TEST_F(CursorTest, TheCursorModelIsMadeOnceUnderThePointerNodeAboveEverything) {
    EXPECT_EQ(Child("_cursor_"), nullptr);
    gfx_->SetCursorModel("Cursor", nullptr);
    RecordingModel* model = Child("_cursor_");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetParent(), gfx_->GetCursorNode());
    gfx_->SetCursorModel("CursorHand", nullptr);
    EXPECT_EQ(Child("_cursor_"), model);
    EXPECT_EQ(model->loads, (std::vector<std::string>{"Cursor", "CursorHand"}));
    // Two equal entries: the sort is applied on each SetCursorModel call, not just when the model
    // is created.
    EXPECT_EQ(model->sorts, (std::vector<int32_t>{0x0FFFFFFF, 0x0FFFFFFF}));
}

TEST_F(CursorTest, TheSystemCursorOptionChoosesBetweenTheArrowAndTheModel) {
    gfx_->SetCursorModel("Cursor", nullptr);
    RecordingModel* model = Child("_cursor_");
    gfx_->ShowCursor();
    // Nothing has set the option yet, so this also pins its default: the system arrow shows and
    // the model stays hidden.
    EXPECT_EQ(win::Headless()->Cursor(), win::ArrowCursor());
    EXPECT_FALSE(model->IsOwnVisible());
    gfx_->SetSystemCursor(false);  // takes effect at once while shown
    EXPECT_FALSE(win::Headless()->CursorShown());
    EXPECT_TRUE(model->IsOwnVisible());
    gfx_->HideCursor();
    EXPECT_FALSE(gfx_->IsCursorShown());
    EXPECT_FALSE(model->IsOwnVisible());
    EXPECT_FALSE(win::Headless()->CursorShown());
    gfx_->SetSystemCursor(true);  // hidden: stays hidden
    EXPECT_FALSE(win::Headless()->CursorShown());
    // A hidden cursor keeps its state when the model changes.
    gfx_->SetCursorModel("Other", nullptr);
    EXPECT_FALSE(gfx_->IsCursorShown());
    EXPECT_FALSE(model->IsOwnVisible());
}

TEST_F(CursorTest, TheCaptionIsMadeOnceAboveTheCursorAndRemovedAgain) {
    const math::vector2 offset(20.0f, 50.0f);
    gfx_->SetCursorCaption("$ID_CURSOR_EXIT", "and_22", &offset);
    RecordingModel* caption = Child("_caption_");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "$ID_CURSOR_EXIT");
    EXPECT_EQ(caption->font, "and_22");
    EXPECT_EQ(caption->offset.y, 50.0f);
    gfx_->SetCursorCaption("again", nullptr, nullptr);
    EXPECT_EQ(Child("_caption_"), caption);
    EXPECT_EQ(caption->text, "again");
    EXPECT_EQ(caption->font, "and_22") << "no font given: the old one stays";
    // Two above the cursor model's 0x0FFFFFFF, which puts the caption on top; it is set again on
    // the second call.
    EXPECT_EQ(caption->sorts, (std::vector<int32_t>{0x10000001, 0x10000001}));
    gfx_->RemoveCursorCaption();
    // The node has left the tree and is not merely hidden, so the caption pointer must not be used
    // from here on.
    EXPECT_EQ(Child("_caption_"), nullptr);
    gfx_->RemoveCursorCaption();  // nothing left to remove
}

}  // namespace
}  // namespace gfxtest
