// The base renderer's mesh operations: without a device there are no meshes.
#include "gfx/Gfx.h"

int32_t Gfx::CreateMesh(GfxMeshSource*, const std::vector<GfxMeshVertex>&, const std::vector<GfxMeshFace>&) {
    return -1;
}
void Gfx::ReleaseMesh(int32_t) {}
// The two outputs are left unwritten, so a caller must test for null before it reads them.
void* Gfx::LockMeshVertices(int32_t, int32_t*, int32_t*) { return nullptr; }
void Gfx::UnlockMeshVertices(int32_t) {}
void Gfx::SetMeshTexture(int32_t, int32_t) {}
void Gfx::DrawMeshSubset(int32_t, int32_t) {}
void Gfx::SetWorldMatrix(const math::matrix4&) {}
// The same fixed matrix comes back every time; whatever SetWorldMatrix was given has been dropped.
math::matrix4 Gfx::GetWorldMatrix() { return math::matrix4(true); }
void Gfx::SetProjectionMatrix(const math::matrix4&) {}
math::matrix4 Gfx::GetProjectionMatrix() { return math::matrix4(true); }
