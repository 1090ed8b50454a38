#include "scene/Sprite.h"

#include <memory>
#include <unordered_map>

#include "gfx/Gfx.h"
#include "scene/TransformNode.h"

namespace {

uint64_t g_nextSpriteSerial = 1;
uint64_t g_nextOwnerSerial = 1;

// Owners are numbered the first time a sprite is given to them. The entry
// follows its node through a weak reference and leaves the table when the node
// dies, so a later node at the same address gets a number of its own.
class OwnerSerial;
using OwnerTable = std::unordered_map<const TransformNode*, std::unique_ptr<OwnerSerial>>;
OwnerTable& Owners() {
    static OwnerTable table;
    return table;
}

class OwnerSerial final : public ref_object {
public:
    OwnerSerial(TransformNode* node, uint64_t serial) : node_(node), serial_(serial) {
        static_cast<ref_object*>(node)->AttachRef(this);
    }
    uint64_t Serial() const { return serial_; }

protected:
    void OnTargetDestroyed() override {
        Unlink();
        const TransformNode* key = node_;
        Owners().erase(key);  // deletes this entry: nothing may follow
    }

private:
    const TransformNode* node_;
    uint64_t serial_;
};

uint64_t SerialOfOwner(TransformNode* node) {
    if (!node) return 0;
    OwnerTable& owners = Owners();
    auto it = owners.find(node);
    if (it != owners.end()) return it->second->Serial();
    const uint64_t serial = g_nextOwnerSerial++;
    owners.emplace(node, std::make_unique<OwnerSerial>(node, serial));
    return serial;
}

// Keys wrap as 32-bit integers do; sorts are not clamped.
int32_t AddWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

Sprite::Sprite(TransformNode* owner) : owner_(owner), serial_(g_nextSpriteSerial++) {
    ownerSerial_ = SerialOfOwner(owner);
}

Sprite::~Sprite() {
    if (Gfx::Exists()) Gfx::Instance()->RemoveAnimatedSprite(this);
}

void Sprite::SetOwner(TransformNode* owner) {
    owner_ = owner;
    ownerSerial_ = SerialOfOwner(owner);
}

void Sprite::Draw() { QueueQuad(); }

void Sprite::SetLayer(int32_t layer) {
    layerTerm_ = static_cast<int32_t>(static_cast<uint32_t>(layer) * 2000u);
    baseKey_ = drawKey_ = AddWrapping(layerTerm_, sort_);
    if (owner_) owner_->MarkDirty();
}

void Sprite::SetSort(int32_t sort) {
    sort_ = sort;
    baseKey_ = drawKey_ = AddWrapping(sort_, layerTerm_);
    if (owner_) owner_->MarkDirty();
}

void Sprite::QueueQuad() {
    // Fadeable owners go through AddQuadFaded once models carry their fade flag.
    Gfx::Instance()->AddQuad(&quad_);
    lastX_ = quad_.v[0].x;
}

bool Sprite::TestOnScreen() const {
    int32_t w = 0, h = 0;
    Gfx::Instance()->GetRenderSize(&w, &h);
    const float right = static_cast<float>(w) + 0.5f, bottom = static_cast<float>(h) + 0.5f;
    int left = 0, beyondRight = 0, above = 0, below = 0;
    for (const GfxVertex& c : quad_.v) {
        left += c.x < -0.5f;
        beyondRight += c.x > right;
        above += c.y < -0.5f;
        below += c.y > bottom;
    }
    return left != 4 && beyondRight != 4 && above != 4 && below != 4;
}

Sprite3D::Sprite3D(TransformNode* owner) : Sprite(owner) {
    if (Gfx::Exists()) Gfx::Instance()->RegisterSprite3D(this);
}

Sprite3D::~Sprite3D() {
    if (Gfx::Exists()) Gfx::Instance()->UnregisterSprite3D(this);
}

void Sprite3D::Draw() { Gfx::Instance()->AddCustomDraw(this); }
