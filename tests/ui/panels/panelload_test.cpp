// The panel definition loaders over tests/fixtures/ui/panels.xml.
#include "tests/ui/panels/Dump.h"
#include "tests/ui/panels/UiFixture.h"

namespace uitest {
namespace {

class PanelLoadTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(LoadPanels());
        loader_ = Panels()->GetPanelDescriptor("Loader");
        ASSERT_NE(loader_, nullptr);
    }
    // The top-level control of "Loader" with that name.
    CONTROL_DESCRIPTOR* Control(const char* name, CONTROL_DESCRIPTOR* chain = nullptr) const {
        for (CONTROL_DESCRIPTOR* c = chain ? chain : loader_->firstControl; c; c = c->next)
            if (std::strcmp(c->name, name) == 0) return c;
        return nullptr;
    }
    PANEL_DESCRIPTOR* loader_ = nullptr;
};

// Closing actions run last, "tut_close" before "close", each once with its
// first parameter; an unknown action is dropped with its log line.
TEST_F(PanelLoadTest, ActionOrder) {
    auto* b = dynamic_cast<BUTTON_DESCRIPTOR*>(Control("B"));
    ASSERT_NE(b, nullptr);
    struct Expected {
        const char* action;
        const char* param;
    } expected[] = {{"test_act", "x1"}, {"addpanel", "Menu"}, {"tut_close", "t"}, {"close", nullptr}};
    ASSERT_EQ(b->ActionCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b->ActionIndex(i), Functors::Instance()->FindAction(expected[i].action)) << i;
        EXPECT_EQ(Str(b->ActionParam(i)), Str(expected[i].param)) << i;
    }
    // "ESC", lower-case "enter" (its first byte), "ENTER"; a "Shortcut" without "val" is ignored.
    EXPECT_EQ(b->keys, (std::vector<uint8_t>{27, 'e', 13}));
    EXPECT_TRUE(b->silence);
    EXPECT_TRUE(b->press);
    EXPECT_EQ(b->style, nullptr);  // "nope" is no style
    EXPECT_NE(LogText().find("Functor action:no_such_action not found\n"), std::string::npos);
    // Actions and shortcuts under a plain control are dropped.
    EXPECT_EQ(dynamic_cast<BUTTON_DESCRIPTOR*>(Control("D")), nullptr);
}

// The chain runs from the last control to the first; the built pane's
// children stand in file order.
TEST_F(PanelLoadTest, ChildrenStandInFileOrder) {
    std::string chain;
    for (CONTROL_DESCRIPTOR* c = loader_->firstControl; c; c = c->next) chain += c->name;
    EXPECT_EQ(chain, "EDCBA");
    PaneObject* pane = Panels()->AddPanel("Loader", nullptr);
    ASSERT_NE(pane, nullptr);
    std::string built;
    for (TransformNode* n = pane->GetFirstChild(); n; n = n->GetNextSibling()) built += n->GetName();
    EXPECT_EQ(built, "ABCDE");
    std::string nested;
    for (TransformNode* n = pane->FindChild<PanelControl>("B")->GetFirstChild(); n; n = n->GetNextSibling())
        nested += std::string(n->GetName()) + " ";
    EXPECT_EQ(nested, "B1 B2 B3 ");
}

TEST_F(PanelLoadTest, ControlAttributes) {
    CONTROL_DESCRIPTOR* a = Control("A");
    EXPECT_FLOAT_EQ(a->rotation, 1.5707964f);
    EXPECT_VEC2(a->scale, 2, 1);  // an absent "sy" is 1
    EXPECT_VEC2(a->position, 1, 2);
    EXPECT_FALSE(a->absolute);
    EXPECT_TRUE(a->hide);
    EXPECT_TRUE(a->showChilds);
    EXPECT_EQ(a->flags, 0x110u);
    EXPECT_EQ(a->data, 7);
    EXPECT_EQ(a->sort, 3);
    EXPECT_STREQ(a->animation, "fade_in");
    EXPECT_FLOAT_EQ(a->time, 0.5f);
    EXPECT_FLOAT_EQ(a->offset, 0.25f);
    EXPECT_FLOAT_EQ(a->delay, 0.1f);
    CONTROL_DESCRIPTOR* b = Control("B");
    EXPECT_TRUE(b->absolute);
    EXPECT_VEC2(b->scale, 1, 1);
    EXPECT_EQ(b->rotation, 0.0f);

    // Edit boxes: "maxlen" of 0 or below keeps 10; "cursor" takes its first character.
    struct Editor {
        const char* name;
        int32_t maxLength;
        char cursor;
    } editors[] = {{"B1", 10, '_'}, {"B2", 10, '|'}, {"E", 25, '#'}};
    for (const Editor& e : editors) {
        auto* d = dynamic_cast<EDITOR_DESCRIPTOR*>(Control(e.name, Control(e.name) ? nullptr : b->firstChild));
        ASSERT_NE(d, nullptr) << e.name;
        EXPECT_EQ(d->maxLength, e.maxLength) << e.name;
        EXPECT_EQ(d->cursor, e.cursor) << e.name;
    }
    auto* b1 = dynamic_cast<EDITOR_DESCRIPTOR*>(Control("B1", b->firstChild));
    EXPECT_STREQ(b1->okButton, "ok");
    EXPECT_STREQ(b1->cancelButton, "cancel");
    auto* slider = dynamic_cast<SLIDER_DESCRIPTOR*>(Control("B3", b->firstChild));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->offset, 12);
    EXPECT_VEC2(slider->scale, 1, 0.5f);

    // The text record; an absent "align" reads as 0.
    ASSERT_NE(b->text, nullptr);
    EXPECT_STREQ(b->text->text, "hello");
    EXPECT_STREQ(b->text->font, "box");
    EXPECT_EQ(b->text->color, 0xFF102030u);
    EXPECT_EQ(b->text->align, static_cast<uint32_t>(ParseAlign("RIGHT|BOTTOM")));
    EXPECT_TRUE(b->text->pixels);
    EXPECT_VEC2(b->text->offset, 3, 4);
    EXPECT_EQ(b->text->flags, 0x200u);
    EXPECT_FLOAT_EQ(b->text->scale, 1.0f);
    EXPECT_EQ(Control("C")->text->align, 0u);
    EXPECT_EQ(Control("C")->text->color, 0xFFFFFFFFu);
}

