// The walkthrough book on the small slides of tests/fixtures/game/book_panels.xml:
// the visibility rules of the slides' child names, the panels steps show,
// the hidden-object list (groups, captions, pages, rows, sparkles), moving
// across slides and chapters behind the loading page, and the numbers read
// from control names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Loading.h"
#include "game/WalktroughCallbacks.h"
#include "game/WalktroughLocation.h"
#include "game/WalktroughManager.h"
#include "gfx/Gfx.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/ParticleEmitter.h"
#include "scene/SpriteText.h"
#include "tests/game/GameFixture.h"
#include "ui/PanelControl.h"

namespace gametest {
namespace {

class walkthrough : public GameTest {
protected:
    void LoadData() override {
        GameTest::LoadData();
        ASSERT_TRUE(LoadModelsFile("chapter_models.xml"));
        ASSERT_TRUE(WalkDocument("hint_particles.xml"));
        ASSERT_TRUE(LoadSplinesFile("fadeins.xml"));
        ASSERT_TRUE(LoadPanels("book_panels.xml"));
        book_ = WalktroughManager::Instance();
    }

    // The chapter's slide shown: opened (its chapter loaded) and the frames
    // run until the loading has ended.
    void Show(const char* chapter, int32_t slide) {
        ASSERT_TRUE(book_->OpenSlide(chapter, slide, false));
        Settle();
        ASSERT_NE(Location(), nullptr);
        ASSERT_EQ(book_->GetChapter(), chapter);
        ASSERT_EQ(book_->GetSlide(), slide);
    }
    // Frames (each drawn, which runs a loading step) until the loading
    // page has gone and the fades have ended.
    void Settle() {
        for (int i = 0; i < 10 && Open("wCHLoading"); ++i) {
            Frame();
            gfx_->Render();
        }
        Run(0.5f);
    }
    WalktroughLocation* Location() const { return book_->GetLocation(); }
    PanelControl* Control(PaneObject* panel, const char* name) const {
        return panel ? panel->FindChild<PanelControl>(name) : nullptr;
    }
    // The text a control shows.
    static std::string TextOf(Model* model) {
        std::string out;
        if (model && model->FindTextSprite())
            for (char16_t c : model->FindTextSprite()->GetCharCodes())
                if (c) out += static_cast<char>(c);
        return out;
    }
    // Clicks a control of that name on the open panels (its actions run).
    void Click(const char* name) {
        auto* button = dynamic_cast<PanelControlButton*>(::walkthrough::FindOpenControl(name));
        ASSERT_NE(button, nullptr) << name;
        button->Click();
    }
    // Runs the "SlideSelect" callback for a control of that name.
    void SlideSelect(const char* name) {
        PanelControl* control = Control(Location()->GetSlidePanel(), "text_1");
        ASSERT_NE(control, nullptr);
        const std::string old = control->GetName();
        control->SetName(name);
        ::walkthrough::SlideSelectAction(control);
        control->SetName(old.c_str());
    }

