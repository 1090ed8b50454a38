// The device renderer's meshes: device meshes built from a mesh sprite's
// lists, their vertex locks, texture binding, subset draws and the world and
// projection transforms the sprite draws them with.
#include <cstring>

#include "core/Log.h"
#include "gfx/Gfx_DX8.h"
#include "platform/d3dx/Mesh.h"

using namespace platform::d3d;
using platform::Failed;
using platform::HandleTable;
using platform::Unknown;
namespace d3dx = platform::d3dx;

namespace {

// The mesh behind a handle (no reference added), or null.
d3dx::Mesh* MeshOf(int32_t handle) {
    // Both 0 and -1 mean no mesh. CreateMesh answers -1 on failure, so the methods below that
    // resolve handles here do nothing, or answer null, for a mesh that was not made.
    if (handle == -1 || handle == 0) return nullptr;
    Unknown* object = HandleTable::Lookup(handle);
    if (!object) return nullptr;
    void* out = nullptr;
    // The query makes sure that the object is a mesh, so a handle to another kind of object gives
    // null. Its extra reference is dropped at once, and the returned pointer then lives no longer
    // than the references held elsewhere.
    if (Failed(object->QueryInterface(d3dx::IID_Mesh, &out))) return nullptr;
    object->Release();  // the query's reference
    return static_cast<d3dx::Mesh*>(static_cast<Unknown*>(out));
}

// Advances the caller's pointer past what it wrote, so the order of the calls is the byte order of
// the vertex.
void Put(uint8_t*& at, const void* value, size_t bytes) {
    std::memcpy(at, value, bytes);
    at += bytes;
}

// Copies the elements as they lie in memory, without transposing. Both types must keep the same
// element order, and the copied size is that of the device matrix.
Matrix ToDevice(const math::matrix4& m) {
    Matrix out;
    std::memcpy(out.m, m.m, sizeof out.m);
    return out;
}

math::matrix4 FromDevice(const Matrix& m) {
    math::matrix4 out;
    std::memcpy(out.m, m.m, sizeof out.m);
    return out;
}

}  // namespace

// Answers a handle to the new mesh, or -1. On success the reference from creation is not released
// here; ReleaseMesh gives it back.
int32_t Gfx_DX8::CreateMesh(GfxMeshSource* sprite, const std::vector<GfxMeshVertex>& vertices,
                            const std::vector<GfxMeshFace>& faces) {
    if (!device_ || !sprite) return -1;
    const int32_t sets = sprite->GetTextureSetCount();
    const bool colour = sprite->HasVertexColor();
    const auto count = static_cast<int64_t>(vertices.size());
    // All faces are checked before anything is built, because the loops below use the three ids as
    // indices without testing them again.
    for (const GfxMeshFace& f : faces) {
        if (f.id0 < 0 || f.id0 >= count || f.id1 < 0 || f.id1 >= count || f.id2 < 0 || f.id2 >= count) {
            LogPrintf("mesh face outside its vertices");
            return -1;
        }
    }

    // Each material's pictures sit in a rectangle of a shared texture: the
    // loaded coordinates are mapped into it, the last face of a vertex winning.
    std::vector<GfxMeshVertex> copy = vertices;
    // Reads the coordinates from vertices and writes them to copy, so a vertex shared by several
    // faces is mapped once and not again on its own result. With u0 0.5, u1 0.75 and a loaded tx
    // of 0.5 the result is 0.625; mapping that again would give 0.65625.
    for (const GfxMeshFace& f : faces) {
        const GfxMeshMaterial m = sprite->GetMaterial(f.mtl);
        // A material without a texture has no rectangle, so this face leaves its vertices'
        // coordinates as they are.
        if (m.texture == -1) continue;
        for (const int32_t k : {f.id0, f.id1, f.id2}) {
            copy[static_cast<size_t>(k)].tx = m.u0 + (m.u1 - m.u0) * vertices[static_cast<size_t>(k)].tx;
            copy[static_cast<size_t>(k)].ty = m.v0 + (m.v1 - m.v0) * vertices[static_cast<size_t>(k)].ty;
        }
    }

    // These flags fix the vertex layout. The loop that fills the vertex buffer must write the same
    // parts in the same order: position, normal, colour, then coordinate sets.
    uint32_t fvf = D3DFVF_XYZ | D3DFVF_NORMAL;
    if (colour) fvf |= D3DFVF_DIFFUSE;
    if (sets == 1) fvf |= D3DFVF_TEX1;
    if (sets >= 2) fvf |= D3DFVF_TEX2;
    // The managed pool keeps a system memory copy, so the mesh need not be rebuilt after the
    // device is lost and reset.
    d3dx::Mesh* mesh = nullptr;
    if (Failed(d3dx::CreateMeshFVF(static_cast<uint32_t>(faces.size()), static_cast<uint32_t>(vertices.size()),
                                   d3dx::D3DXMESH_MANAGED, fvf, device_, &mesh)))
        return -1;

    uint8_t* at = nullptr;
    if (Failed(mesh->LockVertexBuffer(0, &at))) {
        mesh->Release();
        return -1;
    }
    for (const GfxMeshVertex& v : copy) {
        // Six floats, 24 bytes: this is the colour offset that LockMeshVertices reports.
        const float position[6] = {v.x, v.y, v.z, v.nx, v.ny, v.nz};
        Put(at, position, sizeof position);
        if (colour) Put(at, &v.colour, 4);
        // Two sets: stage coordinate set 0 is the second pair as loaded, set 1
        // the material-mapped first pair.
        const float first[2] = {v.tx, v.ty}, second[2] = {v.tx1, v.ty1};
        if (sets == 1) Put(at, first, sizeof first);
        if (sets >= 2) {
            Put(at, second, sizeof second);
            Put(at, first, sizeof first);
        }
    }
    mesh->UnlockVertexBuffer();

    uint16_t* indices = nullptr;
    uint32_t* attributes = nullptr;
    if (Failed(mesh->LockIndexBuffer(0, &indices)) || Failed(mesh->LockAttributeBuffer(0, &attributes))) {
        mesh->Release();
        return -1;
    }
    // The attribute of a face is its material number, which is the subset number that
    // DrawMeshSubset takes.
    for (size_t i = 0; i < faces.size(); ++i) {
        indices[i * 3] = static_cast<uint16_t>(faces[i].id0);
        indices[i * 3 + 1] = static_cast<uint16_t>(faces[i].id1);
        indices[i * 3 + 2] = static_cast<uint16_t>(faces[i].id2);
        attributes[i] = static_cast<uint32_t>(faces[i].mtl);
    }
    mesh->UnlockIndexBuffer();
    mesh->UnlockAttributeBuffer();

    // Three neighbour entries per face, as the optimiser needs them. An epsilon of 0 joins only
    // vertices whose positions are equal.
    std::vector<uint32_t> adjacency(mesh->GetNumFaces() * size_t(3));
    mesh->GenerateAdjacency(0.0f, adjacency.data());
    // Sorting by attribute brings the faces of one material together, so a subset is drawn as a
    // run. The vertex cache pass then orders faces for reuse of transformed vertices.
    mesh->OptimizeInplace(d3dx::D3DXMESHOPT_ATTRSORT | d3dx::D3DXMESHOPT_VERTEXCACHE, adjacency.data(), nullptr,
                          nullptr, nullptr);
    return HandleTable::IdOf(mesh);
}

