// The text tests' fixture: a headless device renderer (160 x 120) whose
// working folder is <build>/fixtures/text (fonts.xml: box as font 0 and
// sans14; small font definitions), the strings of text.txt as the models'
// localisation table (TestStrings.h), the log captured in a file, and every
// singleton a test makes destroyed after it.
//
// The box font: every letter 0x20-0x7E a solid 10 x 12 box with a = c = 1
// (advance 12), line spacing 4 (line height 16).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Document.h"
#include "core/Log.h"
#include "core/StandIn.h"
#include "gfx/Gfx_DX8.h"
#include "platform/sys/Fs.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "gfx/Font.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"
#include "scene/TextLayout.h"
#include "tests/common/SingletonScope.h"
#include "tests/common/TempDir.h"
#include "tests/scene/text/TestStrings.h"

namespace texttest {

inline std::string FixtureDir() { return std::string(QH_BINARY_DIR) + "/fixtures/text"; }

// One laid-out character.
struct Char {
    char16_t code;
    math::rect rect;
    uint32_t colour;
};

class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        StandInCalls().clear();
        platform::win::ResetForTests();
        platform::win::SetBackend(std::make_unique<platform::win::HeadlessBackend>());
        SetLogPath(log_ / "text_log.txt");
        startDir_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(FixtureDir())) << FixtureDir();
        gfx_ = static_cast<Gfx_DX8*>(Gfx::Instance());
        ASSERT_TRUE(gfx_->Init(width_, height_, true, 32, false, true));
        root_ = gfx_->GetRootNode();
    }

    void TearDown() override {
        singletons_.Reset();
        SetLogPath("");
        platform::SetWorkingDir(startDir_);
        platform::win::ResetForTests();
        StandInCalls().clear();
    }

    // box (0) and sans14 (1).
    static bool LoadFonts() { return WalkDocument("fonts.xml"); }
    // The strings of text.txt as the models' localisation table.
    bool LoadTexts() {
        strings_.LoadTextFile();
        return true;
    }

    // A model under the root with the given local bounds.
    Model* MakeModel(const math::rect& bounds = math::rect()) {
        Model* m = Model::Create(root_);
        m->SetLocalBounds(bounds.min, bounds.max);
        return m;
    }

    // A text sprite of a new model with these bounds, laid out with the align
    // flags; type 0 keeps the type the sprite chooses (3, or 4 with EXPAND).
    SpriteText* Lay(const char16_t* s, int32_t align, const math::rect& bounds, int32_t type = 0) {
        SpriteText* t = MakeModel(bounds)->GetTextSprite();
        t->SetAlign(align);
        if (type) t->SetFormatter(type);
        t->SetTextW(s);
        return t;
    }

    static std::vector<Char> Chars(SpriteText* s) {
        std::vector<Char> out;
        for (uint32_t i = 0; i < s->GetCharCount(); ++i)
            out.push_back(Char{s->GetCharCodes()[i], s->GetCharRects()[i], s->GetCharColors()[i]});
        return out;
    }
    static std::u16string Codes(SpriteText* s) {
        return std::u16string(s->GetCharCodes().begin(), s->GetCharCodes().end());
    }

    std::string LogText() const { return testutil::ReadFile(log_ / "text_log.txt"); }

    int32_t width_ = 160;  // the renderer's size
    int32_t height_ = 120;
    testutil::SingletonScope singletons_;
    testutil::TempDir log_;
    std::string startDir_;
    Gfx_DX8* gfx_ = nullptr;
    TransformNode* root_ = nullptr;
    TestStrings strings_;
};

// "left,top-right,bottom", as scene_probe prints rectangles.
inline std::string R(const math::rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g-%g,%g", static_cast<double>(r.min.x), static_cast<double>(r.min.y),
                  static_cast<double>(r.max.x), static_cast<double>(r.max.y));
    return text;
}

// Character i's rectangle as text, "none" past the end.
inline std::string RectOf(SpriteText* t, uint32_t i) {
    return i < t->GetCharCount() ? R(t->GetCharRects()[i]) : "none";
}

class TextTest : public TextFixture {};

}  // namespace texttest