    WalktroughManager* book_ = nullptr;
};

// ---- the slide's child names ----

TEST_F(walkthrough, ChildNamesShowAndHidePartsStepByStep) {
    Show("ch0", 1);
    PaneObject* slide = Location()->GetSlidePanel();
    ASSERT_EQ(Location()->GetStepCount(), 4);
    const struct {
        const char* name;
        bool visible[4];  // at steps 1 to 4
    } parts[] = {
        {"door_visible3", {false, false, true, false}},
        {"key_show2", {true, true, true, true}},
        {"key_visible_show2", {false, true, true, true}},
        {"key_visible_show2_hide4", {false, true, true, false}},
        {"x_visible_show12", {true, true, true, true}},  // "_show1" is in its name
        {"plate", {true, true, true, true}},
    };
    // Forward, then back again; without and with the fades.
    for (bool animate : {false, true})
        for (int32_t step : {0, 1, 2, 3, 2, 0}) {
            SCOPED_TRACE("step " + std::to_string(step + 1) + (animate ? " faded" : ""));
            Location()->SelectStep(step, animate);
            if (animate) Run(0.5f);
            EXPECT_EQ(Location()->GetStep(), step);
            for (const auto& part : parts) {
                PanelControl* node = Control(slide, part.name);
                ASSERT_NE(node, nullptr) << part.name;
                EXPECT_EQ(node->IsVisible(true), part.visible[step]) << part.name;
            }
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_EQ(Location()->GetStepControl(i)->GetColor(), i == step ? 0xFFE7FF00u : 0xFFFFFFFFu) << i;
        }
}

TEST_F(walkthrough, TheStepsStandInAColumnOverTheFramesAndTheAddedPanelHangsFromTheSlide) {
    Show("ch0", 1);
    PaneObject* slide = Location()->GetSlidePanel();
    Model* holder = Location()->GetHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(slide->GetParent(), holder);
    EXPECT_VEC2(holder->GetWorldPosition(), 95, 217);
    // Box steps are 50 high: 10 between them.
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        PanelControl* text = Location()->GetStepControl(i);
        EXPECT_VEC2(text->GetWorldPosition(), 936, 244 + 60 * i);
        EXPECT_EQ(text->GetSprite(0)->GetSort(), 11000);
    }
    PaneObject* extra = Open("Extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->GetParent(), holder);
    EXPECT_EQ(Location()->GetAddedCount(), 1u);
    for (const char* page : {"SlideInterface", "FrameBig", "FrameMiddle"}) EXPECT_NE(Open(page), nullptr) << page;
    EXPECT_EQ(TextOf(Control(Open("FrameBig"), "btn_CurChapter")), "Day one");
}

TEST_F(walkthrough, TheNodeTheSlideHangsFromGoesWhenTheBookIsLeft) {
    Show("ch0", 1);
    ref<Model> holder(Location()->GetHolder());
    ASSERT_TRUE(holder.IsValid());
    // The next slide's replaces it.
    Show("ch0", 2);
    EXPECT_FALSE(holder.IsValid());
    holder = Location()->GetHolder();
    // Another page: once the slide is disposed of, the drawn frame lets it go.
    Panels()->NewPanel("Chapters", nullptr);
    for (int i = 0; i < 3; ++i) {
        Frame();
        gfx_->Render();
    }
    EXPECT_FALSE(holder.IsValid());
}

TEST_F(walkthrough, AStepNamesThePanelShownInPlaceOfThePicture) {
    // Whatever the length of the step's number, the name starts after it and its underscore.
    const struct {
        const char* chapter;
        int32_t slide;
        int32_t step;  // index
        const char* shown;
        const char* parent;  // of the shown panel
    } cases[] = {
        {"ch0", 2, 7, "ch0_Slide2", nullptr},
        {"ch0", 2, 8, "Map", nullptr},
        {"ch0", 2, 9, "Map", nullptr},
        {"ch0", 3, 1, "Close", "wMinigame"},
        {"ch0", 3, 9, "Map", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chapter) + " " + std::to_string(c.slide) + " step " + std::to_string(c.step + 1));
        Show(c.chapter, c.slide);
        Location()->SelectStep(c.step, false);
        EXPECT_EQ(Location()->GetShownPanelName(), c.shown);
        PaneObject* shown = Location()->GetShownPanel();
        ASSERT_NE(shown, nullptr);
        if (!c.parent) {
            EXPECT_EQ(shown->GetParent(), Location()->GetHolder());
            continue;
        }
        // The close-up inside its frame, the frame at its place on the holder, over the book.
        PaneObject* frame = dynamic_cast<PaneObject*>(shown->GetParent());
        ASSERT_NE(frame, nullptr);
        EXPECT_STREQ(frame->GetName(), c.parent);
        EXPECT_VEC2(shown->GetPosition(), -266, -199);
        EXPECT_EQ(frame->GetParent(), Location()->GetHolder());
        EXPECT_VEC2(frame->GetPosition(), 400, 280);
        EXPECT_EQ(frame->GetLayer(), 2000);
    }
}

// Around a close-up's frame the slide's picture still shows: its parts keep
// following the steps (a ring of step 1 goes at step 2, one of step 3 comes).
// Back before the close-up's step, the slide's picture shows alone again.
TEST_F(walkthrough, TheSlidesPartsFollowTheStepsWhileACloseUpShows) {
    Show("ch0", 3);
    PaneObject* slide = Location()->GetSlidePanel();
    const struct {
        const char* name;
        bool visible[4];  // at steps 1 to 4
    } parts[] = {{"ring_visible1", {true, false, false, false}}, {"pin_visible_show3", {false, false, true, true}}};
    for (int32_t step : {0, 1, 2, 3, 1, 0}) {
        SCOPED_TRACE("step " + std::to_string(step + 1));
        Location()->SelectStep(step, false);
        EXPECT_EQ(Location()->GetShownPanelName(), step == 0 ? "ch0_Slide3" : "Close");
        EXPECT_EQ(Open("wMinigame") != nullptr, step > 0);
        for (const auto& part : parts) {
            PanelControl* node = Control(slide, part.name);
            ASSERT_NE(node, nullptr) << part.name;
            EXPECT_EQ(node->IsVisible(true), part.visible[step]) << part.name;
        }
    }
}

// The frame closes with its own transition (its fade-out), not at once.
TEST_F(walkthrough, APanelInPlaceOfThePictureReleasesTheCloseUpsFrame) {
    Show("ch0", 3);
    Location()->SelectStep(1, false);
    ref<PaneObject> frame(Open("wMinigame"));
    ASSERT_TRUE(frame.IsValid());
    Location()->SelectStep(9, false);
    EXPECT_EQ(Location()->GetShownPanelName(), "Map");
    EXPECT_EQ(Open("wMinigame"), nullptr);
    EXPECT_EQ(Location()->GetAddedCount(), 1u);
    ASSERT_TRUE(frame.IsValid()) << "released without its transition";
    EXPECT_TRUE(frame->IsClosing());
    EXPECT_NE(AnimationManager::Instance()->FindAnimator(frame.Get()), nullptr) << "its fade-out plays";
    Run(1.0f);
    EXPECT_FALSE(frame.IsValid()) << "released when its fade-out ends";
}

// ---- the hidden-object list ----

TEST_F(walkthrough, TheObjectListGroupsCaptionsAndPagesTheSlidesObjects) {
    Show("ch0", 4);
    const std::vector<WalktroughLocation::ObjectGroup>& groups = Location()->GetGroups();
    // Sorted by caption; one node's caption by its key, many nodes' by key and count.
    const std::vector<std::pair<std::string, size_t>> want = {
        {"anchor", 1}, {"bottle", 1}, {"candle", 1}, {"dice", 3}, {"egg", 1}, {"fan", 1},
        {"gloves", 2}, {"hat", 1},    {"ink", 1},    {"jar", 1},  {"kite", 1}, {"lute", 1}};
    ASSERT_EQ(groups.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].first);
        EXPECT_EQ(std::string(groups[i].caption.begin(), groups[i].caption.end()), want[i].first);
        EXPECT_EQ(groups[i].nodes.size(), want[i].second);
    }
    // Five rows in name order, three pages, one caption step per page.
    ASSERT_EQ(Location()->GetRowCount(), 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Location()->GetRow(i)->GetName(), "hoitem_" + std::to_string(i + 1));
    EXPECT_EQ(Location()->GetPageCount(), 3);
    ASSERT_EQ(Location()->GetStepCount(), 5);
    const char* names[] = {"text_3_ho_0", "text_4_ho_1", "text_5_ho_2"};
    const char16_t* captions[] = {u"Objects A..E", u"Objects F..J", u"Objects K..L"};
    for (int32_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        auto* caption = dynamic_cast<PanelControlButton*>(Location()->GetStepControl(2 + p));
        ASSERT_NE(caption, nullptr);
        EXPECT_STREQ(caption->GetName(), names[p]);
        ASSERT_NE(caption->GetTextCopyW(), nullptr);
        EXPECT_EQ(*caption->GetTextCopyW(), captions[p]);
        EXPECT_VEC2(caption->GetWorldPosition(), 936, 244 + 60 * (2 + p));
    }
}