TEST_F(PanelLoadTest, PanelAttributesAndTransitions) {
    EXPECT_EQ(loader_->layer, 3);
    EXPECT_EQ(loader_->createHandler, Functors::Instance()->FindPanelCreate("on_create"));
    EXPECT_EQ(loader_->destroyHandler, -1);
    EXPECT_EQ(loader_->animCompleteHandler, -1);
    EXPECT_NE(LogText().find("Functor panel_destroy:nobody not found\n"), std::string::npos);
    EXPECT_FLOAT_EQ(loader_->exposure, 2.5f);
    EXPECT_TRUE(loader_->fadeable);
    EXPECT_TRUE(loader_->moveable);
    EXPECT_TRUE(loader_->dynamic);
    EXPECT_FALSE(loader_->modal);
    EXPECT_STREQ(loader_->music, "loader_theme");
    EXPECT_VEC2(loader_->position, 5, 6);
    EXPECT_EQ(DumpTransitions("in", loader_->fadeIn),
              "in \"Menu\" \"fade_in\" 300 0.25 50\n"
              "in null \"fade_in\" 0 0 0\n");
    EXPECT_EQ(DumpTransitions("out", loader_->fadeOut), "out null \"fade_in\" 100 0 0\n");
    // An absent exposure is stored as -1 (no timer).
    EXPECT_FLOAT_EQ(Panels()->GetPanelDescriptor("Menu")->exposure, -1.0f);
    EXPECT_TRUE(Panels()->GetPanelDescriptor("Dialog")->modal);
    // A "Panel" without a name is ignored with its controls.
    EXPECT_EQ(Panels()->GetRegistry().size(), 3u);
}

TEST_F(PanelLoadTest, Styles) {
    // A taken name keeps the first definition; states of an unknown style go nowhere.
    EXPECT_EQ(DumpStyle(Panels()->FindButtonStyle("menu")),
              "  state 0: \"box\" 1 (0,0) 4291350752\n"
              "  state 1: \"box\" 1 (1,0) 4294959216\n"
              "  state 2: \"box\" 1 (1,1) 4294967295\n"
              "  state 3: \"box\" 1 (0,0) 4287664272\n");
    // A scale of 0 is stored as 1; a state without "name" has no font.
    EXPECT_EQ(DumpStyle(Panels()->FindButtonStyle("plain")),
              "  state 0: null 1 (2,3) 4279312947\n"
              "  state 1: none\n"
              "  state 2: \"box\" 2 (0,0) 4294967295\n"
              "  state 3: none\n");
    EXPECT_EQ(dynamic_cast<BUTTON_DESCRIPTOR*>(Control("C"))->style, Panels()->FindButtonStyle("plain"));
    EXPECT_EQ(Panels()->CreateButtonStyle("plain"), nullptr);
    EXPECT_EQ(Panels()->CreateButtonStyle(nullptr), nullptr);
}

// A "Panel" outside "Panels" names the panel opened once loading ends.
TEST_F(PanelLoadTest, TopLevelPanelNamesThePanelAfterLoading) {
    TestPanelHost app;
    ASSERT_TRUE(LoadPanels());
    EXPECT_EQ(app.panelAfterLoad, "AfterLoad");
    EXPECT_EQ(Panels()->GetPanelDescriptor("AfterLoad"), nullptr);
}

// The binary twin gives the same records.
TEST_F(PanelLoadTest, XmlAndBinaryDocumentsGiveEqualRecords) {
    const std::vector<std::string> styles{"menu", "plain"};
    const std::string fromXml = DumpManager(Panels(), styles);
    Singleton<PanelManager>::Destroy();
    ASSERT_TRUE(LoadPanels("panels.xmlb"));
    EXPECT_EQ(DumpManager(Panels(), styles), fromXml);
    EXPECT_NE(fromXml.find("control \"B3\""), std::string::npos);
}

}  // namespace
}  // namespace uitest
