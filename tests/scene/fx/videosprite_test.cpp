// Video sprites: built for ".ogv" pictures with a power-of-two texture named
// "tmpvid_<n>", the first frame at set-up and the music track of the same
// name; the end of a clip (callback, then signal 7, once; the last frame
// stays), loops that never end, pausing with the application, missing files.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "audio/MusicManager.h"
#include "scene/SpriteVideo.h"
#include "tests/common/AudioFixture.h"
#include "tests/scene/fx/FxFixture.h"

namespace fxtest {
namespace {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}
void OnDone(TransformNode*) { Events().push_back("callback"); }
void OnSignal7(ref<TransformNode> node) { Events().push_back(node.IsValid() ? "signal 7" : "signal 7 without node"); }

class VideoSpriteTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        Events().clear();
        ASSERT_TRUE(LoadModels("models.xml"));
    }

    SpriteVideo* Video(Model* m) { return m ? dynamic_cast<SpriteVideo*>(m->GetSprite(0)) : nullptr; }

    // The track of the clips' name.
    testutil::AudioScope audio_;

    // A texel of the video texture.
    uint32_t Texel(const SpriteVideo* v, int x, int y) {
        int32_t pitch = 0;
        const int32_t t = const_cast<SpriteVideo*>(v)->GetTexture();
        auto* bits = static_cast<const uint8_t*>(gfx_->LockTexture(t, &pitch));
        if (!bits) return 0xDEADBEEFu;
        uint32_t texel;
        std::memcpy(&texel, bits + y * pitch + x * 4, 4);
        gfx_->UnlockTexture(t);
        return texel;
    }
    // The flat frame the texture shows (grey: red = luma = 16 + 4 k).
    int ShownIndex(const SpriteVideo* v) { return (static_cast<int>((Texel(v, 5, 5) >> 16) & 0xFF) - 16 + 2) / 4; }
};

TEST_F(VideoSpriteTest, AnOgvPictureGetsAPowerOfTwoTextureNamedInOrderAndItsFirstFrame) {
    Model* a = Place("clip");
    SpriteVideo* v = Video(a);
    ASSERT_NE(v, nullptr);
    const math::vector2 size = gfx_->GetTextureSize(v->GetTexture());
    EXPECT_EQ(size.x, 128.0f);
    EXPECT_EQ(size.y, 64.0f);
    EXPECT_FLOAT_EQ(v->GetQuad().v[3].u, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(v->GetQuad().v[3].v, 60.0f / 64.0f);
    EXPECT_TRUE(v->IsAnimated());
    EXPECT_EQ(Texel(v, 5, 5), 0xFF101010u) << "frame 0 (luma 16) uploaded at set-up";

    Model* b = Place("clip");
    // Each ctest case is a process of its own: the counter starts at 0.
    for (auto [name, model] : {std::pair<const char*, Model*>{"tmpvid_0", a}, {"tmpvid_1", b}}) {
        const int32_t found = gfx_->FindTexture(name);
        EXPECT_EQ(found, Video(model)->GetTexture()) << name;
        gfx_->ReleaseTexture(found);
    }
    EXPECT_EQ(SpriteVideo::GetNameCounter(), 2);
    EXPECT_EQ(std::count(StandInCalls().begin(), StandInCalls().end(), "PlayMusic video/small.ogv"), 2);
    // The first started the track of that name; the second found it current.
    EXPECT_STREQ(MusicManager::Instance()->GetCurrentMusic(), "video/small.ogv");
}

TEST_F(VideoSpriteTest, TheEndRunsTheCallbackThenSignal7OnceAndKeepsTheLastFrame) {
    Model* m = Place("clip");
    m->SetFrameAnimationCallback(&OnDone);
    Signal listener;
    listener.Connect(GetSignal(SIGNAL_ANIMATION_COMPLETE), &OnSignal7);
    SpriteVideo* v = Video(m);
    ASSERT_NE(v, nullptr);
    // Three frames at 25 fps: 0.12 s.
    Step(0.05f);
    Step(0.05f);
    EXPECT_TRUE(Events().empty());
    for (int i = 0; i < 10; ++i) Step(0.05f);
    EXPECT_EQ(Events(), (std::vector<std::string>{"callback", "signal 7"}));
    EXPECT_EQ(v->GetPlayer(), nullptr);
    EXPECT_EQ(ShownIndex(v), 2) << "the last frame stays";
    EXPECT_EQ(Shown().At(5, 5) & 0xFF000000u, 0xFF000000u);
    EXPECT_NE(Shown().At(5, 5) & 0xFFFFFFu, 0u) << "still drawn";
}

TEST_F(VideoSpriteTest, ALoopingVideoNeverEnds) {
    Model* m = Place("looping");
    m->SetFrameAnimationCallback(&OnDone);
    SpriteVideo* v = Video(m);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 60; ++i) Step(0.05f);  // 3 s of a 2 s clip
    EXPECT_TRUE(Events().empty());
    ASSERT_NE(v->GetPlayer(), nullptr);
    EXPECT_TRUE(v->GetPlayer()->IsLooping());
    EXPECT_GE(ShownIndex(v), 20);
    EXPECT_LE(ShownIndex(v), 27) << "about 1 s into the second run";
}

TEST_F(VideoSpriteTest, DeactivationPausesThePlayerAndActivationResumesIt) {
    Model* m = Place("looping");
    SpriteVideo* v = Video(m);
    ASSERT_NE(v, nullptr);
    Step(0.1f);
    const float before = v->GetPlayer()->GetPlayingTime();
    GetSignal(SIGNAL_APP_ACTIVATE)->EmitBool(false);
    EXPECT_TRUE(v->GetPlayer()->IsPaused());
    Step(0.5f);
    EXPECT_EQ(v->GetPlayer()->GetPlayingTime(), before);
    GetSignal(SIGNAL_APP_ACTIVATE)->EmitBool(true);
    EXPECT_FALSE(v->GetPlayer()->IsPaused());
    Step(0.5f);
    EXPECT_GT(v->GetPlayer()->GetPlayingTime(), before);
}

TEST_F(VideoSpriteTest, AMissingFileIsLoggedLeavesTheTextureBlankAndNeverEnds) {
    Model* m = Place("missing");
    m->SetFrameAnimationCallback(&OnDone);
    SpriteVideo* v = Video(m);
    ASSERT_NE(v, nullptr);
    EXPECT_NE(LogText().find("can't open video:video/none.ogv\n"), std::string::npos) << LogText();
    for (int i = 0; i < 20; ++i) Step(0.1f);
    EXPECT_TRUE(Events().empty());
    EXPECT_NE(v->GetPlayer(), nullptr);
    EXPECT_EQ(Texel(v, 5, 5), 0u);
    EXPECT_NE(std::find(StandInCalls().begin(), StandInCalls().end(), "PlayMusic video/none.ogv"),
              StandInCalls().end());
}

// Frame 10 of a moving clip through the sprite; the encoder may round
// differently on another machine, so channels may differ by 2.
TEST_F(VideoSpriteTest, MovingClipAtFrameTen) {
    gfx_->SetClearColor(0xFF000000u);
    Model* m = Place("moving", 32.0f, 28.0f);
    ASSERT_NE(Video(m), nullptr);
    for (int i = 0; i < 10; ++i) Step(0.042f);  // 0.42 s: frame 10 is due
    Step(0.0f);
    ExpectNearGolden(Shown(), "tests/golden/scene/video_f10.png", 2);
}

}  // namespace
}  // namespace fxtest
