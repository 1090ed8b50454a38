// The mesh sprite: a textured triangle mesh drawn among the quads, with depth,
// one subset per material. Its vertex, face and material lists come from a
// mesh definition file ("Mesh" with "Vertex", "Face", "Material" and
// "Transform" children, XML or .xmlb); the renderer turns them into a device
// mesh (Gfx::CreateMesh) and the sprite draws it in its custom-draw place of
// the sorted sequence, with the owner's 2-D world matrix lifted into 3-D.
//
// Use: CreateSprite3D (owner), Load (file), CreateMesh; the owner draws it
// every frame like its other sprites.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Loader.h"
#include "gfx/GfxMesh.h"
#include "scene/Sprite.h"

class SpriteMesh : public Sprite3D, public IData, public GfxMeshSource {
public:
    // Faces naming a material above this are dropped.
    static constexpr int32_t kMaxMaterial = 1023;

    explicit SpriteMesh(TransformNode* owner);
    // Releases the mesh and every material's texture.
    ~SpriteMesh() override;

    // The owner's world matrix as the transform: rows (m00, m01, 0), (m10,
    // m11, 0), (0, 0, 1), (m20, m21, 0.5), the fourth column kept; DYNAMIC
    // owners and sprites add the world y to the draw key.
    void Transform(const math::matrix3& world) override;
    // World matrix, recolouring with the owner's colour when the vertices carry
    // a colour, then every material's subset with its texture.
    void DrawCustom(Gfx* renderer) override;
    void OnDeviceLost(Gfx* renderer) override { (void)renderer; }
    void OnDeviceReset(Gfx* renderer) override { (void)renderer; }
    bool Prepare() { return true; }

    // Loads the mesh file through the data loader (LoadDataFile) with this
    // sprite as the document's data; false, with "can't initialize 3d
    // sprite:<name>" logged, when the file is not read.
    // The lists keep what was read.
    bool Load(const char* name);
    // The layer of the owner; every vertex and normal through the transform
    // (as points), the transform back to identity; then the device mesh.
    // Faces naming a vertex outside the list or a material above kMaxMaterial
    // are dropped first (logged once). False when the renderer makes no mesh.
    bool CreateMesh();

    // ---- the renderer's questions ----
    int32_t GetTextureSetCount() override { return textureSets_; }
    bool HasVertexColor() override { return vertexColour_; }
    // A negative index: the shared default {-1, (0, 0)-(1, 1)}; an index past
    // the list grows it with defaults.
    GfxMeshMaterial GetMaterial(int32_t index) override { return MaterialRecord(index); }
    GfxMeshMaterial& MaterialRecord(int32_t index);
    int32_t GetMaterialCount() const { return static_cast<int32_t>(materials_.size()); }

    // ---- materials ----
    // The image file's texture, rectangle (0, 0)-(1, 1).
    void SetMaterialTexture(int32_t index, const char* name);
    // The first picture of a model definition: its texture, its rectangle and
    // (for the sprite) its sort. The texture is -1 without such a picture.
    void SetMaterialFromModel(int32_t index, const char* name);
    // A copy of another sprite's picture in a texture of its own (clipped to
    // the source texture); the sprite's sort.
    void SetMaterialFromSprite(int32_t index, Sprite* sprite);

    // ---- the lists, filled by the mesh loaders ----
    void BeginMesh(int32_t textureSets, bool vertexColour);
    void AddVertex(const GfxMeshVertex& v) { vertices_.push_back(v); }
    void AddFace(const GfxMeshFace& f) { faces_.push_back(f); }
    math::matrix4& GetTransform() { return transform_; }
    const std::vector<GfxMeshVertex>& GetVertices() const { return vertices_; }
    const std::vector<GfxMeshFace>& GetFaces() const { return faces_; }
    int32_t GetMesh() const { return mesh_; }

private:
    void ReleaseMaterialTexture(GfxMeshMaterial& m);

    bool vertexColour_ = false;
    int32_t textureSets_ = 1;
    int32_t mesh_ = -1;
    math::matrix4 transform_{true};
    std::vector<GfxMeshMaterial> materials_;
    std::vector<GfxMeshVertex> vertices_;
    std::vector<GfxMeshFace> faces_;
    std::string name_;
};

// A new mesh sprite for the owner (registered with the renderer).
SpriteMesh* CreateSprite3D(TransformNode* owner);
