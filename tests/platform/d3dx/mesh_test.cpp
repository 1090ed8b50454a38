// The device's mesh: creation limits, the attribute sort that keeps face order
// within a subset and never moves vertices, adjacency, subset draws and the
// pools across a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "../d3d/DeviceFixture.h"
#include "platform/d3dx/Mesh.h"

namespace {

namespace d3dx = platform::d3dx;
using d3dtest::Ptr;
using namespace platform::d3d;

// Position, normal and colour: 28 bytes.
struct ColourVertex {
    // Make copies these structs straight into the vertex buffer, so the field order must stay that
    // of the format: position, normal, then diffuse. Six floats (24 bytes) and one 32-bit colour
    // leave no padding.
    float x, y, z, nx, ny, nz;
    uint32_t colour;
};
// Describes ColourVertex to the mesh and must change together with it. A flag without its field
// would make the mesh's stride differ from sizeof(ColourVertex), and the copy in Make would land
// askew.
constexpr uint32_t kColourFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// Fixture that builds small meshes through the three locks and reads them back the same way.
// Inside the tests the bare name Mesh means this class, which is why the type under test is
// written d3dx::Mesh throughout.
class Mesh : public d3dtest::DeviceTest {
protected:
    // A mesh with the given faces (three indices each) and attributes over
    // the given vertices.
    Ptr<d3dx::Mesh> Make(const std::vector<ColourVertex>& vertices, const std::vector<uint16_t>& indices,
                         const std::vector<uint32_t>& attributes, uint32_t options = d3dx::D3DXMESH_MANAGED) {
        // The face count comes from the number of attributes, so indices must hold exactly three
        // entries per attribute. Four attributes, for example, need twelve indices.
        Ptr<d3dx::Mesh> mesh;
        EXPECT_EQ(d3dx::CreateMeshFVF(static_cast<uint32_t>(attributes.size()),
                                      static_cast<uint32_t>(vertices.size()), options, kColourFvf, dev(), mesh.Out()),
                  platform::S_OK);
        // The expectation above does not end the function, so a refused creation has to leave here
        // before the locks dereference a null pointer.
        if (!mesh) return mesh;
        uint8_t* v = nullptr;
        EXPECT_EQ(mesh->LockVertexBuffer(0, &v), platform::S_OK);
        std::memcpy(v, vertices.data(), vertices.size() * sizeof(ColourVertex));
        mesh->UnlockVertexBuffer();
        uint16_t* i = nullptr;
        EXPECT_EQ(mesh->LockIndexBuffer(0, &i), platform::S_OK);
        std::memcpy(i, indices.data(), indices.size() * 2);
        mesh->UnlockIndexBuffer();
        uint32_t* a = nullptr;
        EXPECT_EQ(mesh->LockAttributeBuffer(0, &a), platform::S_OK);
        std::memcpy(a, attributes.data(), attributes.size() * 4);
        mesh->UnlockAttributeBuffer();
        return mesh;
    }

    // The read-back helpers lock the mesh, and the sort test finds the attribute table empty after
    // using them. Fetch the table first when a test needs both.
    static std::vector<uint16_t> Indices(d3dx::Mesh* mesh) {
        uint16_t* i = nullptr;
        mesh->LockIndexBuffer(D3DLOCK_READONLY, &i);
        // Three indices per face. The vector is filled while the lock is held, since the pointer
        // is only good until the unlock.
        std::vector<uint16_t> out(i, i + mesh->GetNumFaces() * 3);
        mesh->UnlockIndexBuffer();
        return out;
    }
    static std::vector<uint32_t> Attributes(d3dx::Mesh* mesh) {
        uint32_t* a = nullptr;
        mesh->LockAttributeBuffer(D3DLOCK_READONLY, &a);
        std::vector<uint32_t> out(a, a + mesh->GetNumFaces());
        mesh->UnlockAttributeBuffer();
        return out;
    }
    // Raw bytes rather than ColourVertex, so it also serves meshes of other formats and a
    // comparison covers each field of the vertex.
    static std::vector<uint8_t> VertexBytes(d3dx::Mesh* mesh) {
        uint8_t* v = nullptr;
        mesh->LockVertexBuffer(D3DLOCK_READONLY, &v);
        std::vector<uint8_t> out(v, v + mesh->GetNumVertices() * mesh->GetNumBytesPerVertex());
        mesh->UnlockVertexBuffer();
        return out;
    }

