/*
 * Holds what sprites have in common: a textured quad, a draw key, and a link to the owning node.
 * The key is layer times kSortsPerLayer plus sort; the setters rebuild it, and UpdateDrawKey adds
 * the world y for dynamic sprites. TransformQuad places the corners, after which Draw queues the
 * quad with Gfx. Sprites and owners also get serial numbers in order of first use.
 */
#include "scene/Sprite.h"

#include <memory>
#include <unordered_map>

#include "gfx/Gfx.h"
#include "scene/Model.h"
#include "scene/TransformNode.h"

namespace {

// Both counters start at 1, since SerialOfOwner returns 0 for a sprite without an owner.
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
        // The key is copied to a local because erase takes it by reference and destroys this
        // object, node_ included, on the way.
        const TransformNode* key = node_;
        Owners().erase(key);  // deletes this entry: nothing may follow
    }

private:
    const TransformNode* node_;
    uint64_t serial_;
};

// Gives a node the same number for its whole life: the first owner gets 1, a second 2, and the
// first asked again still 1.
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
    // Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 + 1 becomes
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

Sprite::Sprite(TransformNode* owner) : serial_(g_nextSpriteSerial++) { SetOwner(owner); }

Sprite::~Sprite() {
    if (Gfx::Exists()) Gfx::Instance()->RemoveAnimatedSprite(this);
}

void DeleteSprite(Sprite* sprite) { delete sprite; }

// Sets the three owner fields together. model_ is null when the owner is not a Model, which turns
// off fading, colour modulation and bounds growth. The draw key is not rebuilt here.
void Sprite::SetOwner(TransformNode* owner) {
    owner_ = owner;
    model_ = dynamic_cast<Model*>(owner);
    ownerSerial_ = SerialOfOwner(owner);
}

void Sprite::Setup(const SPRITE_DESCRIPTOR& record) { (void)record; }

void Sprite::Draw() { QueueQuad(); }

// The reverse of the UV step in SetTexture, with corners 0 and 3 as opposite corners: u = 0.25 on
// a texture 256 wide gives x = 64.
math::rect Sprite::GetTextureRect() {
    const math::vector2 size = Gfx::Instance()->GetTextureSize(quad_.texture);
    return math::rect(quad_.v[0].u * size.x, quad_.v[0].v * size.y, quad_.v[3].u * size.x, quad_.v[3].v * size.y);
}

void Sprite::SetLayer(int32_t layer) {
    layerTerm_ = static_cast<int32_t>(static_cast<uint32_t>(layer) * static_cast<uint32_t>(kSortsPerLayer));
    // Resetting drawKey_ drops the y part of a dynamic sprite; marking the owner dirty asks for
    // the transform that adds it again.
    baseKey_ = drawKey_ = AddWrapping(layerTerm_, sort_);
    if (owner_) owner_->MarkDirty();
}

void Sprite::SetSort(int32_t sort) {
    sort_ = sort;
    baseKey_ = drawKey_ = AddWrapping(sort_, layerTerm_);
    if (owner_) owner_->MarkDirty();
}

void Sprite::SetTexture(int32_t handle, const math::rect* pixelRect) {
    Gfx* gfx = Gfx::Instance();
    // A null rectangle leaves the UVs alone. Pixels 64 to 128 on a texture 256 wide become 0.25 to
    // 0.5.
    if (pixelRect) {
        const math::vector2 size = gfx->GetTextureSize(handle);
        quad_.SetUV(pixelRect->min.x / size.x, pixelRect->min.y / size.y, pixelRect->max.x / size.x,
                    pixelRect->max.y / size.y);
    }
    quad_.texture = handle;
    gfx->AddTextureRef(handle);
}

void Sprite::UpdateDrawKey(const math::matrix3& world) {
    if (!((owner_ && owner_->IsDynamic()) || (flags_ & SPRITE_DYNAMIC))) return;
    // Truncation toward zero; a y beyond the int range adds nothing.
    const float y = world.m21;
    // Converting a float outside the int range is undefined, hence the test, which NaN fails too.
    // With base key 5000, y = 120.7 gives 5120 and y = -3.9 gives 4997.
    const int32_t dy = (y > -2147483648.0f && y < 2147483648.0f) ? static_cast<int32_t>(y) : 0;
    drawKey_ = AddWrapping(baseKey_, dy);
}

void Sprite::TransformQuad(const math::matrix3& world) {
    UpdateDrawKey(world);
    quad_.SetRectTransformed(bounds_, world);
}

uint32_t Sprite::ModulatedColor() const { return model_ ? model_->ModulateColor(colour_, quad_.blend) : colour_; }

void Sprite::ExtendOwnerBounds(const math::rect& r) const {
    if (!model_) return;
    // Two opposite corners are enough to grow an axis-aligned box over the whole rectangle.
    model_->GetLocalBounds().Expand(r.min);
    model_->GetLocalBounds().Expand(r.max);
}

int32_t Sprite::OwnerLayer() const { return owner_ ? owner_->GetLayer() : 0; }

void Sprite::QueueQuad() {
    Gfx* gfx = Gfx::Instance();
    if (model_ && model_->IsFadeable())
        gfx->AddQuadFaded(&quad_);
    else
        gfx->AddQuad(&quad_);
    lastX_ = quad_.v[0].x;
}

// Each comparison adds 0 or 1, and the quad counts as off screen when all four corners lie beyond
// the same edge. A rotated quad just outside a screen corner can therefore still pass. At width
// 800 the right limit is 800.5.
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
    // Registration happens at construction alone, so a sprite made before Gfx exists is not
    // registered later by this class.
    if (Gfx::Exists()) Gfx::Instance()->RegisterSprite3D(this);
}

Sprite3D::~Sprite3D() {
    if (Gfx::Exists()) Gfx::Instance()->UnregisterSprite3D(this);
}

// Queues the object itself for a custom draw in place of the base class's quad.
void Sprite3D::Draw() { Gfx::Instance()->AddCustomDraw(this); }
