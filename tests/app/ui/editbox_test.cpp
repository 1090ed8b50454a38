// Edit boxes: typed characters and editing keys through the application's
// edit-box stack, the shown text and caret, the OK button that follows the
// text, Enter and Escape, and several boxes at once.
#include <algorithm>

#include "core/Timer.h"
#include "scene/SpriteText.h"
#include "scene/TextEdit.h"
#include "tests/common/AppFixture.h"
#include "tests/ui/controls/ControlFixture.h"

namespace ctltest {
namespace {

enum Key : uint8_t { BACK = 8, ENTER = 13, ESC = 27, END = 35, HOME = 36, LEFT = 37, RIGHT = 39, DEL = 46 };

class EditBoxTest : public ControlTest {
protected:
    void SetUp() override {
        app_ = std::make_unique<testutil::TestApp>();
        ControlTest::SetUp();
        pane_ = Open("NameEntry");
        box_ = Find<PanelControlEditBox>(pane_, "name_box");
        ok_ = Find<PanelControlButton>(pane_, "ok_name");
        ASSERT_NE(box_, nullptr);
        ASSERT_NE(ok_, nullptr);
        Events();
    }
    void TearDown() override {
        ControlTest::TearDown();
        app_.reset();
    }
    // Characters as typed (through the stack), keys in angle brackets.
    void Type(const std::u16string& text) {
        for (char16_t c : text) app_->HandleChar(c);
    }
    void Key(uint8_t key) {
        app_->HandleKeyDown(key);
        app_->HandleKeyUp(key);
    }
    // The characters the text sprite shows, the caret last.
    static std::u16string Shown(PanelControlEditBox* box) {
        const std::vector<char16_t>& codes = box->GetTextSprite()->GetCharCodes();
        return std::u16string(codes.begin(), codes.end());
    }