    // Two quads in clip space: the left half (attribute 0, red) and the right
    // half (attribute 1, green), each two triangles.
    Ptr<d3dx::Mesh> TwoHalves(const std::vector<uint32_t>& attributes = {0, 0, 1, 1}) {
        // The points are already in clip space, with z at 0.5 between the near and far planes. The
        // edge at x = 0 is stored twice, once red and once green, so that no colour is
        // interpolated across the two halves.
        auto v = [](float x, float y, uint32_t c) { return ColourVertex{x, y, 0.5f, 0, 0, -1, c}; };
        const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u;
        // Faces 0 and 1 use vertices 0 to 3, and faces 2 and 3 use vertices 4 to 7. Passing other
        // attributes regroups the faces without changing what each one looks like.
        return Make({v(-1, 1, red), v(0, 1, red), v(-1, -1, red), v(0, -1, red), v(0, 1, green), v(1, 1, green),
                     v(0, -1, green), v(1, -1, green)},
                    {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}, attributes);
    }

    // Run before drawing. With culling off and no texture bound, the pixel checks depend on
    // neither the winding nor a texture left from elsewhere. The opaque black background is what
    // the tests expect where nothing was drawn.
    void Clear() {
        RendererStates();
        dev()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev()->SetTexture(0, nullptr);
        dev()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    }
    // The back buffer as drawn so far.
    platform::d3d::Image Picture() {
        Ptr<Surface> back;
        dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, back.Out());
        return dev()->ReadSurface(back.get());
    }
};

// The stride is the sum of the format's parts: position 12, normal 12, diffuse 4 and 8 for each
// texture coordinate pair. Position, normal, diffuse and one pair therefore give 12 + 12 + 4 + 8 =
// 36.
TEST_F(Mesh, TheFormatGivesTheStrideAndTheLimitsAreKept) {
    struct Stride {
        uint32_t fvf, bytes;
    } strides[] = {
        {D3DFVF_XYZ | D3DFVF_NORMAL, 24},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, 40},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2, 44},
    };
    for (const Stride& s : strides) {
        Ptr<d3dx::Mesh> mesh;
        ASSERT_EQ(d3dx::CreateMeshFVF(2, 4, d3dx::D3DXMESH_MANAGED, s.fvf, dev(), mesh.Out()), platform::S_OK);
        EXPECT_EQ(mesh->GetNumBytesPerVertex(), s.bytes) << s.fvf;
        EXPECT_EQ(mesh->GetFVF(), s.fvf);
        // Four vertices were asked for, so the read-back is four strides long. The attributes of
        // the two faces were never written and must read as 0.
        EXPECT_EQ(VertexBytes(mesh.get()).size(), 4u * s.bytes);
        EXPECT_EQ(Attributes(mesh.get()), (std::vector<uint32_t>{0, 0}));
    }

    // Each row breaks a single rule and keeps the other arguments acceptable, so a refusal can be
    // put down to the reason in why.
    struct Refused {
        const char* why;
        uint32_t faces, vertices, options, fvf;
        bool device;
    } refused[] = {
        {"65 536 vertices do not fit 16-bit indices", 1, 65536, d3dx::D3DXMESH_MANAGED, kColourFvf, true},
        {"no faces", 0, 3, d3dx::D3DXMESH_MANAGED, kColourFvf, true},
        {"no vertices", 1, 0, d3dx::D3DXMESH_MANAGED, kColourFvf, true},
        {"32-bit indices", 1, 3, d3dx::D3DXMESH_MANAGED | d3dx::D3DXMESH_32BIT, kColourFvf, true},
        {"no position", 1, 3, d3dx::D3DXMESH_MANAGED, D3DFVF_NORMAL, true},
        {"no device", 1, 3, d3dx::D3DXMESH_MANAGED, kColourFvf, false},
    };
    for (const Refused& r : refused) {
        // A non-null start value that is never dereferenced. The null check below then proves that
        // a refused creation clears the output itself.
        d3dx::Mesh* mesh = reinterpret_cast<d3dx::Mesh*>(this);
        EXPECT_EQ(d3dx::CreateMeshFVF(r.faces, r.vertices, r.options, r.fvf, r.device ? dev() : nullptr, &mesh),
                  D3DERR_INVALIDCALL)
            << r.why;
        EXPECT_EQ(mesh, nullptr) << r.why;
    }
    Ptr<d3dx::Mesh> largest;
    // The accepted side of the limit: 65535 vertices pass where the table above has 65536 refused.
    EXPECT_EQ(d3dx::CreateMeshFVF(1, 65535, d3dx::D3DXMESH_MANAGED, kColourFvf, dev(), largest.Out()), platform::S_OK);
}

