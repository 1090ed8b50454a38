// Text rendered through the software device, compared with reviewed pictures
// (tests/golden/text/). `scene_probe text` renders the same scenes, so its
// --out pictures compare equal to these goldens.
//
// The sans14 atlas is drawn by FreeType from DejaVuSans.ttf when the fixtures
// are built, so these goldens depend on Debian 12's libfreetype6 and
// fonts-dejavu-core; after an update of either, regenerate them with
// QH_UPDATE_GOLDEN=1 and review the pictures before committing them.
#include <cctype>
#include <string>

#include "core/Loader.h"
#include "core/Timer.h"
#include "platform/d3d/D3D.h"
#include "platform/testing/Golden.h"
#include "platform/testing/Image.h"
#include "tests/scene/text/TextFixture.h"
#include "tests/scene/text/TextScene.h"

namespace texttest {
namespace {

struct GoldenCase {
    const char* name;  // the test is TextTest.Golden<Name>, the picture <name>.png
    int32_t width, height;
    math::rect bounds;
    const char* font;
    const char* align;  // the "align" vocabulary
    const char* text;   // UTF-8
};

const GoldenCase kGoldenCases[] = {
    // scene_probe text --font sans14 --size 160x60 --bounds 0,0,160,60 --align Center --text '$ID_HELLO'
    {"hello", 160, 60, math::rect(0.0f, 0.0f, 160.0f, 60.0f), "sans14", "Center", "$ID_HELLO"},
};

// A golden case under the suite of the other text tests (one fixture class per suite).
class GoldenTest : public TextTest {
public:
    explicit GoldenTest(const GoldenCase& c) : case_(c) {
        width_ = c.width;
        height_ = c.height;
    }

    void TestBody() override {
        ASSERT_TRUE(LoadFonts());
        ASSERT_TRUE(LoadTexts());
        textscene::Options o;
        o.bounds = case_.bounds;
        o.font = case_.font;
        o.hasAlign = true;
        o.align = ParseAlign(case_.align);
        o.hasText = true;
        o.text = case_.text;
        textscene::Build(root_, o);
        // As scene_probe renders: black, the timer paused, the second frame.
        gfx_->SetClearColor(0xFF000000u);
        Timer::Instance()->SetPaused(true);
        for (int frame = 0; frame < 2; ++frame) {
            gfx_->Render();
            gfx_->UpdateAnimatedSprites();
        }
        const platform::testing::Image shown = gfx_->GetDevice()->LastPresented();
        ASSERT_EQ(shown.width, case_.width);
        ASSERT_EQ(shown.height, case_.height);
        platform::testing::ExpectMatchesGolden(shown, std::string("tests/golden/text/") + case_.name + ".png");
    }

private:
    GoldenCase case_;
};

const bool kGoldenRegistered = [] {
    for (const GoldenCase& c : kGoldenCases) {
        const std::string name = std::string("Golden") + static_cast<char>(std::toupper(c.name[0])) + (c.name + 1);
        ::testing::RegisterTest("TextTest", name.c_str(), nullptr, nullptr, __FILE__,
                                __LINE__, [c]() -> TextTest* { return new GoldenTest(c); });
    }
    return true;
}();

// While the device records which draw shows at each pixel (the walk by
// sight), a text's glyphs name its own node: its sprite queues its quads
// itself, and once took whatever node had been drawn before it.
TEST_F(TextTest, PickRecordingNamesTheTextsOwnNode) {
    ASSERT_TRUE(LoadFonts());
    ASSERT_TRUE(LoadTexts());
    textscene::Options o;
    o.bounds = math::rect(0.0f, 0.0f, 160.0f, 60.0f);
    o.font = "sans14";
    o.hasText = true;
    o.text = "WWWW";
    const TransformNode* text = textscene::Build(root_, o);
    Timer::Instance()->SetPaused(true);
    platform::d3d::SetPickRecording(true);
    gfx_->Render();
    platform::d3d::SetPickRecording(false);
    int32_t width = 0, height = 0;
    const std::vector<uint64_t> tags = platform::d3d::LastFrameTags(&width, &height);
    ASSERT_EQ(tags.size(), static_cast<size_t>(width_) * static_cast<size_t>(height_));
    size_t glyphs = 0, others = 0;
    for (const uint64_t tag : tags) {
        if (tag == reinterpret_cast<uintptr_t>(text)) ++glyphs;
        else if (tag != 0) ++others;
    }
    EXPECT_GT(glyphs, 40u) << "four glyphs' pixels";
    EXPECT_EQ(others, 0u);
}

}  // namespace
}  // namespace texttest
