// The renderer's meshes: vertex layout and strides, material rectangles,
// limits, handle operations, and meshes drawn in a frame with depth between
// quads, recoloured through a vertex lock and kept across a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/GfxMesh.h"
#include "tests/common/SpriteFixture.h"

namespace {

using gfxtest::Image;
using gfxtest::RendererWithTexturesTest;
using gfxtest::SpriteNode;
namespace d3d = platform::d3d;

// A mesh sprite as the renderer sees it: its lists' answers, and a custom
// draw that draws every material's subset with that material's texture.
class MeshSprite : public Sprite3D, public GfxMeshSource {
public:
    // Goes through the renderer's instance, so the sprite must be destroyed while the renderer
    // exists. A sprite without a mesh passes -1, which ReleaseMesh ignores.
    ~MeshSprite() override { Gfx::Instance()->ReleaseMesh(mesh); }

    int32_t GetTextureSetCount() override { return sets; }
    bool HasVertexColor() override { return colour; }
    // Counts every question, so a test can tell how often CreateMesh asks. An index outside the
    // list gets a default material.
    GfxMeshMaterial GetMaterial(int32_t index) override {
        ++materialQuestions;
        return index >= 0 && index < static_cast<int32_t>(materials.size()) ? materials[static_cast<size_t>(index)]
                                                                            : GfxMeshMaterial{};
    }
    // The subset number is the material index stored in the faces, so materials are drawn in list
    // order, whatever the order of the faces.
    void DrawCustom(Gfx* renderer) override {
        renderer->SetWorldMatrix(world);
        for (size_t i = 0; i < materials.size(); ++i) {
            renderer->SetMeshTexture(0, materials[i].texture);
            renderer->DrawMeshSubset(static_cast<int32_t>(i), mesh);
        }
    }
    void OnDeviceLost(Gfx*) override {}
    // Does nothing, so a mesh that still draws after a reset was not rebuilt by its sprite.
    void OnDeviceReset(Gfx*) override {}

    // The answers must be set before CreateMesh, which takes the vertex layout from them.
    int32_t sets = 1;
    bool colour = false;
    std::vector<GfxMeshMaterial> materials;
    int32_t mesh = -1;
    math::matrix4 world = math::matrix4(true);
    int materialQuestions = 0;
};

// A plain quad sprite.
class QuadSprite : public Sprite {
public:
    QuadSprite(const GfxQuad& q, int32_t sort) {
        quad_ = q;
        SetSort(sort);
    }
};

// The second coordinate pair mirrors the first, so (1, 0) goes with (0, 1) and a test can tell
// which pair landed where.
GfxMeshVertex V(float x, float y, float z, float tx, float ty, uint32_t colour = 0xFFFFFFFFu) {
    GfxMeshVertex v;
    v.x = x, v.y = y, v.z = z;
    v.nx = 0.0f, v.ny = 0.0f, v.nz = -1.0f;
    v.colour = colour;
    v.tx = tx, v.ty = ty;
    v.tx1 = 1.0f - tx, v.ty1 = 1.0f - ty;
    return v;
}

// A rectangle in pixels as two clockwise triangles (edges on pixel edges).
void AddRect(std::vector<GfxMeshVertex>* vertices, std::vector<GfxMeshFace>* faces, float x0, float y0, float x1,
             float y1, float z, int32_t mtl, uint32_t colour = 0xFFFFFFFFu) {
    // Indices start at the vertices already there, so several rectangles can share one pair of
    // lists.
    const auto b = static_cast<int32_t>(vertices->size());
    // Direct3D 8 has pixel centres at whole coordinates, so an edge between pixels lies half a
    // pixel lower: 10 to 30 becomes 9.5 to 29.5.
    vertices->push_back(V(x0 - 0.5f, y0 - 0.5f, z, 0, 0, colour));
    vertices->push_back(V(x1 - 0.5f, y0 - 0.5f, z, 1, 0, colour));
    vertices->push_back(V(x0 - 0.5f, y1 - 0.5f, z, 0, 1, colour));
    vertices->push_back(V(x1 - 0.5f, y1 - 0.5f, z, 1, 1, colour));
    // Corners are stored top left, top right, bottom left, bottom right; both triangles run
    // clockwise and share the edge from b + 1 to b + 2.
    faces->push_back({b, b + 1, b + 2, mtl});
    faces->push_back({b + 1, b + 3, b + 2, mtl});
}

class MeshTest : public RendererWithTexturesTest {
protected:
    // One colour all over, so a drawn pixel shows the texture's exact colour whatever its
    // coordinates are.
    int32_t Flat(uint32_t argb) { return Keep(MakeTexture(gfx_, Image(32, 32, argb))); }
    // The vertex buffer of a mesh, as bytes.
    std::vector<uint8_t> Vertices(int32_t handle, int32_t count, int32_t* stride, int32_t* colourOffset) {
        // Copies the bytes while the buffer is locked, so the result can be used after the unlock.
        // The stride pointer is read here and must not be null.
        auto* data = static_cast<const uint8_t*>(gfx_->LockMeshVertices(handle, stride, colourOffset));
        EXPECT_NE(data, nullptr);
        // EXPECT does not stop the function, so this return keeps a null buffer from being read.
        if (!data) return {};
        std::vector<uint8_t> out(data, data + static_cast<size_t>(count) * *stride);
        gfx_->UnlockMeshVertices(handle);
        return out;
    }
    static float F(const std::vector<uint8_t>& bytes, size_t at) {
        float f;
        std::memcpy(&f, &bytes[at], 4);
        return f;
    }
    static uint32_t U(const std::vector<uint8_t>& bytes, size_t at) {
        uint32_t u;
        std::memcpy(&u, &bytes[at], 4);
        return u;
    }
    // Draws the sprites in one frame; the presented picture.
    Image Frame(const std::vector<Sprite*>& sprites) {
        // The node is made by the first frame of a test and used again by later ones.
        if (!node_) {
            node_ = new SpriteNode();  // the scene root keeps it
            node_->SetParent(gfx_->GetRootNode(), false);
        }
        node_->sprites = sprites;
        gfx_->Render();
        // The sprites are locals of the tests and the node lives longer, so it must not keep
        // pointers to them.
        node_->sprites.clear();
        return gfx_->GetDevice()->LastPresented();
    }