TEST_F(Mesh, OptimisingSortsFacesStablyByAttributeAndNeverMovesVertices) {
    std::vector<ColourVertex> vertices;
    // The points lie on a parabola, so no two coincide and faces can be adjacent only through
    // shared indices. The colour carries the vertex number, which makes a moved vertex visible in
    // the byte comparison.
    for (int i = 0; i < 9; ++i)
        vertices.push_back({float(i), float(i * i), 0, 0, 0, 1, 0xFF000000u | uint32_t(i)});
    // Face f uses vertices f, f + 1, f + 2; attributes out of order.
    const std::vector<uint32_t> attributes = {2, 0, 1, 0, 2, 1, 0};
    std::vector<uint16_t> indices;
    // Seven faces, each starting one vertex after the last, reach vertex 6 + 2 = 8 and so use all
    // nine.
    for (uint16_t f = 0; f < 7; ++f) indices.insert(indices.end(), {f, uint16_t(f + 1), uint16_t(f + 2)});
    Ptr<d3dx::Mesh> mesh = Make(vertices, indices, attributes);
    const std::vector<uint8_t> before = VertexBytes(mesh.get());
    // Starts at 99 so that the 0 expected below must have been written by the call.
    uint32_t size = 99;
    EXPECT_EQ(mesh->GetAttributeTable(nullptr, &size), platform::S_OK);
    EXPECT_EQ(size, 0u) << "no table before the sort";

    // Adjacency has one entry per face edge, 7 x 3 = 21. The remaps have one entry per face and
    // one per vertex.
    std::vector<uint32_t> adjacency(21), adjacencyOut(21), faceRemap(7), vertexRemap(9);
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), platform::S_OK);
    // The vertex cache flag is passed as well, yet the expectations below still demand the
    // original face order within each attribute and unmoved vertices.
    ASSERT_EQ(mesh->OptimizeInplace(d3dx::D3DXMESHOPT_ATTRSORT | d3dx::D3DXMESHOPT_VERTEXCACHE, adjacency.data(),
                                    adjacencyOut.data(), faceRemap.data(), vertexRemap.data()),
              platform::S_OK);

    // The table has to be read before Indices, Attributes and VertexBytes are called, because
    // their locks come at its expense. The first call asks for the size alone, the second fills
    // the entries.
    ASSERT_EQ(mesh->GetAttributeTable(nullptr, &size), platform::S_OK);
    ASSERT_EQ(size, 3u);
    std::vector<d3dx::AttributeRange> table(size);
    mesh->GetAttributeTable(table.data(), &size);
    // Columns are attribute, first face, face count, first vertex and vertex count. Attribute 1
    // owns old faces 2 and 5, which use vertices 2 to 4 and 5 to 7: start 2, count 6. The count
    // spans lowest to highest, so attribute 0 (faces 1, 3 and 6) gets 1 to 8.
    const uint32_t ranges[3][5] = {{0, 0, 3, 1, 8}, {1, 3, 2, 2, 6}, {2, 5, 2, 0, 7}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table[i].attribId, ranges[i][0]);
        EXPECT_EQ(table[i].faceStart, ranges[i][1]);
        EXPECT_EQ(table[i].faceCount, ranges[i][2]);
        EXPECT_EQ(table[i].vertexStart, ranges[i][3]);
        EXPECT_EQ(table[i].vertexCount, ranges[i][4]);
    }

    const std::vector<uint32_t> order = {1, 3, 6, 2, 5, 0, 4};  // file order within each attribute
    // The remap is indexed by the new place and holds the old face: entry 3 is 2 because old face
    // 2 is now the fourth.
    EXPECT_EQ(faceRemap, order);
    std::vector<uint16_t> expected;
    for (uint32_t f : order) expected.insert(expected.end(), {uint16_t(f), uint16_t(f + 1), uint16_t(f + 2)});
    EXPECT_EQ(Indices(mesh.get()), expected);
    EXPECT_EQ(Attributes(mesh.get()), (std::vector<uint32_t>{0, 0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(VertexBytes(mesh.get()), before) << "vertices stay where they were";
    std::vector<uint32_t> identity(9);
    std::iota(identity.begin(), identity.end(), 0u);
    EXPECT_EQ(vertexRemap, identity);
    // The adjacency follows the faces to their new places.
    for (uint32_t f = 0; f < 7; ++f)
        for (int e = 0; e < 3; ++e) {
            // Edges keep their slot e, while the neighbour is renumbered too, so order turns the
            // new number back into the old one. New face 0 is old face 1, whose edge 1 met old
            // face 2. That face now sits at 3, and order[3] is 2.
            const uint32_t old = adjacency[order[f] * 3 + e];
            const uint32_t moved = adjacencyOut[f * 3 + e];
            if (old == d3dx::kNoNeighbour)
                EXPECT_EQ(moved, d3dx::kNoNeighbour);
            else
                EXPECT_EQ(order[moved], old);
        }

    // Reading the faces back locked them: the table is gone.
    EXPECT_EQ(mesh->GetAttributeTable(nullptr, &size), platform::S_OK);
    EXPECT_EQ(size, 0u);
    // An open vertex lock alone must be enough to refuse the sort, even though the sort leaves
    // vertices where they are.
    uint8_t* locked = nullptr;
    mesh->LockVertexBuffer(0, &locked);
    EXPECT_EQ(mesh->OptimizeInplace(d3dx::D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL)
        << "not while locked";
    mesh->UnlockVertexBuffer();
}

TEST_F(Mesh, AdjacencyJoinsFacesAcrossSharedEdgesAndNearbyPoints) {
    auto v = [](float x, float y) { return ColourVertex{x, y, 0, 0, 0, 1, 0}; };
    // Faces 0 and 1 share vertices 1 and 2; face 2 repeats that edge's points
    // as its own vertices 4 and 5, slightly off.
    const std::vector<ColourVertex> vertices = {v(0, 0),          v(1, 0), v(0, 1), v(1, 1),
                                                v(1.001f, 0.0f), v(0.0f, 1.001f), v(-1, -1)};
    Ptr<d3dx::Mesh> mesh = Make(vertices, {0, 1, 2, 2, 1, 3, 4, 5, 6}, {0, 0, 0});
    std::vector<uint32_t> adjacency(9);
    const uint32_t none = d3dx::kNoNeighbour;
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), platform::S_OK);
    // Three slots per face, edge e running from corner e to the next. Face 0's edge 1 is (1, 2)
    // and face 1's edge 0 is (2, 1), so they name each other. Face 2 stays alone because its
    // points differ by 0.001 and the tolerance is 0.
    EXPECT_EQ(adjacency, (std::vector<uint32_t>{none, 1, none, 0, none, none, none, none, none}));
    // A tolerance of 0.01 takes in the 0.001 offset. Face 2 runs the edge in the same direction as
    // face 0, so matching does not depend on winding. The result need not be mutual: face 2 names
    // face 0, which still names face 1.
    ASSERT_EQ(mesh->GenerateAdjacency(0.01f, adjacency.data()), platform::S_OK);
    // Now face 2's edge (4, 5) is the edge (1, 2): its first other face is 0.
    EXPECT_EQ(adjacency, (std::vector<uint32_t>{none, 1, none, 0, none, none, 0, none, none}));
    EXPECT_EQ(mesh->GenerateAdjacency(-1.0f, adjacency.data()), D3DERR_INVALIDCALL);
}

TEST_F(Mesh, ASubsetDrawsOnlyItsFacesOneDrawPerRange) {
    Ptr<d3dx::Mesh> mesh = TwoHalves({1, 1, 0, 0});  // the green half first in the file
    // The sort moves the red faces, attribute 1, from places 0 and 1 to places 2 and 3.
    ASSERT_EQ(mesh->OptimizeInplace(d3dx::D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), platform::S_OK);
    Clear();
    CallLog log;
    // The device writes into this local log, so it is attached after Clear to keep the setup calls
    // out and detached before the entries are examined.
    dev()->SetCallLog(&log);
    ASSERT_EQ(mesh->DrawSubset(1), platform::S_OK);
    ASSERT_EQ(mesh->DrawSubset(7), platform::S_OK);  // no such faces: nothing
    dev()->SetCallLog(nullptr);
    std::vector<CallEntry> draws;
    for (const CallEntry& c : log.entries)
        if (c.call == Call::DrawIndexedPrimitive) draws.push_back(c);
    ASSERT_EQ(draws.size(), 1u);
    // Faces 2 and 3 after the sort (the red ones), vertices 0 to 3.
    EXPECT_EQ(draws[0].a, uint32_t(D3DPT_TRIANGLELIST));
    // b and c are the vertex range, d the first index and e the triangle count. Face 2 starts at
    // index 2 x 3 = 6.
    EXPECT_EQ(draws[0].b, 0u);
    EXPECT_EQ(draws[0].c, 4u);
    EXPECT_EQ(draws[0].d, 6u);
    EXPECT_EQ(draws[0].e, 2u);
    // Two shader calls against one draw: the request for attribute 7 still sets the vertex format
    // although it has no faces.
    EXPECT_EQ(log.Count(Call::SetVertexShader), 2u);

    const platform::d3d::Image shown = Picture();
    // x = 32 lies in the left, red half and x = 96 in the right, green one, which keeps the clear
    // colour here.
    EXPECT_EQ(shown.At(32, 64), 0xFFFF0000u);
    EXPECT_EQ(shown.At(96, 64), 0xFF000000u) << "the other subset is not drawn";
}

TEST_F(Mesh, WithoutATableASubsetDrawsEachRunOfItsFaces) {
    // The mesh is not sorted, so there is no table and the attributes must be scanned. Attribute 0
    // holds faces 0 and 3, two runs whose first indices are 0 and 3 x 3 = 9.
    Ptr<d3dx::Mesh> mesh = TwoHalves({0, 1, 1, 0});
    Clear();
    CallLog log;
    dev()->SetCallLog(&log);
    ASSERT_EQ(mesh->DrawSubset(0), platform::S_OK);
    dev()->SetCallLog(nullptr);
    std::vector<uint32_t> starts;
    for (const CallEntry& c : log.entries)
        if (c.call == Call::DrawIndexedPrimitive) starts.push_back(c.d);
    EXPECT_EQ(starts, (std::vector<uint32_t>{0, 9}));
}

TEST_F(Mesh, AManagedMeshLetsTheDeviceResetAndStillDraws) {
    Ptr<d3dx::Mesh> managed = TwoHalves();
    {
        // Options 0 leave out the managed flag. The inner scope makes the Ptr let go of this mesh
        // before the second Reset, which could not succeed while it lives.
        Ptr<d3dx::Mesh> inDefault;
        ASSERT_EQ(d3dx::CreateMeshFVF(2, 4, 0, kColourFvf, dev(), inDefault.Out()), platform::S_OK);
        EXPECT_EQ(dev()->Reset(&params_), D3DERR_INVALIDCALL) << "a default-pool mesh holds the reset up";
    }
    ASSERT_EQ(dev()->Reset(&params_), platform::S_OK);
    // Sorting after the reset shows that the managed mesh can still be locked down to its faces
    // and kept its contents. The two pixels below confirm the same for its vertices.
    ASSERT_EQ(managed->OptimizeInplace(d3dx::D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr),
              platform::S_OK);
    // Sets the render states again, so the drawing does not rely on states from before the reset.
    Clear();
    managed->DrawSubset(0);
    managed->DrawSubset(1);
    const platform::d3d::Image shown = Picture();
    EXPECT_EQ(shown.At(32, 64), 0xFFFF0000u);
    EXPECT_EQ(shown.At(96, 64), 0xFF00FF00u);
    Ptr<Device> device;
    ASSERT_EQ(managed->GetDevice(device.Out()), platform::S_OK);
    EXPECT_EQ(device.get(), dev());
}

}  // namespace