void Gfx_DX8::ReleaseMesh(int32_t handle) {
    if (d3dx::Mesh* mesh = MeshOf(handle)) mesh->Release();
}

// A non-null answer leaves the vertex buffer locked until UnlockMeshVertices is called with the
// same handle. Either out pointer may be null.
void* Gfx_DX8::LockMeshVertices(int32_t handle, int32_t* stride, int32_t* colourOffset) {
    d3dx::Mesh* mesh = MeshOf(handle);
    if (!mesh) return nullptr;
    uint8_t* data = nullptr;
    if (Failed(mesh->LockVertexBuffer(0, &data))) return nullptr;
    const uint32_t fvf = mesh->GetFVF();
    const int32_t sets = static_cast<int32_t>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    // The stride is worked out from the mesh's own format, so it follows what CreateMesh chose:
    // with a colour and two coordinate sets it is 24 + 4 + 16 = 44 bytes.
    if (stride) *stride = 24 + ((fvf & D3DFVF_DIFFUSE) ? 4 : 0) + 8 * sets;
    // A colour lies at this offset only if the format has D3DFVF_DIFFUSE.
    if (colourOffset) *colourOffset = 24;
    return data;
}

void Gfx_DX8::UnlockMeshVertices(int32_t handle) {
    if (d3dx::Mesh* mesh = MeshOf(handle)) mesh->UnlockVertexBuffer();
}

// The first argument is ignored and the texture goes to stage 0. A handle that gives no texture
// binds null, so the next subset is not drawn with the texture of the previous one.
void Gfx_DX8::SetMeshTexture(int32_t, int32_t handle) {
    if (!device_) return;
    Texture* texture = nullptr;
    if (!TextureForHandle(handle, &texture)) texture = nullptr;
    device_->SetTexture(0, texture);
}

// Draws with the texture and transforms set on the device at that moment, so SetMeshTexture and
// the matrix setters must come first.
void Gfx_DX8::DrawMeshSubset(int32_t subset, int32_t handle) {
    if (d3dx::Mesh* mesh = MeshOf(handle)) mesh->DrawSubset(static_cast<uint32_t>(subset));
}

void Gfx_DX8::SetWorldMatrix(const math::matrix4& matrix) {
    if (!device_) return;
    const Matrix m = ToDevice(matrix);
    device_->SetTransform(D3DTS_WORLD, &m);
}

// Without a device, or when the query fails, the answer is matrix4(true), which a caller cannot
// tell from a transform with that value.
math::matrix4 Gfx_DX8::GetWorldMatrix() {
    Matrix m;
    if (!device_ || Failed(device_->GetTransform(D3DTS_WORLD, &m))) return math::matrix4(true);
    return FromDevice(m);
}

void Gfx_DX8::SetProjectionMatrix(const math::matrix4& matrix) {
    if (!device_) return;
    const Matrix m = ToDevice(matrix);
    device_->SetTransform(D3DTS_PROJECTION, &m);
}

// Has the same fallback as GetWorldMatrix.
math::matrix4 Gfx_DX8::GetProjectionMatrix() {
    Matrix m;
    if (!device_ || Failed(device_->GetTransform(D3DTS_PROJECTION, &m))) return math::matrix4(true);
    return FromDevice(m);
}
