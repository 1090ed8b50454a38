// What the renderer's meshes are made from: a mesh sprite's vertex, face and
// material lists, and the three questions the renderer asks the sprite; and
// the custom draws that draw with the device in the middle of the quads.
#pragma once

#include <cstdint>

class Gfx;

// A vertex as loaded: position, normal, colour and two coordinate pairs.
struct GfxMeshVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    uint32_t colour = 0xFFFFFFFFu;  // ARGB
    float tx = 0.0f, ty = 0.0f;     // mapped into the face's material rectangle
    float tx1 = 0.0f, ty1 = 0.0f;   // the second set, as loaded
};

// Three vertex numbers and a material number.
struct GfxMeshFace {
    int32_t id0 = 0, id1 = 0, id2 = 0;
    int32_t mtl = 0;
};

// A material: a texture and the rectangle of it that its pictures use.
struct GfxMeshMaterial {
    int32_t texture = -1;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// The mesh sprite as the renderer's CreateMesh sees it.
class GfxMeshSource {
public:
    virtual ~GfxMeshSource() = default;
    // 0, 1 or 2 texture-coordinate sets per vertex.
    virtual int32_t GetTextureSetCount() = 0;
    virtual bool HasVertexColor() = 0;
    // The material of a face's material number.
    virtual GfxMeshMaterial GetMaterial(int32_t index) = 0;
};

// An object that draws itself with the device (the scene's mesh sprites,
// Sprite3D): it takes a custom-draw place in the quad sequence
// (Gfx::AddCustomDraw) and, while registered (Gfx::RegisterSprite3D), is told
// before and after every device reset.
class GfxCustomDraw {
public:
    // Called when the object's place in the sequence is drawn.
    virtual void DrawCustom(Gfx* renderer) = 0;
    // Device memory is about to go / has been re-made.
    virtual void OnDeviceLost(Gfx* renderer) = 0;
    virtual void OnDeviceReset(Gfx* renderer) = 0;

protected:
    ~GfxCustomDraw() = default;
};