    SpriteNode* node_ = nullptr;
};

TEST_F(MeshTest, TheLayoutFollowsColourAndTextureSets) {
    struct Case {
        int32_t sets;
        bool colour;
        int32_t stride;
    } cases[] = {{1, true, 36}, {2, false, 40}, {0, false, 24}, {2, true, 44}, {1, false, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sets << " sets, colour " << c.colour);
        MeshSprite sprite;
        sprite.sets = c.sets;
        sprite.colour = c.colour;
        sprite.materials = {{Flat(0xFFFFFFFFu), 0.5f, 0.0f, 1.0f, 0.5f}};
        std::vector<GfxMeshVertex> vertices;
        std::vector<GfxMeshFace> faces;
        AddRect(&vertices, &faces, 10, 20, 30, 40, 7, 0, 0x80112233u);
        sprite.mesh = gfx_->CreateMesh(&sprite, vertices, faces);
        ASSERT_NE(sprite.mesh, -1);
        int32_t stride = 0, colourOffset = 0;
        const std::vector<uint8_t> bytes = Vertices(sprite.mesh, 4, &stride, &colourOffset);
        EXPECT_EQ(stride, c.stride);
        // The offset is reported as 24 even for the layouts that have no colour.
        EXPECT_EQ(colourOffset, 24);
        // Vertex 1: (29.5, 19.5, 7), normal (0, 0, -1), coordinates (1, 0) and (0, 1).
        const size_t v = static_cast<size_t>(stride);
        EXPECT_EQ(F(bytes, v + 0), 29.5f);
        EXPECT_EQ(F(bytes, v + 4), 19.5f);
        EXPECT_EQ(F(bytes, v + 8), 7.0f);
        EXPECT_EQ(F(bytes, v + 20), -1.0f);
        // Moves past the optional parts in their order in the buffer: colour, then the second
        // pair, then the first pair.
        size_t at = v + 24;
        if (c.colour) {
            EXPECT_EQ(U(bytes, at), 0x80112233u);
            at += 4;
        }
        if (c.sets == 2) {
            // Set 0: the second pair as loaded; set 1: the first pair in the material's rectangle.
            EXPECT_EQ(F(bytes, at), 0.0f);
            EXPECT_EQ(F(bytes, at + 4), 1.0f);
            at += 8;
        }
        if (c.sets >= 1) {
            EXPECT_EQ(F(bytes, at), 1.0f);      // 0.5 + 0.5 * 1
            EXPECT_EQ(F(bytes, at + 4), 0.0f);  // 0 + 0.5 * 0
        }
    }
}

TEST_F(MeshTest, MaterialRectanglesMapCoordinatesAndTheLastFaceWins) {
    MeshSprite sprite;
    const int32_t t = Flat(0xFFFFFFFFu);
    // The untextured material still has a rectangle of its own, which shows that it is ignored
    // without a texture.
    sprite.materials = {{t, 0.0f, 0.0f, 0.5f, 1.0f}, {t, 0.5f, 0.0f, 1.0f, 1.0f}, {-1, 0.25f, 0.25f, 0.75f, 0.75f}};
    // Vertex 0 is used by a face of material 0, then one of material 1; vertex
    // 3 only by material 0; vertex 5 only by the untextured material 2.
    const std::vector<GfxMeshVertex> vertices = {V(0, 0, 0, 0.5f, 0.5f), V(1, 0, 0, 1, 0),     V(0, 1, 0, 0, 1),
                                                 V(1, 1, 0, 0.5f, 0.25f), V(2, 0, 0, 0, 0),     V(2, 1, 0, 0.2f, 0.4f)};
    const std::vector<GfxMeshFace> faces = {{0, 1, 3, 0}, {0, 4, 2, 1}, {4, 5, 1, 2}};
    sprite.mesh = gfx_->CreateMesh(&sprite, vertices, faces);
    ASSERT_NE(sprite.mesh, -1);
    // One question per material; asking for each corner of the three faces would make nine.
    EXPECT_EQ(sprite.materialQuestions, 3);
    int32_t stride = 0, colourOffset = 0;
    const std::vector<uint8_t> bytes = Vertices(sprite.mesh, 6, &stride, &colourOffset);
    // The lambda below has 32 and 24 built in, so another stride must end the test here.
    ASSERT_EQ(stride, 32);
    auto uv = [&](int vertex) {
        return std::make_pair(F(bytes, size_t(vertex) * 32 + 24), F(bytes, size_t(vertex) * 32 + 28));
    };
    // Material 1 maps 0.5 to 0.5 + 0.5 * 0.5 = 0.75. Starting from the 0.25 that material 0 had
    // produced would give 0.625.
    EXPECT_EQ(uv(0), std::make_pair(0.75f, 0.5f));   // the second rectangle, from the loaded (0.5, 0.5)
    EXPECT_EQ(uv(3), std::make_pair(0.25f, 0.25f));  // the first rectangle
    EXPECT_EQ(uv(5), std::make_pair(0.2f, 0.4f));    // no texture: as loaded
    // Vertex 1 is in faces of materials 0 and 2: material 0 mapped it, the untextured one left that.
    EXPECT_EQ(uv(1), std::make_pair(0.5f, 0.0f));
}

TEST_F(MeshTest, MeshesThatCannotBeMadeAnswerMinusOne) {
    MeshSprite sprite;
    sprite.materials = {{-1}};
    std::vector<GfxMeshVertex> vertices(70000, V(0, 0, 0, 0, 0));
    // Index 69999 exists in the list, so the refusal comes from the number of vertices and not
    // from a bad index.
    std::vector<GfxMeshFace> faces = {{0, 1, 69999, 0}};
    EXPECT_EQ(gfx_->CreateMesh(&sprite, vertices, faces), -1) << "70 000 vertices";
    vertices.resize(65535);
    faces = {{0, 1, 65534, 0}};
    const int32_t largest = gfx_->CreateMesh(&sprite, vertices, faces);
    EXPECT_NE(largest, -1);
    // This handle is not stored in the sprite, so its destructor would not release it.
    gfx_->ReleaseMesh(largest);
    EXPECT_EQ(gfx_->CreateMesh(&sprite, vertices, {}), -1) << "no faces";
    ClearLog();
    // With 65535 vertices the last index is 65534, so 65535 is one too many; the next call tries a
    // negative index. The log was cleared first because its whole text is compared.
    EXPECT_EQ(gfx_->CreateMesh(&sprite, vertices, {{0, 1, 65535, 0}}), -1);
    EXPECT_EQ(gfx_->CreateMesh(&sprite, vertices, {{-1, 1, 2, 0}}), -1);
    EXPECT_EQ(LogText(), "mesh face outside its vertices\nmesh face outside its vertices\n");
}

TEST_F(MeshTest, HandleOperationsIgnoreWhatIsNotAMesh) {
    const int32_t texture = Flat(0xFFFFFFFFu);
    // Records the device calls, so an empty log shows that none of the handles below got as far as
    // the device.
    d3d::CallLog log;
    gfx_->GetDevice()->SetCallLog(&log);
    for (int32_t handle : {-1, 0, texture, 123456}) {
        SCOPED_TRACE(handle);
        // A value no stride can have, so a write to the output would be noticed.
        int32_t stride = -7;
        EXPECT_EQ(gfx_->LockMeshVertices(handle, &stride, nullptr), nullptr);
        EXPECT_EQ(stride, -7);
        gfx_->UnlockMeshVertices(handle);
        gfx_->DrawMeshSubset(0, handle);
        gfx_->ReleaseMesh(handle);
    }
    // Detached before the calls below can add entries and before the local log goes away.
    gfx_->GetDevice()->SetCallLog(nullptr);
    EXPECT_EQ(log.entries.size(), 0u);
    // One reference from making the texture plus this one gives 2; the next line gives the added
    // one back.
    EXPECT_EQ(gfx_->AddTextureRef(texture), 2) << "the texture was not released as a mesh";
    gfx_->ReleaseTexture(texture);

    MeshSprite sprite;
    sprite.materials = {{-1}};
    std::vector<GfxMeshVertex> vertices;
    std::vector<GfxMeshFace> faces;
    AddRect(&vertices, &faces, 0, 0, 4, 4, 0, 0);
    // Kept out of sprite.mesh, so the destructor does not release the same handle a second time.
    const int32_t handle = gfx_->CreateMesh(&sprite, vertices, faces);
    ASSERT_NE(handle, -1);
    gfx_->ReleaseMesh(handle);
    EXPECT_EQ(gfx_->LockMeshVertices(handle, nullptr, nullptr), nullptr) << "released";
}

TEST_F(MeshTest, MeshTexturesAndTransformsReachTheDevice) {
    d3d::Device* device = gfx_->GetDevice();
    const int32_t texture = Flat(0xFF00FF00u);
    const int32_t target = gfx_->CreateRenderTarget(64, 64, true);
    // GetTexture hands out a reference, which is given back at once; the pointer returned is only
    // for comparing.
    auto bound = [&] {
        d3d::Texture* t = nullptr;
        device->GetTexture(0, &t);
        if (t) t->Release();
        return t;
    };
    // The first argument is 3, yet the texture is expected at device stage 0, the one that bound()
    // reads.
    gfx_->SetMeshTexture(3, target);
    EXPECT_EQ(bound(), gfx_->GetRenderTarget(target)->GetTexture());
    gfx_->SetMeshTexture(0, texture);
    EXPECT_NE(bound(), nullptr);
    for (int32_t none : {-1, 987654}) {
        // Binds a real texture again in each round, so the null that follows comes from this call
        // and not from the round before.
        gfx_->SetMeshTexture(0, texture);
        gfx_->SetMeshTexture(0, none);
        EXPECT_EQ(bound(), nullptr) << none;
    }
    gfx_->ReleaseTexture(target);

    math::matrix4 m(true);
    m.m[0][0] = 2.0f;
    // An entry off the diagonal, so a transposed matrix would not compare equal.
    m.m[3][1] = -5.0f;
    gfx_->SetWorldMatrix(m);
    EXPECT_EQ(std::memcmp(gfx_->GetWorldMatrix().m, m.m, sizeof m.m), 0);
    // Makes the projection differ from the world matrix, so mixing up the two would be noticed.
    m.m[2][2] = 0.25f;
    gfx_->SetProjectionMatrix(m);
    EXPECT_EQ(std::memcmp(gfx_->GetProjectionMatrix().m, m.m, sizeof m.m), 0);
}

TEST_F(MeshTest, SubsetsDrawWithDepthBetweenQuads) {
    MeshSprite sprite;
    sprite.SetSort(1);
    sprite.materials = {{Flat(0xFFFF0000u)}, {Flat(0xFF00FF00u)}};
    std::vector<GfxMeshVertex> vertices;
    std::vector<GfxMeshFace> faces;
    // Material 1 (far, z 0) is listed first; material 0 (near, z 100) is drawn first.
    AddRect(&vertices, &faces, 140, 100, 260, 200, 0.0f, 1);
    AddRect(&vertices, &faces, 100, 100, 200, 200, 100.0f, 0);
    sprite.mesh = gfx_->CreateMesh(&sprite, vertices, faces);
    ASSERT_NE(sprite.mesh, -1);
    QuadSprite behind(QuadAt(50, 50, 300, 200, Flat(0xFF0000FFu)), 0);
    QuadSprite before(QuadAt(230, 150, 100, 100, Flat(0xFFFFFF00u)), 2);

    // Given out of order on purpose: the sort values 0, 1 and 2 must decide what is drawn first.
    const Image shown = Frame({&before, &sprite, &behind});
    EXPECT_EQ(shown.At(60, 60), 0xFF0000FFu);    // the quad behind
    EXPECT_EQ(shown.At(120, 150), 0xFFFF0000u);  // the near material
    // The rectangles overlap from x 140 to 200. Red is drawn first, so without a depth test green
    // would cover it here; the larger z counts as nearer.
    EXPECT_EQ(shown.At(180, 150), 0xFFFF0000u) << "the far material is hidden where they overlap";
    EXPECT_EQ(shown.At(220, 120), 0xFF00FF00u);  // the far material alone
    EXPECT_EQ(shown.At(240, 180), 0xFFFFFF00u);  // the quad in front covers the mesh
    // The quads after the mesh are drawn without depth or world transform.
    EXPECT_EQ(shown.At(320, 240), 0xFFFFFF00u);
}

TEST_F(MeshTest, RecolouredVerticesAreTheSameVerticesAfterTheSort) {
    MeshSprite sprite;
    sprite.colour = true;
    // Without texture sets a vertex is 24 + 4 = 28 bytes, and the colour written below decides the
    // pixel.
    sprite.sets = 0;
    sprite.materials = {{-1}, {-1}};
    std::vector<GfxMeshVertex> vertices;
    std::vector<GfxMeshFace> faces;
    // The faces of material 1 come first in the list, so grouping faces by material has to reorder
    // them, while the vertices must keep their places.
    AddRect(&vertices, &faces, 300, 300, 340, 340, 0.0f, 1, 0xFFFFFFFFu);
    AddRect(&vertices, &faces, 100, 300, 140, 340, 0.0f, 0, 0xFFFFFFFFu);
    sprite.mesh = gfx_->CreateMesh(&sprite, vertices, faces);
    ASSERT_NE(sprite.mesh, -1);
    // Vertices 0-3 (the right rectangle) red, 4-7 blue, through the lock.
    int32_t stride = 0, colourOffset = 0;
    auto* data = static_cast<uint8_t*>(gfx_->LockMeshVertices(sprite.mesh, &stride, &colourOffset));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(stride, 28);
    for (int v = 0; v < 8; ++v) {
        // Compares each locked vertex with the one passed in at the same index, before its colour
        // is changed.
        EXPECT_EQ(F(std::vector<uint8_t>(data + v * stride, data + v * stride + 4), 0), vertices[size_t(v)].x);
        const uint32_t c = v < 4 ? 0xFFFF0000u : 0xFF0000FFu;
        // Writes only the four colour bytes; position and normal stay as they were.
        std::memcpy(data + v * stride + colourOffset, &c, 4);
    }
    gfx_->UnlockMeshVertices(sprite.mesh);
    const Image shown = Frame({&sprite});
    // Had the vertices moved along with their faces, the two rectangles would have swapped
    // colours.
    EXPECT_EQ(shown.At(320, 320), 0xFFFF0000u);
    EXPECT_EQ(shown.At(120, 320), 0xFF0000FFu);
}

TEST_F(MeshTest, AMeshOutlivesADeviceReset) {
    MeshSprite sprite;
    sprite.materials = {{Flat(0xFF00FF00u)}};
    std::vector<GfxMeshVertex> vertices;
    std::vector<GfxMeshFace> faces;
    AddRect(&vertices, &faces, 10, 10, 50, 50, 0.0f, 0);
    sprite.mesh = gfx_->CreateMesh(&sprite, vertices, faces);
    ASSERT_NE(sprite.mesh, -1);
    // Shows that the mesh draws before the reset, so the same check afterwards tests the reset
    // alone.
    EXPECT_EQ(Frame({&sprite}).At(30, 30), 0xFF00FF00u);
    ASSERT_TRUE(gfx_->ResetDevice());
    // The same handle and texture are used again, and nothing in the test makes them anew.
    EXPECT_EQ(Frame({&sprite}).At(30, 30), 0xFF00FF00u);
}

}  // namespace
