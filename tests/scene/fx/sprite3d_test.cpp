// Mesh sprites: vertex layouts, material rectangles (untextured, shared
// vertices), materials grown by faces, the definition's transform, vertex
// colour that follows the owner, faces dropped for bad numbers, meshes the
// renderer refuses, files that do not load, and the mesh among sprites.
#include <cstring>
#include <string>
#include <vector>

#include "core/Document.h"
#include "scene/SpriteMesh.h"
#include "tests/scene/fx/FxFixture.h"

namespace fxtest {
namespace {

Sprite* MakeMesh(TransformNode* owner) { return CreateSprite3D(owner); }

// Two triangles over four vertices, the second set a mirror of the first.
std::string Quad(int mtl0 = 0, int mtl1 = 0) {
    return "<Vertex x=\"0\" y=\"0\" z=\"1\" nz=\"-1\" color=\"FF112233\" tx=\"0\" ty=\"0\" tx1=\"1\" ty1=\"1\"/>"
           "<Vertex x=\"8\" y=\"0\" z=\"1\" nz=\"-1\" color=\"FF112233\" tx=\"1\" ty=\"0\" tx1=\"0\" ty1=\"1\"/>"
           "<Vertex x=\"0\" y=\"8\" z=\"1\" nz=\"-1\" color=\"FF112233\" tx=\"0\" ty=\"1\" tx1=\"1\" ty1=\"0\"/>"
           "<Vertex x=\"8\" y=\"8\" z=\"1\" nz=\"-1\" color=\"FF112233\" tx=\"1\" ty=\"1\" tx1=\"0\" ty1=\"0\"/>"
           "<Face id0=\"0\" id1=\"1\" id2=\"2\" mtl=\"" +
           std::to_string(mtl0) + "\"/><Face id0=\"1\" id1=\"3\" id2=\"2\" mtl=\"" + std::to_string(mtl1) + "\"/>";
}

class Sprite3DTest : public FxTest {
protected:
    // A mesh sprite on a new model, loaded from the document text.
    SpriteMesh* Loaded(const std::string& document, Model** owner = nullptr) {
        Model* m = Model::Create(root_);
        if (owner) *owner = m;
        auto* sprite = static_cast<SpriteMesh*>(m->AddSprite(&MakeMesh));
        path_ = dir_.Write("mesh" + std::to_string(++files_) + ".xml", document);
        EXPECT_TRUE(sprite->Load(path_.c_str()));
        return sprite;
    }
    // The device's vertex bytes.
    std::vector<uint8_t> Vertices(const SpriteMesh* s, int32_t* stride, int32_t* colourAt) {
        auto* data = static_cast<const uint8_t*>(gfx_->LockMeshVertices(s->GetMesh(), stride, colourAt));
        if (!data) return {};
        std::vector<uint8_t> out(data, data + s->GetVertices().size() * static_cast<size_t>(*stride));
        gfx_->UnlockMeshVertices(s->GetMesh());
        return out;
    }
    template <class T>
    static T At(const std::vector<uint8_t>& bytes, size_t offset) {
        T v;
        std::memcpy(&v, bytes.data() + offset, sizeof v);
        return v;
    }

