/*
 * Builds a textured 3-D mesh from lists read out of a file and draws it as one of the owner's
 * sprites. Load lets the data loader fill the lists, CreateMesh turns them into a device mesh, and
 * from then on Transform and DrawCustom show it. transform_ serves both stages: up to CreateMesh
 * it holds the file's own matrix, later the owner's world matrix, so CreateMesh has to come before
 * the first Transform. mesh_ and the material textures are renderer handles, with -1 for none.
 */
#include "scene/SpriteMesh.h"

#include <algorithm>
#include <cstring>

#include "core/Loading.h"
#include "core/Log.h"
#include "core/Math.h"
#include "gfx/Gfx.h"
#include "gfx/ImageDecoders.h"
#include "gfx/ModelDescriptor.h"
#include "scene/TransformNode.h"

namespace {

math::vector3 Point(float x, float y, float z) {
    math::vector3 p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

}  // namespace

SpriteMesh::SpriteMesh(TransformNode* owner) : Sprite3D(owner) {}

SpriteMesh::~SpriteMesh() {
    // Without a renderer there is nothing to give the handles back to; the lists free their own
    // memory.
    if (!Gfx::Exists()) return;
    Gfx::Instance()->ReleaseMesh(mesh_);
    for (GfxMeshMaterial& m : materials_) ReleaseMaterialTexture(m);
}

SpriteMesh* CreateSprite3D(TransformNode* owner) { return new SpriteMesh(owner); }

void SpriteMesh::ReleaseMaterialTexture(GfxMeshMaterial& m) {
    if (m.texture != -1 && Gfx::Exists()) Gfx::Instance()->ReleaseTexture(m.texture);
    // Set even when the renderer is gone, so that a second call for the same record releases
    // nothing.
    m.texture = -1;
}

bool SpriteMesh::Load(const char* name) {
    // Kept for the log lines here and in CreateMesh. A null name becomes an empty one and fails
    // without a file being tried.
    name_ = name ? name : "";
    // Through the application's data loader, like every data file.
    if (name && LoadDataFile(name, this)) return true;
    LogPrintf("can't initialize 3d sprite:%s", name_.c_str());
    return false;
}

// Starts a new description with an identity transform; vertices and faces already in the lists
// stay there.
void SpriteMesh::BeginMesh(int32_t textureSets, bool vertexColour) {
    transform_.SetIdentity();
    textureSets_ = textureSets;
    vertexColour_ = vertexColour;
}

// The reference holds only until the list grows, so do not keep it across a call with a higher
// index. With one record, index 3 resizes the list to four, and records 1 and 2 get default
// values.
GfxMeshMaterial& SpriteMesh::MaterialRecord(int32_t index) {
    static GfxMeshMaterial s_default;
    if (index < 0) {
        s_default = GfxMeshMaterial();
        return s_default;
    }
    if (static_cast<size_t>(index) >= materials_.size()) materials_.resize(static_cast<size_t>(index) + 1);
    return materials_[static_cast<size_t>(index)];
}

void SpriteMesh::SetMaterialTexture(int32_t index, const char* name) {
    GfxMeshMaterial& m = MaterialRecord(index);
    ReleaseMaterialTexture(m);
    // A whole new record, so that a part rectangle left by an earlier picture does not cut the new
    // image.
    m = GfxMeshMaterial();
    m.texture = Gfx::Instance()->LoadTexture(name);
}

void SpriteMesh::SetMaterialFromModel(int32_t index, const char* name) {
    Gfx* gfx = Gfx::Instance();
    // The registry keeps its records until exit: the reference is not given back.
    MODEL_DESCRIPTOR* model = gfx->AcquireModelDescriptor(name);
    GfxMeshMaterial& m = MaterialRecord(index);
    ReleaseMaterialTexture(m);
    // The old texture is already released at this point, which is why a missing model leaves the
    // material at -1.
    if (!model || model->sprites.empty()) return;
    const SPRITE_DESCRIPTOR& picture = model->sprites.front();
    m.texture = gfx->LoadTexture(picture.texture);
    SetSort(picture.sort);
    if (m.texture == -1) return;
    const math::vector2 size = gfx->GetTextureSize(m.texture);
    const math::rect uv = picture.TextureCoords(size);
    m.u0 = uv.min.x, m.v0 = uv.min.y, m.u1 = uv.max.x, m.v1 = uv.max.y;
}

void SpriteMesh::SetMaterialFromSprite(int32_t index, Sprite* sprite) {
    if (!sprite || sprite->GetTexture() == -1) return;
    Gfx* gfx = Gfx::Instance();
    SetSort(sprite->GetSort());
    const math::rect r = sprite->GetTextureRect();
    const int32_t x0 = math::TruncToInt(r.min.x), y0 = math::TruncToInt(r.min.y);
    const int32_t width = math::TruncToInt(r.Width()), height = math::TruncToInt(r.Height());
    if (width <= 0 || height <= 0) return;
    // A 100 x 60 picture gets a 128 x 64 texture; u1 = 100 / 128 = 0.78125 and v1 = 60 / 64 =
    // 0.9375 below then keep the unused margin out of the mesh.
    const int32_t texture = gfx->CreateTexture(RoundUpToPowerOfTwo(width), RoundUpToPowerOfTwo(height), 0);
    if (texture == -1) return;
    const math::vector2 size = gfx->GetTextureSize(texture);
    const math::vector2 sourceSize = gfx->GetTextureSize(sprite->GetTexture());
    const int64_t sourceW = math::TruncToInt(sourceSize.x), sourceH = math::TruncToInt(sourceSize.y);
    int32_t sourcePitch = 0, pitch = 0;
    const auto* from = static_cast<const uint8_t*>(gfx->LockTexture(sprite->GetTexture(), &sourcePitch));
    // Locked only once the source is, and the two unlocks below test the same pointers, so each
    // lock is matched by one unlock.
    auto* to = from ? static_cast<uint8_t*>(gfx->LockTexture(texture, &pitch)) : nullptr;
    if (from && to) {
        // Only the part of the rectangle that lies inside the source texture
        // is copied; the rest of the new texture stays as created.
        const int64_t left = x0 < 0 ? 0 : x0, top = y0 < 0 ? 0 : y0;
        // The sums are 64-bit so that they cannot overflow. With x0 = -4, width 10 and a source
        // 100 wide, left is 0 and right is 6: six texels are copied, starting at column 4 of the
        // new texture.
        const int64_t right = std::min<int64_t>(static_cast<int64_t>(x0) + width, sourceW);
        const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y0) + height, sourceH);
        for (int64_t y = top; y < bottom; ++y) {
            if (right <= left) break;
            std::memcpy(to + (y - y0) * pitch + (left - x0) * 4, from + y * sourcePitch + left * 4,
                        static_cast<size_t>(right - left) * 4);
        }
    }
    if (to) gfx->UnlockTexture(texture);
    if (from) gfx->UnlockTexture(sprite->GetTexture());
    GfxMeshMaterial& m = MaterialRecord(index);
    // The old texture goes only after the copy, since the sprite may be using that same texture as
    // its source.
    ReleaseMaterialTexture(m);
    m.texture = texture;
    m.u0 = 0.0f;
    m.v0 = 0.0f;
    m.u1 = static_cast<float>(width) / size.x;
    m.v1 = static_cast<float>(height) / size.y;
}

