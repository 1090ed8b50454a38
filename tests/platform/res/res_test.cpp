// The program's own icon and cursors: which ids have pictures, their sizes,
// hot spots and pixels, the life of a cursor handle, and how the headless and
// SDL backends show them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/Png.h"
#include "platform/win/Headless.h"
#include "platform/win/Resources.h"
#include "platform/win/Sdl.h"
#include "platform/win/Window.h"

namespace {

using namespace platform::win;
using ::testing::ElementsAre;

struct Expected {
    ResourceType type;
    int id;
    const char* picture;  // the recipe qhdatagen drew, platform/res/images/<picture>.png.img
    int hotX, hotY;
    int aimX, aimY;  // the way the cursor points (0, 0: it points with a spot inside it)
};

const std::vector<Expected>& Pictures() {
    static const std::vector<Expected> pictures = {
        {ResourceType::Cursor, 101, "arrow_up", 16, 1, 0, -1},
        {ResourceType::Cursor, 102, "pointer", 1, 1, -1, -1},
        {ResourceType::Cursor, 103, "hand", 12, 1, 0, -1},
        {ResourceType::Cursor, 104, "magnifier", 12, 12, 0, 0},
        {ResourceType::Cursor, 105, "grab", 16, 16, 0, 0},
        {ResourceType::Cursor, 106, "arrow_down", 16, 30, 0, 1},
        {ResourceType::Cursor, 107, "arrow_left_up", 1, 1, -1, -1},
        {ResourceType::Cursor, 108, "arrow_right_up", 30, 1, 1, -1},
        {ResourceType::Icon, 101, "icon", 0, 0, 0, 0},
    };
    return pictures;
}

uint32_t Alpha(uint32_t argb) { return argb >> 24; }

// A picture and its handle's id, whichever type it is.
bool Load(const Expected& e, int* id, ResourceImage* image) {
    if (e.type == ResourceType::Icon) return GetResourceImage(LoadIcon(e.id), id, image);
    return GetResourceImage(LoadCursor(e.id), id, image);
}

TEST(Resources, EachIdHasItsDrawnPictureAndHotSpot) {
    for (const Expected& e : Pictures()) {
        SCOPED_TRACE(std::string(e.type == ResourceType::Icon ? "icon " : "cursor ") + std::to_string(e.id));
        int id = 0;
        ResourceImage image;
        ASSERT_TRUE(Load(e, &id, &image));
        EXPECT_EQ(id, e.id);
        ASSERT_EQ(image.width, 32);
        ASSERT_EQ(image.height, 32);
        EXPECT_EQ(image.hotX, e.hotX);
        EXPECT_EQ(image.hotY, e.hotY);

        // The built-in pixels are the ones qhdatagen drew from the recipe.
        platform::testing::Image drawn;
        std::string error;
        ASSERT_TRUE(platform::testing::ReadPng(std::string(QH_BINARY_DIR "/platform/res/drawn/images/") + e.picture +
                                                   ".png",
                                               &drawn, &error))
            << error;
        ASSERT_EQ(drawn.width, 32);
        ASSERT_EQ(drawn.height, 32);
        EXPECT_TRUE(std::equal(drawn.pixels.begin(), drawn.pixels.end(), image.argb));
        if (e.type == ResourceType::Icon) continue;

        // The hot spot lies on the shape, at its tip for the cursors that point a way.
        const auto at = [&](int x, int y) { return image.argb[y * image.width + x]; };
        EXPECT_GE(Alpha(at(e.hotX, e.hotY)), 128u);
        if (e.aimX == 0 && e.aimY == 0) continue;
        int farthest = -1000;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (Alpha(at(x, y)) >= 128) farthest = std::max(farthest, x * e.aimX + y * e.aimY);
        EXPECT_EQ(e.hotX * e.aimX + e.hotY * e.aimY, farthest) << "the hot spot is not the tip";
    }
}

TEST(Resources, OtherIdsHaveNoPicture) {
    for (int id : {100, 109, 0, -1, 1000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LoadCursor(id), nullptr);
        EXPECT_EQ(LoadIcon(id), nullptr);
    }
    EXPECT_EQ(LoadIcon(102), nullptr) << "only the icon 101 exists";
    EXPECT_FALSE(GetResourceImage(ArrowCursor(), nullptr, nullptr));
    EXPECT_FALSE(GetResourceImage(static_cast<CursorHandle>(nullptr), nullptr, nullptr));
}

TEST(Resources, EveryLoadIsACursorOfItsOwnThatDestroyFreesOnce) {
    // The game loads picture 104 for two cursor kinds and frees every handle it holds.
    CursorHandle a = LoadCursor(104), b = LoadCursor(104);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(DestroyCursor(a));
    EXPECT_FALSE(GetResourceImage(a, nullptr, nullptr));
    EXPECT_FALSE(DestroyCursor(a)) << "a handle is freed once";
    int id = 0;
    EXPECT_TRUE(GetResourceImage(b, &id, nullptr)) << "the other handle of the same picture lives on";
    EXPECT_EQ(id, 104);
    EXPECT_TRUE(DestroyCursor(b));
    EXPECT_FALSE(DestroyCursor(nullptr));
    EXPECT_FALSE(DestroyCursor(ArrowCursor())) << "the system arrow is shared";
}

TEST(Resources, TheIconIsSharedAndOutlivesDestroyIcon) {
    // The application loads the icon, hands it to its window and destroys its own handle at once.
    IconHandle icon = LoadIcon(101);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(101), icon);
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_TRUE(GetResourceImage(icon, nullptr, nullptr));
}