    testutil::TempDir dir_;
    std::string path_;
    int files_ = 0;
};

TEST_F(Sprite3DTest, TheLayoutFollowsTheColourAndTheCoordinateSets) {
    struct Case {
        const char* head;
        int32_t sets;
        int32_t stride;
        size_t firstPair;  // where the first coordinate pair of vertex 1 starts
        float u;           // its u
    } cases[] = {
        {"<Mesh num_txt=\"1\" color=\"true\">", 1, 36, 28, 1.0f},
        {"<Mesh num_txt=\"2\">", 2, 40, 24, 0.0f},  // stage set 0 is the second pair as loaded
        {"<Mesh>", 0, 24, 0, 0.0f},                 // no "num_txt": no coordinates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        SpriteMesh* s = Loaded(std::string(c.head) + Quad() + "</Mesh>");
        EXPECT_EQ(s->GetTextureSetCount(), c.sets);
        ASSERT_TRUE(s->CreateMesh());
        int32_t stride = 0, colourAt = 0;
        const std::vector<uint8_t> bytes = Vertices(s, &stride, &colourAt);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(stride, c.stride);
        EXPECT_EQ(colourAt, 24);
        if (s->HasVertexColor()) {
            EXPECT_EQ(At<uint32_t>(bytes, static_cast<size_t>(stride) + 24), 0xFF112233u);
        }
        if (c.firstPair) {
            EXPECT_EQ(At<float>(bytes, static_cast<size_t>(stride) + c.firstPair), c.u);
        }
    }
}

TEST_F(Sprite3DTest, MaterialRectanglesMapCoordinatesAndFacesGrowTheList) {
    ASSERT_TRUE(LoadModels("models.xml"));
    // An untextured material keeps the coordinates as loaded.
    SpriteMesh* plain = Loaded("<Mesh num_txt=\"1\"><Material texture=\"tex/none.png\"/>" + Quad() + "</Mesh>");
    ASSERT_TRUE(plain->CreateMesh());
    EXPECT_EQ(plain->GetMaterial(0).texture, -1);
    int32_t stride = 0, colourAt = 0;
    std::vector<uint8_t> bytes = Vertices(plain, &stride, &colourAt);
    EXPECT_EQ(At<float>(bytes, static_cast<size_t>(stride) * 3 + 24), 1.0f);

    // Vertices 1 and 2 belong to faces of both materials, (0, 0)-(0.5, 1) then
    // (0.5, 0)-(1, 1): they end in the second rectangle.
    SpriteMesh* shared =
        Loaded("<Mesh num_txt=\"1\"><Material model=\"meshpic\"/><Material model=\"patch\"/>" + Quad(0, 1) + "</Mesh>");
    EXPECT_FLOAT_EQ(shared->GetMaterial(0).u1, 0.5f);
    EXPECT_FLOAT_EQ(shared->GetMaterial(1).u0, 0.5f);
    EXPECT_EQ(shared->GetSort(), 8) << "the last model's sort";
    ASSERT_TRUE(shared->CreateMesh());
    bytes = Vertices(shared, &stride, &colourAt);
    EXPECT_FLOAT_EQ(At<float>(bytes, 24), 0.0f) << "vertex 0: material 0 only";
    EXPECT_FLOAT_EQ(At<float>(bytes, static_cast<size_t>(stride) + 24), 1.0f) << "vertex 1: 0.5 + 0.5 x 1";
    EXPECT_FLOAT_EQ(At<float>(bytes, static_cast<size_t>(stride) * 2 + 24), 0.5f) << "vertex 2: 0.5 + 0.5 x 0";

    // A face naming material 5 grows the list to six when the renderer asks.
    SpriteMesh* grown = Loaded("<Mesh num_txt=\"1\"><Material texture=\"tex/mesh2.png\"/>" + Quad(0, 5) + "</Mesh>");
    EXPECT_EQ(grown->GetMaterialCount(), 1);
    ASSERT_TRUE(grown->CreateMesh());
    EXPECT_EQ(grown->GetMaterialCount(), 6);
    EXPECT_EQ(grown->GetMaterial(-1).texture, -1);
    EXPECT_EQ(grown->GetMaterialCount(), 6) << "a negative index is the shared default";
}

TEST_F(Sprite3DTest, ASpritesPictureIsCopiedClippedToItsTexture) {
    // The picture's rectangle runs 16 pixels past the right of its 64 x 64
    // texture: only what lies inside is read.
    ASSERT_TRUE(LoadModels("models.xml"));
    Model* m = Model::Create(root_);
    MODEL_DESCRIPTOR d;
    SPRITE_DESCRIPTOR picture;
    picture.texture = "tex/cloth.png";
    picture.tx = 48;
    picture.w = 32;
    picture.h = 8;
    picture.sort = 6;
    d.sprites = {picture};
    ASSERT_TRUE(m->BuildFromDescriptor(&d));
    auto* s = static_cast<SpriteMesh*>(m->AddSprite(&MakeMesh));
    s->SetMaterialFromSprite(0, m->GetSprite(0));
    EXPECT_EQ(s->GetSort(), 6);
    const GfxMeshMaterial material = s->GetMaterial(0);
    ASSERT_NE(material.texture, -1);
    EXPECT_FLOAT_EQ(material.u1, 1.0f);
    EXPECT_FLOAT_EQ(material.v1, 8.0f / 32.0f);
    int32_t pitch = 0;
    auto* bits = static_cast<const uint8_t*>(gfx_->LockTexture(material.texture, &pitch));
    ASSERT_NE(bits, nullptr);
    uint32_t inside, outside;
    std::memcpy(&inside, bits + 4 * pitch + 4 * 4, 4);    // texel (52, 4) of the cloth
    std::memcpy(&outside, bits + 4 * pitch + 20 * 4, 4);  // past the cloth's right edge
    gfx_->UnlockTexture(material.texture);
    EXPECT_EQ(inside, 0xFF8000C0u);
    EXPECT_EQ(outside, 0u);
    m->Release();  // before its definition goes
}

TEST_F(Sprite3DTest, TheTransformMapsVerticesAndNormalsAsPoints) {
    struct Case {
        const char* transform;
        float x, y, z, nx;
    } cases[] = {
        // Only the diagonal: the other entries read 0, so nothing moves the mesh.
        {"<Transform _11=\"2\" _22=\"3\" _33=\"4\" _44=\"1\"/>", 16.0f, 24.0f, 4.0f, 0.0f},
        // A translation reaches the normals too.
        {"<Transform _11=\"1\" _22=\"1\" _33=\"1\" _44=\"1\" _41=\"5\"/>", 13.0f, 8.0f, 1.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transform);
        SpriteMesh* s = Loaded(std::string("<Mesh num_txt=\"1\">") + c.transform + Quad() + "</Mesh>");
        ASSERT_TRUE(s->CreateMesh());
        const GfxMeshVertex& v = s->GetVertices()[3];
        EXPECT_FLOAT_EQ(v.x, c.x);
        EXPECT_FLOAT_EQ(v.y, c.y);
        EXPECT_FLOAT_EQ(v.z, c.z);
        EXPECT_FLOAT_EQ(v.nx, c.nx);
        EXPECT_EQ(s->GetTransform().m[0][0], 1.0f) << "identity after the mesh is made";
        EXPECT_EQ(s->GetTransform().m[3][0], 0.0f);
    }
}

TEST_F(Sprite3DTest, VertexColourFollowsTheOwnerEveryFrame) {
    Model* owner = nullptr;
    SpriteMesh* s = Loaded("<Mesh num_txt=\"0\" color=\"true\">" + Quad() + "</Mesh>", &owner);
    ASSERT_TRUE(s->CreateMesh());
    for (uint32_t colour : {0xFF336699u, 0x80102030u}) {
        owner->SetColor(colour, 0);
        Step(0.0f);
        int32_t stride = 0, colourAt = 0;
        const std::vector<uint8_t> bytes = Vertices(s, &stride, &colourAt);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(At<uint32_t>(bytes, i * static_cast<size_t>(stride) + 24), owner->GetColor()) << i;
    }
}

TEST_F(Sprite3DTest, FacesWithBadNumbersAreDroppedAndLoggedOnce) {
    SpriteMesh* s = Loaded("<Mesh num_txt=\"1\">" + Quad() +
                           "<Face id0=\"1\" id1=\"99\" id2=\"2\"/><Face id0=\"-1\" id1=\"0\" id2=\"2\"/>"
                           "<Face id0=\"0\" id1=\"1\" id2=\"2\" mtl=\"5000\"/></Mesh>");
    ASSERT_EQ(s->GetFaces().size(), 5u);
    ASSERT_TRUE(s->CreateMesh());
    EXPECT_EQ(s->GetFaces().size(), 2u);
    EXPECT_LE(s->GetMaterialCount(), 1) << "no list grown for the dropped face";
    const std::string log = LogText();
    EXPECT_NE(log.find("\nmesh faces dropped:" + path_ + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("dropped"), log.rfind("dropped"));
}

TEST_F(Sprite3DTest, MeshesTheRendererRefusesAndFilesThatDoNotLoad) {
    Model* m = Model::Create(root_);
    auto* big = static_cast<SpriteMesh*>(m->AddSprite(&MakeMesh));
    big->BeginMesh(1, false);
    for (int i = 0; i < 70000; ++i) big->AddVertex(GfxMeshVertex());
    big->AddFace(GfxMeshFace{0, 1, 2, 0});
    EXPECT_FALSE(big->CreateMesh()) << "16-bit indices";
    EXPECT_EQ(big->GetMesh(), -1);

    auto* missing = static_cast<SpriteMesh*>(m->AddSprite(&MakeMesh));
    EXPECT_FALSE(missing->Load("nofile.xml"));
    EXPECT_NE(LogText().find("can't initialize 3d sprite:nofile.xml\n"), std::string::npos) << LogText();

    // Without a mesh sprite as its data, a mesh document fills nothing.
    EXPECT_TRUE(WalkDocument("quad.xml"));
    EXPECT_TRUE(missing->GetVertices().empty());
}

TEST_F(Sprite3DTest, FilesAreReadThroughTheDataLoader) {
    ScopedDataLoader loader;
    Model* m = Model::Create(root_);
    auto* missing = static_cast<SpriteMesh*>(m->AddSprite(&MakeMesh));
    EXPECT_FALSE(missing->Load("nofile.xml"));
    const std::string log = LogText();
    EXPECT_NE(log.find("can't load data:nofile.xml\ncan't initialize 3d sprite:nofile.xml\n"), std::string::npos)
        << log;
    auto* quad = static_cast<SpriteMesh*>(m->AddSprite(&MakeMesh));
    ASSERT_TRUE(quad->Load("quad.xmlb"));
    EXPECT_EQ(quad->GetVertices().size(), 8u);
}

TEST_F(Sprite3DTest, TheBinaryTwinGivesTheSameMesh) {
    Model* m = Model::Create(root_);
    auto* xml = static_cast<SpriteMesh*>(m->AddSprite(&MakeMesh));
    auto* binary = static_cast<SpriteMesh*>(m->AddSprite(&MakeMesh));
    ASSERT_TRUE(xml->Load("quad.xml"));
    ASSERT_TRUE(binary->Load("quad.xmlb"));
    ASSERT_EQ(xml->GetVertices().size(), 8u);
    ASSERT_EQ(binary->GetVertices().size(), 8u);
    EXPECT_EQ(std::memcmp(xml->GetVertices().data(), binary->GetVertices().data(), 8 * sizeof(GfxMeshVertex)), 0);
    ASSERT_EQ(binary->GetFaces().size(), 4u);
    EXPECT_EQ(binary->GetFaces()[3].mtl, 1);
    EXPECT_EQ(binary->GetMaterialCount(), 2);
    EXPECT_EQ(binary->GetTransform().m[1][1], 2.0f);
}

// Two materials, scaled twice, drawn with depth between a backdrop (sort 0)
// and a patch in front (sort 8); the mesh takes the sort 4 of its model material.
TEST_F(Sprite3DTest, MeshQuadGolden) {
    ASSERT_TRUE(LoadModels("models.xml"));
    gfx_->SetClearColor(0xFF000000u);
    Place("backdrop", 8.0f, 20.0f);
    Model* owner = Model::Create(root_);
    owner->SetPosition(math::vector2(40.0f, 40.0f));
    auto* s = static_cast<SpriteMesh*>(owner->AddSprite(&MakeMesh));
    ASSERT_TRUE(s->Load("quad.xml"));
    ASSERT_TRUE(s->CreateMesh());
    EXPECT_EQ(s->GetSort(), 4);
    Place("patch", 92.0f, 56.0f);
    Step(0.0f);
    Step(0.0f);
    const platform::testing::Image shown = Shown();
    platform::testing::ExpectMatchesGolden(shown, "tests/golden/scene/mesh_quad.png");
}

}  // namespace
}  // namespace fxtest