bool SpriteMesh::CreateMesh() {
    if (owner_) SetLayer(OwnerLayer());
    for (GfxMeshVertex& v : vertices_) {
        const math::vector3 p = Point(v.x, v.y, v.z) * transform_;
        const math::vector3 n = Point(v.nx, v.ny, v.nz) * transform_;
        v.x = p.x, v.y = p.y, v.z = p.z;
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
    }
    // The vertices were changed in place, so the matrix must not act on them again: a shift of 5
    // takes x from 1 to 6, and a second call leaves it at 6.
    transform_.SetIdentity();

    // Face numbers come from the file: a face naming no vertex of the list,
    // or a material beyond the limit, is dropped.
    const auto count = static_cast<int64_t>(vertices_.size());
    auto inside = [count](int32_t id) { return id >= 0 && id < count; };
    std::vector<GfxMeshFace> faces;
    faces.reserve(faces_.size());
    bool dropped = false;
    for (const GfxMeshFace& f : faces_) {
        if (inside(f.id0) && inside(f.id1) && inside(f.id2) && f.mtl <= kMaxMaterial)
            faces.push_back(f);
        else
            dropped = true;
    }
    if (dropped) {
        LogPrintf("mesh faces dropped:%s", name_.c_str());
        faces_.swap(faces);
    }

    Gfx* gfx = Gfx::Instance();
    gfx->ReleaseMesh(mesh_);
    mesh_ = gfx->CreateMesh(this, vertices_, faces_);
    return mesh_ != -1;
}

// Row 3 carries the translation: a world matrix that only moves by (100, 50) takes the vertex (1,
// 2, 0) to (101, 52, 0.5). The fourth column is not written and keeps what CreateMesh's identity
// put there.
void SpriteMesh::Transform(const math::matrix3& world) {
    UpdateDrawKey(world);
    float(&m)[4][4] = transform_.m;
    m[0][0] = world.m00, m[0][1] = world.m01, m[0][2] = 0.0f;
    m[1][0] = world.m10, m[1][1] = world.m11, m[1][2] = 0.0f;
    m[2][0] = 0.0f, m[2][1] = 0.0f, m[2][2] = 1.0f;
    m[3][0] = world.m20, m[3][1] = world.m21, m[3][2] = 0.5f;
}

void SpriteMesh::DrawCustom(Gfx* renderer) {
    renderer->SetWorldMatrix(transform_);
    if (vertexColour_) {
        const uint32_t colour = owner_ ? owner_->GetColor() : 0xFFFFFFFFu;
        int32_t stride = 0, offset = 0;
        if (auto* data = static_cast<uint8_t*>(renderer->LockMeshVertices(mesh_, &stride, &offset))) {
            // Relies on the device mesh holding the vertices in the order of vertices_. With a
            // stride of 36 and an offset of 24, the colour of vertex 2 starts at byte 96. If the
            // lock fails, the mesh is drawn with the colours it already has.
            for (size_t i = 0; i < vertices_.size(); ++i)
                std::memcpy(data + i * static_cast<size_t>(stride) + static_cast<size_t>(offset), &colour, 4);
            renderer->UnlockMeshVertices(mesh_);
        }
    }
    // The position in materials_ is also the subset number, so records must not be reordered once
    // the mesh is made.
    for (size_t j = 0; j < materials_.size(); ++j) {
        renderer->SetMeshTexture(0, materials_[j].texture);
        renderer->DrawMeshSubset(static_cast<int32_t>(j), mesh_);
    }
}
