// The draw list's order: draw key, then the larger last x, then the later-created
// owner, then the later-created sprite. It is total, so std::sort (not stable)
// gives one order whatever the input order and the sprites' addresses.
#include <algorithm>
#include <climits>
#include <limits>
#include <new>
#include <random>

#include "tests/common/SpriteFixture.h"

namespace gfxtest {
namespace {

class OrderTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        gfx_ = MakeRenderer();
    }
    // Draws the list once and answers the order the sprites were drawn in.
    std::vector<std::string> DrawOrder(const std::vector<RecordingSprite*>& sprites) {
        record_.clear();
        for (RecordingSprite* s : sprites) gfx_->AddToDrawList(s);
        gfx_->FlushBatch();
        return record_;
    }
    Gfx_DX8* gfx_ = nullptr;
    std::vector<std::string> record_;
};

struct Case {
    const char* name;
    int32_t layer, sort;
    float lastX;
    int owner;  // index of the owner node (created in index order), -1 none
};

TEST_F(OrderTest, KeyThenLastXThenOwnerThenSpriteWhateverTheInputOrder) {
    TransformNode owners[2];
    const Case cases[] = {
        {"key 5", 0, 5, 0.0f, -1},
        {"key 1 x 10", 0, 1, 10.0f, 0},
        {"key 1 x 90", 0, 1, 90.0f, 0},  // further right last frame: first among key 1
        {"key 1 x 50 owner0 a", 0, 1, 50.0f, 0},
        {"key 1 x 50 owner0 b", 0, 1, 50.0f, 0},   // same owner: later-created sprite first
        {"key 1 x 50 owner1", 0, 1, 50.0f, 1},     // later-created owner first
        {"layer 1 sort 0", 1, 0, 0.0f, -1},        // 2000: after every sort of layer 0 below 2000
        {"layer 0 sort 2000", 0, 2000, 5.0f, -1},  // the same key as layer 1 sort 0, further right
    };
    std::vector<std::unique_ptr<RecordingSprite>> sprites;
    for (const Case& s : cases) {
        auto sprite = std::make_unique<RecordingSprite>(s.name, &record_, s.owner < 0 ? nullptr : &owners[s.owner]);
        sprite->SetLayer(s.layer);
        sprite->SetSort(s.sort);
        sprite->SetLastX(s.lastX);
        sprites.push_back(std::move(sprite));
    }
    const std::vector<std::string> expected = {
        "key 1 x 90", "key 1 x 50 owner1", "key 1 x 50 owner0 b", "key 1 x 50 owner0 a", "key 1 x 10",
        "key 5",      "layer 0 sort 2000", "layer 1 sort 0",
    };
    std::vector<RecordingSprite*> input;
    for (auto& s : sprites) input.push_back(s.get());
    std::mt19937 shuffle(12345);
    for (int round = 0; round < 20; ++round) {
        // Drawing queues the quads, which moves each sprite's last x: put it back.
        for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->SetLastX(cases[i].lastX);
        std::shuffle(input.begin(), input.end(), shuffle);
        EXPECT_EQ(DrawOrder(input), expected) << "round " << round;
    }
}

// A last x that is NaN counts as lower than every number, so the order stays
// total: the NaN sprite, created last, still comes after the others, which a
// comparison that took NaN for equal would put it before.
TEST_F(OrderTest, ANaNLastXSortsBelowEveryNumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<const char*, float> cases[] = {{"x 3", 3.0f}, {"x -1e30", -1e30f}, {"x NaN", nan}};
    std::vector<std::unique_ptr<RecordingSprite>> sprites;
    for (const auto& [name, x] : cases) {
        sprites.push_back(std::make_unique<RecordingSprite>(name, &record_));
        sprites.back()->SetLastX(x);
    }
    std::vector<RecordingSprite*> input;
    for (auto& sprite : sprites) input.push_back(sprite.get());
    const std::vector<std::string> expected = {"x 3", "x -1e30", "x NaN"};
    std::mt19937 shuffle(54321);
    for (int round = 0; round < 6; ++round) {
        for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->SetLastX(cases[i].second);
        std::shuffle(input.begin(), input.end(), shuffle);
        EXPECT_EQ(DrawOrder(input), expected) << "round " << round;
    }
}

TEST_F(OrderTest, KeysNearTheIntegerLimitsAndNegativeKeysStayOrdered) {
    // Keys far apart in both directions: a subtraction of them would overflow.
    std::vector<std::unique_ptr<RecordingSprite>> sprites;
    auto add = [&](const char* name, int32_t layer, int32_t sort) {
        sprites.push_back(std::make_unique<RecordingSprite>(name, &record_));
        sprites.back()->SetLayer(layer);
        sprites.back()->SetSort(sort);
    };
    add("caption", 900000, 0x10000001);   // 2,068,435,457
    add("cursor", 900000, 0x0FFFFFFF);    // 2,068,435,455
    add("lowest", -1000000, -100000000);  // -2,100,000,000
    add("zero", 0, 0);
    add("negative sort", 0, -5);
    add("max", 0, INT_MAX);
    add("min", 0, INT_MIN);
    std::vector<RecordingSprite*> input;
    for (auto& s : sprites) input.push_back(s.get());
    EXPECT_EQ(DrawOrder(input),
              (std::vector<std::string>{"min", "lowest", "negative sort", "zero", "cursor", "caption", "max"}));
    EXPECT_EQ(Gfx::CompareDrawOrder(sprites[5].get(), sprites[6].get()), 1);
    EXPECT_EQ(Gfx::CompareDrawOrder(sprites[6].get(), sprites[5].get()), -1);
}

TEST_F(OrderTest, EqualSpritesDoNotDependOnTheirAddresses) {
    // The same creation order, placed once at rising and once at falling
    // addresses: the drawing order is the same.
    auto run = [&](bool falling) {
        constexpr int kCount = 6;
        alignas(RecordingSprite) unsigned char storage[kCount][sizeof(RecordingSprite)];
        TransformNode owner;
        std::vector<RecordingSprite*> sprites;
        for (int i = 0; i < kCount; ++i) {
            void* slot = storage[falling ? kCount - 1 - i : i];
            sprites.push_back(new (slot) RecordingSprite("s" + std::to_string(i), &record_, i < 3 ? &owner : nullptr));
        }
        std::vector<std::string> order = DrawOrder(sprites);
        for (RecordingSprite* s : sprites) s->~RecordingSprite();
        return order;
    };
    const std::vector<std::string> rising = run(false), falling = run(true);
    EXPECT_EQ(rising, (std::vector<std::string>{"s2", "s1", "s0", "s5", "s4", "s3"}));
    EXPECT_EQ(falling, rising);
}

TEST_F(OrderTest, AnOwnerKeepsItsNumberAndANewNodeAtTheSameAddressGetsALaterOne) {
    std::vector<std::string> record;
    auto* node = new TransformNode();
    RecordingSprite a("a", &record, node), b("b", &record, node);
    EXPECT_EQ(a.GetOwnerSerial(), b.GetOwnerSerial());
    const uint64_t first = a.GetOwnerSerial();
    delete node;
    auto* again = new TransformNode();  // may well reuse the address
    RecordingSprite c("c", &record, again);
    EXPECT_GT(c.GetOwnerSerial(), first);
    again->Release();
}

}  // namespace
}  // namespace gfxtest