TEST_F(walkthrough, APageShowsItsGroupsInTheRowsAndHidesTheRest) {
    Show("ch0", 4);
    const struct {
        int32_t page;
        std::vector<std::string> rows;  // "": hidden
    } cases[] = {
        {0, {"anchor", "bottle", "candle", "dice", "egg"}},
        {2, {"kite", "lute", "", "", ""}},
        {-1, {"", "", "", "", ""}},
        {1, {"fan", "gloves", "hat", "ink", "jar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Location()->ShowObjectPage(c.page);
        for (int32_t i = 0; i < 5; ++i) {
            PanelControl* row = Location()->GetRow(i);
            EXPECT_EQ(row->IsVisible(false), !c.rows[i].empty()) << i;
            if (!c.rows[i].empty()) {
                EXPECT_EQ(TextOf(row), c.rows[i]) << i;
            }
        }
    }
}

TEST_F(walkthrough, PickingARowMakesItsGroupSparkleAndStopsThePreviousPick) {
    Show("ch0", 4);
    PaneObject* slide = Location()->GetSlidePanel();
    // Not on a list page: a pick does nothing.
    Click("hoitem_1");
    EXPECT_TRUE(Location()->GetSparkles().empty());
    // The first page's caption step shows the page; row 4 is the dice.
    SlideSelect("text_3_ho_0");
    EXPECT_EQ(Location()->GetStep(), 2);
    EXPECT_TRUE(Location()->GetRow(0)->IsVisible(false));
    Click("hoitem_4");
    std::vector<ParticleEmitter*> first = Location()->GetSparkles();
    ASSERT_EQ(first.size(), 3u);
    for (ParticleEmitter* e : first) EXPECT_EQ(std::string(e->GetParent()->GetName()).rfind("dice_", 0), 0u);
    EXPECT_FLOAT_EQ(Location()->GetTimer(), 2.0f);
    const std::vector<ref<ParticleEmitter>> kept(first.begin(), first.end());
    // The second page's second row: the gloves; the dice stop emitting.
    SlideSelect("text_4_ho_1");
    Click("hoitem_2");
    const std::vector<ParticleEmitter*> second = Location()->GetSparkles();
    ASSERT_EQ(second.size(), 2u);
    for (ParticleEmitter* e : second) EXPECT_EQ(e->GetParent(), Control(slide, e->GetParent()->GetName()));
    EXPECT_EQ(std::string(second[0]->GetParent()->GetName()).rfind("gloves_", 0), 0u);
    for (const ref<ParticleEmitter>& e : kept)
        if (e.Get()) {
            EXPECT_EQ(e.Get()->GetParticleSprite()->GetIntensity(), 0.0f);
        }
    // The location's own clock stops them after 2 s.
    Location()->Update(2.1f);
    for (ParticleEmitter* e : Location()->GetSparkles()) EXPECT_EQ(e->GetParticleSprite()->GetIntensity(), 0.0f);
}

TEST_F(walkthrough, WithoutRowsTheListHasNoPages) {
    // The slide without its page: no "hoitem_" rows anywhere.
    PaneObject* slide = Panels()->AddPanel("ch0_Slide4", nullptr);
    ASSERT_NE(slide, nullptr);
    Model* holder = Model::Create(nullptr);
    WalktroughLocation location;
    location.Attach(slide, holder);
    EXPECT_EQ(location.GetGroups().size(), 12u);
    EXPECT_EQ(location.GetRowCount(), 0);
    EXPECT_EQ(location.GetPageCount(), 0);
    EXPECT_EQ(location.GetStepCount(), 2);
    location.ShowObjectPage(0);
    location.SelectStep(1, false);
    location.SelectObjectRow(0);
    EXPECT_TRUE(location.GetSparkles().empty());
    holder->Release();
}

// ---- moving through the book ----

TEST_F(walkthrough, AChapterLoadsBehindItsPageBeforeItsSlideOpens) {
    const struct {
        const char* button;
        const char* back;
        const char* caption;
        uint32_t block;  // of the chapter's pictures
        const char* picture;
    } cases[] = {
        {"ch0", "LCDay", "Day one", 0x1, "box.png"},
        {"ch6", "LCNight", "Chapter six", 0x20, "night.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        gfx_->InsertTextureBlock(c.picture, c.block);
        PaneObject* chapters = Panels()->NewPanel("Chapters", nullptr);
        ASSERT_NE(chapters, nullptr);
        EXPECT_EQ(TextOf(Control(Open("FrameBig"), "btn_CurChapter")), "Chapters");
        // The loading is held open (as during the configuration's pass) to look at its page.
        BeginConfigurationPass();
        Click(c.button);
        PaneObject* loading = Open("wCHLoading");
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(Open("SlideInterface"), nullptr);
        EXPECT_EQ(loading->GetChild<Model>("back")->GetDescriptor(), gfx_->AcquireModelDescriptor(c.back));
        EXPECT_EQ(TextOf(loading->GetChild<Model>("caption")), c.caption);
        EXPECT_FALSE(gfx_->IsCursorShown());
        Frame();
        EXPECT_NE(Open("wCHLoading"), nullptr);
        EndConfigurationPass();
        Settle();
        EXPECT_EQ(Open("wCHLoading"), nullptr);
        EXPECT_NE(Open((std::string(c.button) + "_Slide1").c_str()), nullptr);
        EXPECT_TRUE(gfx_->IsCursorShown());
        bool loaded = false;
        for (const Gfx::LoadedBlock& b : gfx_->GetLoadedBlocks())
            loaded = loaded || (b.name == c.picture && (b.mask & c.block));
        EXPECT_TRUE(loaded);
    }
}

TEST_F(walkthrough, NextAndPrevStepThroughSlidesAndChapters) {
    Show("ch0", 1);
    // Three steps on, then the next slide from its first step; back to the last step.
    for (int i = 0; i < 3; ++i) Click("rightbtn");
    EXPECT_EQ(Location()->GetStep(), 3);
    Click("rightbtn");
    Settle();
    EXPECT_EQ(book_->GetSlide(), 2);
    EXPECT_EQ(Location()->GetStep(), 0);
    Click("leftbtn");
    Settle();
    EXPECT_EQ(book_->GetSlide(), 1);
    EXPECT_EQ(Location()->GetStep(), 3);

    // From the chapter's last slide there is (here) no fifth: the next chapter.
    Show("ch0", 4);
    Location()->SelectStep(Location()->GetStepCount() - 1, false);
    Trace();
    book_->Next();
    EXPECT_TRUE(Saw("dbg NewwCHLoading"));
    Settle();
    EXPECT_EQ(book_->GetChapter(), "ch1");
    EXPECT_EQ(book_->GetChapterIndex(), 1);
    EXPECT_EQ(book_->GetSlide(), 1);
    EXPECT_EQ(TextOf(Control(Open("FrameBig"), "btn_CurChapter")), "ID_CHL1_0");
    // Back: the previous chapter's last slide, from its end.
    book_->Prev();
    Settle();
    EXPECT_EQ(book_->GetChapter(), "ch0");
    EXPECT_EQ(book_->GetSlide(), 14);
    EXPECT_EQ(Location()->GetStep(), 1);
}

TEST_F(walkthrough, AtTheBooksEndsAndBeforeAMissingSlideNothingMoves) {
    const struct {
        const char* chapter;
        int32_t slide;
        bool next;
        bool last;  // from the slide's last step
    } cases[] = {
        {"ch7", 10, true, true},   // after the last slide of the last chapter
        {"ch0", 1, false, false},  // before the first slide of the first chapter
        {"ch2", 1, false, false},  // the previous chapter's last slide does not exist
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        Show(c.chapter, c.slide);
        if (c.last) Location()->SelectStep(Location()->GetStepCount() - 1, false);
        WalktroughLocation* location = Location();
        PaneObject* slide = location->GetSlidePanel();
        const int32_t step = location->GetStep(), index = book_->GetChapterIndex();
        if (c.next)
            book_->Next();
        else
            book_->Prev();
        EXPECT_TRUE(Panels()->FindPanels("wCHLoading").empty());
        EXPECT_EQ(Location(), location);
        EXPECT_EQ(location->GetSlidePanel(), slide);
        EXPECT_EQ(location->GetStep(), step);
        EXPECT_EQ(book_->GetChapter(), c.chapter);
        EXPECT_EQ(book_->GetSlide(), c.slide);
        EXPECT_EQ(book_->GetChapterIndex(), index);
        // The next move from here still works.
        if (!c.next && location->GetStepCount() > 1) {
            book_->Next();
            EXPECT_EQ(Location()->GetStep(), step + 1);
        }
    }
}

TEST_F(walkthrough, AnUnknownChapterOpensNothing) {
    Show("ch0", 1);
    WalktroughLocation* location = Location();
    for (const char* chapter : {"chX", "ch8", "", "ch00"}) {
        SCOPED_TRACE(chapter);
        EXPECT_FALSE(book_->OpenSlide(chapter, 1, false));
        EXPECT_EQ(book_->GetChapter(), "ch0");
        EXPECT_EQ(book_->GetChapterIndex(), 0);
        EXPECT_EQ(Location(), location);
        EXPECT_TRUE(Panels()->FindPanels("wCHLoading").empty());
    }
    // The chapter page's button of that name does the same.
    Panels()->AddPanel("Chapters", nullptr);
    Click("chX");
    EXPECT_EQ(book_->GetChapter(), "ch0");
    EXPECT_TRUE(Panels()->FindPanels("wCHLoading").empty());
    // A slide of the chapter shown that does not exist: false, nothing changes.
    EXPECT_FALSE(book_->OpenSlide("ch0", 9, false));
    EXPECT_EQ(book_->GetSlide(), 1);
    EXPECT_EQ(Location(), location);
}

// A slide without step texts still makes its first selection, opened from
// its start or, moving back into its chapter, from its end: its step-1
// rules put "Plan" in place of the picture and decide its parts (hidden
// "_visible", shown "_visible1" and "_show1", hidden "_hide1"). There is no
// other step to move to or to name.
TEST_F(walkthrough, WalktroughSlideWithoutStepTextsRunsItsFirstSelection) {
    for (bool fromEnd : {false, true}) {
        SCOPED_TRACE(fromEnd ? "from its end" : "from its start");
        if (fromEnd) {
            Show("ch6", 1);
            book_->Prev();
            Settle();
        } else {
            Show("ch5", 9);
        }
        ASSERT_NE(Location(), nullptr);
        ASSERT_EQ(book_->GetChapter(), "ch5");
        ASSERT_EQ(book_->GetSlide(), 9);
        EXPECT_EQ(Location()->GetStepCount(), 0);
        EXPECT_EQ(Location()->GetStep(), 0);
        ASSERT_EQ(Location()->GetShownPanelName(), "Plan");
        PaneObject* plan = Location()->GetShownPanel();
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->GetParent(), Location()->GetHolder()) << "in place of the picture";
        const std::pair<const char*, bool> parts[] = {
            {"plan", true}, {"route_visible", false}, {"pin_visible1", true}, {"flag_visible_show1", true},
            {"gate_hide1", false}};
        for (const auto& [name, visible] : parts) EXPECT_EQ(Control(plan, name)->IsVisible(true), visible) << name;
        // A control named as a first step names none here.
        PanelControl* picture = Control(Location()->GetSlidePanel(), "picture");
        ASSERT_NE(picture, nullptr);
        picture->SetName("text_1");
        ::walkthrough::SlideSelectAction(picture);
        picture->SetName("picture");
        EXPECT_EQ(Location()->GetStep(), 0);
        EXPECT_EQ(Location()->GetShownPanelName(), "Plan");
        Location()->SelectStep(1, false);
        EXPECT_EQ(Location()->GetStep(), 0) << "no second step";
    }
}

TEST_F(walkthrough, NumbersReadFromControlNamesOutsideTheStepsAndRowsAreIgnored) {
    Show("ch0", 4);
    SlideSelect("text_3_ho_0");
    ASSERT_EQ(Location()->GetStep(), 2);
    for (const char* name : {"text_9", "text_0", "text_", "text_99999999999", "hoitem_9", "hoitem_0", "hoitem_",
                             "hoitem_99999999999", "bg_SampleText"}) {
        SCOPED_TRACE(name);
        SlideSelect(name);
        EXPECT_EQ(Location()->GetStep(), 2);
        EXPECT_TRUE(Location()->GetSparkles().empty());
    }
    // The steps of a four-step slide: "text_9" names none.
    Show("ch0", 1);
    Location()->SelectStep(1, false);
    SlideSelect("text_9");
    EXPECT_EQ(Location()->GetStep(), 1);
    SlideSelect("text_4");
    EXPECT_EQ(Location()->GetStep(), 3);
}

}  // namespace
}  // namespace gametest
