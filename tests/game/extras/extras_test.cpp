// The extras' callbacks on the demo's own pages: the comic reader's paging,
// the soundtrack's buttons, the wallpaper choice, and what reaches the
// desktop when a wallpaper is installed (the shell's record backend).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "core/Log.h"
#include "core/StandIn.h"
#include "game/Extras.h"
#include "game/WalktroughManager.h"
#include "gfx/Gfx.h"
#include "gfx/ModelDescriptor.h"
#include "platform/shell/Shell.h"
#include "platform/sys/Fs.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"
#include "tests/common/GameRun.h"
#include "tests/game/flow/FlowFixture.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelManager.h"

namespace {

class extras : public testutil::ScreenRunTest {
protected:
    void SetUp() override {
        ScreenRunTest::SetUp();
        ::extras::ResetComicPage();
        // The program's folder, where its wallpapers lie.
        platform::SetModulePathOverride(std::string(QH_BINARY_DIR) + "/game/quillhart");
    }
    void TearDown() override {
        platform::SetModulePathOverride("");
        ScreenRunTest::TearDown();
    }
    void StartToMenu() {
        StartGame();
        ASSERT_TRUE(RunUntil(&MenuUp, 2000)) << "no main menu";
    }
    // The page opened as the book's "Extras" opens it, and its fade-in over.
    PaneObject* Open(const char* panel) {
        PanelManager::Instance()->NewPanel(panel, nullptr);
        RunFrames(60);
        return PanelManager::Instance()->FindPanel(panel);
    }
    // The named control of the open panel.
    static PanelControl* Control(const char* panel, const char* name) {
        PaneObject* pane = PanelManager::Instance()->FindPanel(panel);
        return pane ? pane->FindChild<PanelControl>(name) : nullptr;
    }
    // The models under the panel built from a record whose name starts with prefix.
    static std::vector<std::string> ModelsBelow(const char* panel, const std::string& prefix) {
        std::vector<std::string> names;
        PaneObject* pane = PanelManager::Instance()->FindPanel(panel);
        if (!pane) return names;
        for (Model* m : pane->FindChildren<Model>("*", true)) {
            const MODEL_DESCRIPTOR* d = m->GetDescriptor();
            if (d && d->name && std::string(d->name).rfind(prefix, 0) == 0) names.push_back(d->name);
        }
        return names;
    }
    static std::string Caption() {
        auto* caption = TransformNode::GetSceneRoot()->FindChild<PanelControl>("btn_CurChapter");
        SpriteText* text = caption ? caption->FindTextSprite() : nullptr;
        if (!text) return "<none>";
        const std::vector<char16_t>& codes = text->GetCharCodes();
        return platform::ToUtf8(std::u16string(codes.begin(), codes.end()));
    }
};

TEST_F(extras, ComicPagesStopAtTheEndsAndTheLastPageIsKept) {
    StartToMenu();
    ASSERT_NE(Open("Comix"), nullptr);
    EXPECT_EQ(Caption(), "Comics");
    EXPECT_EQ(ModelsBelow("Comix", "comik-"), std::vector<std::string>{"comik-1"});

    // Each step: the button pressed that many times, the page after it.
    const struct {
        const char* button;
        int presses;
        int page;
    } steps[] = {
        {"leftbtn", 1, 1},    // page 1: back does nothing
        {"rightbtn", 1, 2},
        {"leftbtn", 1, 1},
        {"rightbtn", 35, 36},
        {"rightbtn", 1, 36},  // page 36: forward does nothing
        {"leftbtn", 2, 34},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.button << " x" << s.presses);
        for (int i = 0; i < s.presses; ++i) {
            PanelControl* button = Control("Comix", s.button);
            ASSERT_NE(button, nullptr);
            ::extras::ComixNextPrev(button);
        }
        EXPECT_EQ(::extras::GetComicPage(), s.page);
        // The old pages fade out and go; the page shown is the one asked for.
        RunFrames(20);
        EXPECT_EQ(ModelsBelow("Comix", "comik-"), std::vector<std::string>{"comik-" + std::to_string(s.page)});
    }