// A finder that answers an unusable picture for every id.
const uint32_t kPixel = 0xFFFFFFFFu;
bool BrokenFinder(ResourceType, int, ResourceImage* image) {
    image->width = image->height = 1;
    image->hotX = 1;  // outside the picture
    image->argb = &kPixel;
    return true;
}

TEST(Resources, AnUnusablePictureLoadsNothing) {
    const ResourceFinder previous = SetResourceFinder(&BrokenFinder);
    EXPECT_EQ(LoadCursor(555), nullptr);
    EXPECT_EQ(SetResourceFinder(previous), &BrokenFinder);
    EXPECT_EQ(LoadCursor(555), nullptr);
    CursorHandle cursor = LoadCursor(102);
    EXPECT_NE(cursor, nullptr) << "the program's own finder is back";
    DestroyCursor(cursor);
}

class BackendCursors : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForTests();
        auto backend = std::make_unique<HeadlessBackend>();
        headless = backend.get();
        SetBackend(std::move(backend));
    }
    void TearDown() override {
        ResetForTests();
        SetBackend(nullptr);
    }
    HeadlessBackend* headless = nullptr;
};

TEST_F(BackendCursors, HeadlessRecordsTheCursorShownAndFallsBackToTheArrow) {
    CursorHandle take = LoadCursor(105), zoom = LoadCursor(104);
    ASSERT_NE(take, nullptr);
    ASSERT_NE(zoom, nullptr);
    SetCursor(take);
    EXPECT_EQ(headless->Cursor(), take);
    SetCursor(nullptr);
    SetCursor(zoom);
    EXPECT_EQ(headless->Cursor(), zoom);
    EXPECT_THAT(headless->CallTexts("SetCursor"),
                ElementsAre("SetCursor(cursor 105)", "SetCursor(null)", "SetCursor(cursor 104)"));

    // Freeing the cursor shown leaves the arrow showing, not a freed picture.
    EXPECT_TRUE(DestroyCursor(zoom));
    EXPECT_EQ(headless->Cursor(), ArrowCursor());
    EXPECT_THAT(headless->CallTexts("DestroyCursor"), ElementsAre("DestroyCursor(cursor 104)"));
    // A freed handle asked for again shows the arrow too.
    headless->ClearCalls();
    SetCursor(zoom);
    EXPECT_EQ(headless->Cursor(), ArrowCursor());
    EXPECT_THAT(headless->CallTexts("SetCursor"), ElementsAre("SetCursor(arrow)"));
    EXPECT_TRUE(DestroyCursor(take));
}

#if QH_WITH_SDL

// SDL's offscreen driver has no cursors of its own: it refuses every one, which
// the backend holds per handle as it would hold a cursor made.
class SdlCursors : public BackendCursors {
protected:
    void SetUp() override {
        BackendCursors::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        auto backend = CreateSdlBackend();
        ASSERT_NE(backend, nullptr);
        SetBackend(std::move(backend));
        headless = nullptr;
        before = platform::win::SdlCursors();
    }
    void TearDown() override {
        BackendCursors::TearDown();  // releases the SDL backend
        QuitSdl();
        unsetenv("SDL_VIDEODRIVER");
    }
    // Asked and held since the test began.
    int Asked() const { return platform::win::SdlCursors().asked - before.asked; }
    int Held() const { return platform::win::SdlCursors().held - before.held; }
    SdlCursorTally before;
};

TEST_F(SdlCursors, ShowingAsksSdlOncePerHandleAndDestroyFreesIt) {
    CursorHandle pointer = LoadCursor(102);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(Asked(), 0) << "nothing is made before the cursor is shown";
    SetCursor(pointer);
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(Held(), 1);

    // Shown again, after the arrow and after hiding: the same SDL cursor.
    SetCursor(ArrowCursor());
    SetCursor(nullptr);
    SetCursor(pointer);
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(Held(), 1);

    // Another handle of the same picture has its own.
    CursorHandle second = LoadCursor(102);
    SetCursor(second);
    EXPECT_EQ(Asked(), 2);
    EXPECT_EQ(Held(), 2);

    EXPECT_TRUE(DestroyCursor(pointer));
    EXPECT_EQ(Held(), 1);
    EXPECT_TRUE(DestroyCursor(second));
    EXPECT_EQ(Held(), 0);
    EXPECT_EQ(Asked(), 2);
}

TEST_F(SdlCursors, TheBackendFreesItsCursorsWhenItGoes) {
    WindowClass cls;
    cls.proc = &DefWindowProc;
    cls.name = "ResTest";
    ASSERT_TRUE(RegisterClass(cls));
    WindowHandle window = CreateWindowEx(0, "ResTest", "ResTest", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr);
    ASSERT_NE(window, nullptr);
    // The window takes the icon's pixels (SDL copies them).
    SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LParam>(LoadIcon(101)));

    CursorHandle hand = LoadCursor(103);
    SetCursor(hand);
    EXPECT_EQ(Held(), 1);
    DestroyWindow(window);
    SetBackend(nullptr);
    EXPECT_EQ(Held(), 0);
    EXPECT_TRUE(DestroyCursor(hand)) << "the handle outlives the backend";
    EXPECT_EQ(Held(), 0);
}

#endif  // QH_WITH_SDL

}  // namespace
