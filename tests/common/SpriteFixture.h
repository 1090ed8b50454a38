// Renderer tests with scene sprites (tests/common/RendererFixture.h): sprites
// that record their drawing and updates, and a node that hands its sprites to
// the renderer when the traversal draws it.
#pragma once

#include <string>
#include <vector>

#include "scene/Sprite.h"
#include "scene/TransformNode.h"
#include "tests/common/RendererFixture.h"

namespace gfxtest {

// A sprite that records its draws and updates in a shared list.
class RecordingSprite : public Sprite {
public:
    RecordingSprite(std::string name, std::vector<std::string>* record, TransformNode* owner = nullptr)
        : Sprite(owner), name_(std::move(name)), record_(record) {
        quad_.SetRect(math::rect(0.0f, 0.0f, 8.0f, 8.0f));
    }
    void Draw() override {
        record_->push_back(name_);
        Sprite::Draw();
    }
    void Update() override { record_->push_back("update " + name_); }
    bool IsAnimated() override { return animated_; }
    bool IsOnScreen() override { return onScreen_; }

    void SetAnimated(bool on) { animated_ = on; }
    void SetOnScreen(bool on) { onScreen_ = on; }
    // The x its first corner had when it was last queued.
    void SetLastX(float x) { lastX_ = x; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::vector<std::string>* record_;
    bool animated_ = false;
    bool onScreen_ = true;
};

// A node that hands its sprites to the renderer when the traversal draws it.
class SpriteNode : public TransformNode {
public:
    bool Draw(Gfx* renderer) override {
        for (Sprite* s : sprites) renderer->AddToDrawList(s);
        return true;
    }
    std::vector<Sprite*> sprites;
};

}  // namespace gfxtest