    // Away and back: the page last seen comes again.
    ASSERT_NE(Open("Extras"), nullptr);
    EXPECT_EQ(::extras::GetComicPage(), 34);
    ASSERT_NE(Open("Comix"), nullptr);
    EXPECT_EQ(ModelsBelow("Comix", "comik-"), std::vector<std::string>{"comik-34"});
}

TEST_F(extras, SoundtrackButtonsPlayTheirTrackStopOrDoNothing) {
    StartToMenu();
    ASSERT_NE(Open("Soundtrack"), nullptr);
    EXPECT_EQ(Caption(), "Soundtrack");
    // The button's name -> the track asked of the music manager ("": none),
    // which plays only tracks it defines.
    const struct {
        const char* name;
        const char* asked;
    } cases[] = {
        {"qh_dream", "qh_dream"}, {"stop", "null"},     {"dwnl_all", ""},
        {"dwnl_x", ""},           {"Forest_Horror", "Forest_Horror"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelControl* control = Control("Soundtrack", c.name);
        PanelControl made;
        if (!control) {
            made.SetName(c.name);
            control = &made;
        }
        StandInCalls().clear();
        ::extras::SoundButton(control);
        std::vector<std::string> asked;
        for (const std::string& call : StandInCalls())
            if (call.rfind("PlayMusic ", 0) == 0) asked.push_back(call.substr(10));
        EXPECT_EQ(asked, *c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
    }
}

TEST_F(extras, WallpaperChoiceAndWhatTheDesktopIsGiven) {
    StartToMenu();
    WalktroughManager* book = WalktroughManager::Instance();
    book->wallpaperIndex = 0;
    ASSERT_NE(Open("Wallpapers"), nullptr);
    EXPECT_EQ(Caption(), "Wallpapers");
    const MODEL_DESCRIPTOR* record = Gfx::Instance()->AcquireModelDescriptor("WallPaperModel");
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->sprites.empty());
    EXPECT_STREQ(record->sprites[0].texture, "wallpapers\\1280_00.jpg");
    EXPECT_EQ(record->sprites[0].w, 1280);
    EXPECT_EQ(record->sprites[0].h, 1024);
    EXPECT_EQ(record->sprites[0].sort, -100);

    const std::string folder = std::string(QH_BINARY_DIR) + "/game";
    const struct {
        const char* button;
        int index;            // after the click
        const char* preview;  // the picture shown after it
    } steps[] = {
        {"leftbtn", 0, "1280_00.jpg"},  // at 0: nothing
        {"rightbtn", 1, "1280_01.jpg"},
        {"rightbtn", 2, "1280_02.jpg"},
        {"rightbtn", 3, "1280_04.jpg"},  // 03 is not used
        {"rightbtn", 4, "1280_05.jpg"},
        {"rightbtn", 5, "1280_06.jpg"},
        {"rightbtn", 6, "1280_07.jpg"},
        {"rightbtn", 7, "1280_08.jpg"},
        {"rightbtn", 7, "1280_08.jpg"},  // at 7: nothing
        {"leftbtn", 6, "1280_07.jpg"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        ::extras::WallNextPrev(Control("Wallpapers", s.button));
        EXPECT_EQ(book->wallpaperIndex, s.index);
        EXPECT_EQ(std::string(record->sprites[0].texture), std::string("wallpapers\\") + s.preview);
        RunFrames(40);  // the half-second fades
        Model* preview = book->wallpaperPreview.Get();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetParent(), PanelManager::Instance()->FindPanel("Wallpapers"));
        // One preview left once the old one has faded out.
        EXPECT_EQ(ModelsBelow("Wallpapers", "WallPaperModel").size(), 1u);
    }

    // Index 3: the large file after "SetWallpaperBig" and "Yes", the small one
    // after "SetWallpaperSmall"; "No" installs nothing.
    book->wallpaperIndex = 3;
    const struct {
        const char* size;
        const char* answer;
        std::vector<std::string> calls;
    } installs[] = {
        {"SetWallpaperBig", "Yes", {"SetWallpaper " + folder + "/wallpapers/1920_04.jpg", "ApplyChanges 7"}},
        {"SetWallpaperSmall", "Yes", {"SetWallpaper " + folder + "/wallpapers/1280_04.jpg", "ApplyChanges 7"}},
        {"SetWallpaperBig", "No", {}},
    };
    for (const auto& c : installs) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.answer);
        auto shell = std::make_unique<platform::shell::RecordBackend>();
        platform::shell::RecordBackend* record = shell.get();
        platform::shell::SetBackend(std::move(shell));
        ::extras::WallNextPrev(Control("Wallpapers", c.size));
        EXPECT_EQ(book->wallpaperLarge, std::strcmp(c.size, "SetWallpaperBig") == 0);
        RunFrames(30);
        ASSERT_NE(Control("WallInstall", c.answer), nullptr);
        ::extras::QuestionButton(Control("WallInstall", c.answer));
        EXPECT_EQ(record->WallpaperCalls(), c.calls);
        EXPECT_TRUE(record->Calls().empty());  // no program, no link
        if (PaneObject* question = PanelManager::Instance()->FindPanel("WallInstall")) question->Close(true, false);
        RunFrames(30);
    }
}