    std::unique_ptr<testutil::TestApp> app_;
    PaneObject* pane_ = nullptr;
    PanelControlEditBox* box_ = nullptr;
    PanelControlButton* ok_ = nullptr;
};

struct Input {
    std::u16string typed;  // typed first
    std::vector<uint8_t> keys;
    std::u16string more;  // typed after the keys
};

TEST_F(EditBoxTest, KeysTextCaretAndOk) {
    const struct Case {
        const char* name;
        std::vector<Input> input;
        std::u16string before, after, shown;
        bool okEnabled;
    } cases[] = {
        {"Typed", {{u"ab", {}, u""}}, u"ab", u"", u"ab|", true},
        {"LeftThenType", {{u"ab", {LEFT}, u"c"}}, u"ac", u"b", u"acb|", true},
        {"HomeDelete", {{u"ab", {LEFT}, u"c"}, {u"", {HOME, DEL}, u""}}, u"", u"cb", u"cb|", true},
        {"CaretBetween", {{u"ab", {LEFT}, u""}}, u"a", u"b", u"ab|", true},
        {"EndRight", {{u"ab", {LEFT, LEFT, END}, u""}}, u"ab", u"", u"ab|", true},
        {"RightMovesOne", {{u"abc", {HOME, RIGHT}, u""}}, u"a", u"bc", u"abc|", true},
        {"BackspaceToEmpty", {{u"a", {BACK}, u""}}, u"", u"", u"|", false},
        // Each key on an empty half does nothing.
        {"EmptyHalves",
         {{u"ab", {END, RIGHT, DEL}, u""}, {u"", {HOME, HOME, LEFT, BACK}, u""}},
         u"",
         u"ab",
         u"ab|",
         true},
        {"OtherKeys", {{u"ab", {65, 40, 38, 9}, u""}}, u"ab", u"", u"ab|", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Key(HOME);
        Key(DEL);
        Key(DEL);
        Key(DEL);
        ASSERT_EQ(box_->GetText(), u"");
        for (const Input& in : c.input) {
            Type(in.typed);
            for (uint8_t k : in.keys) Key(k);
            Type(in.more);
        }
        EXPECT_EQ(box_->GetTextBeforeCaret(), c.before);
        EXPECT_EQ(box_->GetTextAfterCaret(), c.after);
        EXPECT_EQ(Shown(box_), c.shown);
        ASSERT_NE(box_->GetCaretEffect(), nullptr);
        EXPECT_EQ(box_->GetCaretEffect()->GetCaretPosition(), static_cast<int32_t>(c.before.size()));
        EXPECT_EQ(ok_->IsEnabled(), c.okEnabled);
    }
    EXPECT_EQ(Events(), Trace{});  // no key reached a button
}

TEST_F(EditBoxTest, MaximumLength) {
    Type(u"abcdefghij");
    EXPECT_EQ(box_->GetText(), u"abcdefghij");
    EXPECT_FALSE(box_->HandleKey(u'k'));
    EXPECT_EQ(box_->GetText(), u"abcdefghij");
    Key(BACK);
    EXPECT_TRUE(box_->HandleKey(u'k'));
    EXPECT_EQ(box_->GetText(), u"abcdefghik");
    // In the middle as well: the length counts both halves.
    Key(HOME);
    EXPECT_FALSE(box_->HandleKey(u'z'));
    EXPECT_EQ(box_->GetText(), u"abcdefghik");
}

// Letters, digits and '_' always; a space and 'é' only while "ID_ALPHABET"
// holds them.
TEST_F(EditBoxTest, Alphabet) {
    const struct Case {
        char16_t c;
        bool withAlphabet;
        bool withoutSpace;
    } cases[] = {{u'a', true, true},   {u'Z', true, true},   {u'5', true, true},
                 {u'_', true, true},   {u' ', true, false},  {u'\u00E9', true, true},
                 {u'!', false, false}, {u'|', false, false}, {u'\u00E8', false, false}};
    auto typed = [this](char16_t c) {
        const bool taken = box_->HandleKey(c);
        const std::u16string text = box_->GetText();
        Key(BACK);
        return taken && text == std::u16string(1, c);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(typed(c.c), c.withAlphabet);
    }
    Panels()->SetLocalisation("ID_ALPHABET", u"\u00E9");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(typed(c.c), c.withoutSpace);
    }
}

// Empty: OK is disabled (it was built before the box) and Enter does
// nothing; with text Enter runs OK's actions, once, even though OK also has
// Enter as its shortcut.
TEST_F(EditBoxTest, EnterClicksOkOnlyWithText) {
    EXPECT_FALSE(ok_->IsEnabled());
    Key(ENTER);
    EXPECT_EQ(Events(), Trace{});
    Type(u"cb");
    EXPECT_TRUE(ok_->IsEnabled());
    ref<PaneObject> pane(pane_);
    Key(ENTER);
    EXPECT_EQ(EventsStarting("act"), (Trace{"act name_ok cb"}));
    EXPECT_FALSE(pane.IsValid());  // closed without a transition
}

TEST_F(EditBoxTest, EscapeClicksCancel) {
    ref<PaneObject> pane(pane_);
    Type(u"x");
    Key(ESC);
    EXPECT_EQ(EventsStarting("act"), (Trace{"act test_act cancel"}));
    EXPECT_FALSE(pane.IsValid());
}

// A box whose model is its field shows the field where the box stands and
// the caret on it as soon as its panel opens, before any key, and both
// follow the panel when it moves: the box's picture takes its place as every
// model's does.
TEST_F(EditBoxTest, ABoxShowsItsFieldAndCaretBeforeAnyKeyWhereverItsPanelIs) {
    pane_->Release();  // nothing but the new box on the screen
    PaneObject* pane = Panels()->AddPanel("NameOnField", nullptr);
    ASSERT_NE(pane, nullptr);
    auto* box = Find<PanelControlEditBox>(pane, "field_box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Shown(box), u"|");
    ASSERT_TRUE(Timer::Instance()->IsBlinkPhase()) << "the caret's shown half";
    for (const int dy : {0, 60}) {
        SCOPED_TRACE("the panel moved down by " + std::to_string(dy));
        pane->SetPosition(math::vector2(0.0f, static_cast<float>(dy)));
        gfx_->Render();
        const platform::testing::Image shown = gfx_->GetDevice()->LastPresented();
        // The field (72, 88, 176 x 20): its fill 101820 inside a lighter frame.
        const int top = 88 + dy;
        EXPECT_EQ(shown.At(72 + 150, top + 10) & 0xFFFFFFu, 0x101820u) << "the field's fill";
        EXPECT_GT(shown.At(72 + 150, top) & 0xFFu, 0x60u) << "the field's frame";
        // The caret: the text's first letter cell, at (78, top + 3), has lit pixels.
        uint32_t brightest = 0;
        for (int y = top + 3; y < top + 17; ++y)
            for (int x = 76; x < 76 + 8; ++x) brightest = std::max(brightest, shown.At(x, y) & 0xFFu);
        EXPECT_GT(brightest, 0x80u) << "the caret";
    }
}

// Keys go to the newest box; when its panel dies the older one gets them
// again. Shortcut buttons get no keys while any box lives.
TEST_F(EditBoxTest, TheNewestBoxGetsTheKeys) {
    auto keys = std::make_unique<PANEL_DESCRIPTOR>();
    keys->exposure = -1.0f;
    auto* help = static_cast<BUTTON_DESCRIPTOR*>(NewControlDescriptor(CONTROL_BUTTON));
    help->name = "help";
    help->modelName = "button";
    help->keys = {72};
    help->AddAction(Functors::Instance()->FindAction("test_act"), "help");
    keys->firstControl = help;
    Panels()->RegisterDescriptor("Keys", std::move(keys));
    ASSERT_NE(Panels()->AddPanel("Keys", nullptr), nullptr);

    PaneObject* second = Panels()->CreatePanel("NameEntry", nullptr);
    ASSERT_NE(second, nullptr);
    auto* newer = Find<PanelControlEditBox>(second, "name_box");
    ASSERT_NE(newer, nullptr);
    ASSERT_NE(newer, box_);
    Type(u"x");
    Key(72);
    EXPECT_EQ(newer->GetText(), u"x");
    EXPECT_EQ(box_->GetText(), u"");
    second->Release();
    Type(u"y");
    Key(72);
    EXPECT_EQ(box_->GetText(), u"y");
    EXPECT_EQ(EventsStarting("act"), Trace{});

    pane_->Release();  // no box left: the shortcut works again
    Events();
    Key(72);
    EXPECT_EQ(Events(), (Trace{"snd btn_press", "sig2 help", "act test_act help", "sig4 help"}));
}

// A box outside any pane has no OK or Cancel: Enter, Escape and its
// refreshes leave a matching button alone.
TEST_F(EditBoxTest, OutsideAnyPane) {
    EDITOR_DESCRIPTOR d;
    d.controlType = CONTROL_EDITBOX;
    d.name = "loose";
    d.okButton = "ok_*";
    d.cancelButton = "ok_*";
    BUTTON_DESCRIPTOR b;
    b.controlType = CONTROL_BUTTON;
    b.name = "ok_loose";
    b.AddAction(Functors::Instance()->FindAction("test_act"), "loose");
    Model* holder = Model::Create(root_);
    PanelControlButton* button = PanelControlButton::Create(holder, &b);
    button->ApplyDescriptor();
    PanelControlEditBox* box = PanelControlEditBox::Create(holder, &d);
    box->ApplyDescriptor();
    EXPECT_EQ(Shown(box), u"|");
    Key(ENTER);  // the newest box on the stack
    Type(u"q");
    Key(BACK);
    Key(ESC);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(EventsStarting("act"), Trace{});
    holder->Release();
}

}  // namespace
}  // namespace ctltest
