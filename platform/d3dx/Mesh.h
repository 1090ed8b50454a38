// A triangle mesh in the shape of the D3DX utility mesh, on our device: a
// vertex buffer of one vertex format, 16-bit indices (three per face) and one
// attribute (a material number) per face. Optimising sorts the faces by
// attribute so that subset i is one run of the faces of attribute i; drawing a
// subset is an indexed triangle-list draw of that run.
//
// Contracts:
// - OptimizeInplace sorts faces stably by attribute (subset i = the faces of
//   attribute i in their earlier order) and never moves vertices, so a vertex
//   lock after it addresses the same vertices as before; there is no vertex
//   cache reordering.
// - Indices are 16-bit: more than 65 535 vertices gives no mesh.
// - The buffers live in the pool the options name (MANAGED survives resets).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Com.h"
#include "platform/d3d/D3D.h"

namespace platform::d3dx {

// Creation options (our values).
enum : uint32_t {
    D3DXMESH_32BIT = 0x001,  // refused: indices are 16-bit
    D3DXMESH_SYSTEMMEM = 0x110,
    D3DXMESH_MANAGED = 0x220,
};

// Optimisation flags (our values). Either flag sorts the faces by attribute;
// neither reorders faces within an attribute or moves vertices.
enum : uint32_t {
    D3DXMESHOPT_ATTRSORT = 0x02000000,
    D3DXMESHOPT_VERTEXCACHE = 0x04000000,
};

// No neighbour across an edge (adjacency arrays).
constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;

// One subset after an attribute sort: faces [faceStart, faceStart + faceCount),
// whose indices lie in [vertexStart, vertexStart + vertexCount).
struct AttributeRange {
    uint32_t attribId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
};

extern const Guid IID_Mesh;

class Mesh : public Unknown {
public:
    // IID_Mesh and IID_Unknown: the mesh (one reference added).
    Result QueryInterface(const Guid& iid, void** out) override;

    uint32_t GetNumFaces() const { return faces_; }
    uint32_t GetNumVertices() const { return vertices_; }
    uint32_t GetFVF() const { return fvf_; }
    uint32_t GetNumBytesPerVertex() const { return stride_; }
    uint32_t GetOptions() const { return options_; }
    // Adds a reference.
    Result GetDevice(d3d::Device** device);

    // The whole buffer. Flags are accepted and ignored (the memory stays in place).
    Result LockVertexBuffer(uint32_t flags, uint8_t** data);
    Result UnlockVertexBuffer();
    // Three 16-bit indices per face. Locking forgets the attribute table.
    Result LockIndexBuffer(uint32_t flags, uint16_t** data);
    Result UnlockIndexBuffer();
    // One attribute per face. Locking forgets the attribute table.
    Result LockAttributeBuffer(uint32_t flags, uint32_t** data);
    Result UnlockAttributeBuffer();

    // Three entries per face, for its edges (i0, i1), (i1, i2), (i2, i0): the
    // first other face (in face order) with an edge between the same two
    // points, or kNoNeighbour. Vertices whose positions differ by at most
    // epsilon in each coordinate count as one point.
    Result GenerateAdjacency(float epsilon, uint32_t* adjacency);

    // Sorts the faces by attribute (see the contracts) and builds the attribute
    // table. Optional outputs: the adjacency renumbered for the new face order
    // (needs adjacencyIn), faceRemap[new face] = old face, vertexRemap[v] = v.
    // D3DERR_INVALIDCALL while a buffer is locked.
    Result OptimizeInplace(uint32_t flags, const uint32_t* adjacencyIn, uint32_t* adjacencyOut, uint32_t* faceRemap,
                           uint32_t* vertexRemap);
    // The table of the last sort; empty before it and after an index or
    // attribute lock. With a null table only the size is answered.
    Result GetAttributeTable(AttributeRange* table, uint32_t* size) const;

    // Binds the mesh's buffers and format, then draws the faces of the attribute
    // as indexed triangle lists with the device's current states: one draw per
    // range of the attribute table, or, without a table, one per run of
    // consecutive faces with that attribute. An attribute without faces draws nothing.
    Result DrawSubset(uint32_t attribId);

private:
    friend Result CreateMeshFVF(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf,
                                d3d::Device* device, Mesh** mesh);

    Mesh(d3d::Device* device, uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf);
    ~Mesh() override;
    Result CreateBuffers();
    // Draws faces [first, first + count).
    Result DrawFaces(uint32_t first, uint32_t count, uint32_t minIndex, uint32_t numVertices);
    // The index range used by faces [first, first + count).
    void IndexRange(const uint16_t* indices, uint32_t first, uint32_t count, uint32_t* minIndex,
                    uint32_t* numVertices) const;

    d3d::Device* device_;
    d3d::VertexBuffer* vertexBuffer_ = nullptr;
    d3d::IndexBuffer* indexBuffer_ = nullptr;
    std::vector<uint32_t> attributes_;
    std::vector<AttributeRange> table_;
    uint32_t faces_;
    uint32_t vertices_;
    uint32_t options_;
    uint32_t fvf_;
    uint32_t stride_;
    bool vertexLocked_ = false;
    bool indexLocked_ = false;
    bool attributeLocked_ = false;
};

// A mesh of faces x vertices in the format fvf. D3DERR_INVALIDCALL for a null
// device or output, no faces or vertices, more than 65 535 vertices, the 32BIT
// option or a format the device cannot draw; the buffers' own failure otherwise.
Result CreateMeshFVF(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf, d3d::Device* device,
                     Mesh** mesh);

}  // namespace platform::d3dx