// A program in a folder of that many UTF-16 units (its last name starting
// with `name`) below root, with the wallpaper 1920_04.jpg or without; the
// program's path becomes the module path. The folder comes back.
std::string ProgramIn(const testutil::TempDir& root, size_t units, bool withFile, const std::string& name) {
    std::string folder = root.str() + "/" + name;
    // "\u00E9" is one unit and two bytes: the limit counts units.
    while (platform::FromUtf8(folder).size() + 1 < units) folder += "\xC3\xA9";
    while (platform::FromUtf8(folder).size() < units) folder += "x";
    if (withFile) root.Write(folder.substr(root.str().size() + 1) + "/wallpapers/1920_04.jpg", "jpeg");
    else std::filesystem::create_directories(folder);
    platform::SetModulePathOverride(folder + "/quillhart");
    return folder;
}

// Installing without the game's pages: the path beside the program, refused
// when too long for the desktop, not UTF-8 or not a file.
TEST_F(extras, APathTooLongOrMissingReachesNoDesktop) {
    testutil::TempDir dir;
    const std::string log = dir / "log.txt";
    const std::string oldLog = GetLogPath();
    SetLogPath(log);
    WalktroughManager* book = WalktroughManager::Instance();
    book->wallpaperIndex = 3;
    book->wallpaperLarge = true;
    const size_t tail = std::string("/wallpapers/1920_04.jpg").size();
    const struct {
        const char* label;
        size_t folderUnits;
        bool withFile;
        const char* logged;  // nullptr: installed
        std::string name = "";
    } cases[] = {
        {"99 units in all", 99 - tail, true, nullptr},
        {"100 units in all", 100 - tail, true, "wallpaper path too long:"},
        {"a 120-unit folder", 120, true, "wallpaper path too long:"},
        {"no file", 70, false, "wallpaper missing:"},
        {"a folder name that is not UTF-8", 70, true, "wallpaper path not UTF-8:", "\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_LT(dir.str().size() + 2, c.folderUnits) << "the temporary folder is too long";
        const std::string folder = ProgramIn(dir, c.folderUnits, c.withFile, c.name);
        std::filesystem::remove(log);
        const size_t before = shell_->WallpaperCalls().size();
        ::extras::InstallWallpaper();
        const std::string lines = testutil::ReadFile(log);
        const std::string path = folder + "/wallpapers/1920_04.jpg";
        if (c.logged) {
            EXPECT_EQ(lines, c.logged + path + "\n");
            EXPECT_EQ(shell_->WallpaperCalls().size(), before);
        } else {
            EXPECT_TRUE(lines.empty());
            ASSERT_EQ(shell_->WallpaperCalls().size(), before + 2);
            EXPECT_EQ(shell_->WallpaperCalls()[before], "SetWallpaper " + path);
        }
        EXPECT_TRUE(shell_->Calls().empty());
    }
    SetLogPath(oldLog);
}

}  // namespace
