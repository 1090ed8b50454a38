// The element loaders of mesh definition files: a "Mesh" root whose document
// data is the mesh sprite being filled, with "Vertex", "Face", "Material" and
// "Transform" children. Children outside a "Mesh" element, and a "Mesh" in a
// document that is not filling a mesh sprite, have no sprite and change nothing.
#include "core/Document.h"
#include "core/Loader.h"
#include "scene/SpriteMesh.h"

namespace {

class MeshLoad : public ILoadable {
public:
    // The sprite found here is kept for the child elements. Their loaders receive this object as
    // parent and ask it for the sprite, so it has to be set before a child begins.
    void Begin(ILoadable*, IElementLoad* element) override {
        IDocumentLoad* document = element->GetDocument();
        // The cast gives null both for null data and for data of another kind, so a single test on
        // the next line covers every document that is not filling a mesh sprite.
        sprite_ = document ? dynamic_cast<SpriteMesh*>(document->GetData()) : nullptr;
        if (!sprite_) return;
        sprite_->BeginMesh(element->Attribute("num_txt").AsInt(), element->Attribute("color").AsBool());
    }
    SpriteMesh* GetSprite() const { return sprite_; }

private:
    SpriteMesh* sprite_ = nullptr;
};

// Three cases end in the same null: no parent at all, a parent that is not a "Mesh" loader, and a
// "Mesh" that found no sprite itself. Each child loader returns early on it.
SpriteMesh* SpriteOf(ILoadable* parent) {
    auto* mesh = dynamic_cast<MeshLoad*>(parent);
    return mesh ? mesh->GetSprite() : nullptr;
}

class VertexLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        SpriteMesh* sprite = SpriteOf(parent);
        if (!sprite) return;
        GfxMeshVertex v;
        v.x = element->Attribute("x").AsFloat();
        v.y = element->Attribute("y").AsFloat();
        v.z = element->Attribute("z").AsFloat();
        v.nx = element->Attribute("nx").AsFloat();
        v.ny = element->Attribute("ny").AsFloat();
        v.nz = element->Attribute("nz").AsFloat();
        v.colour = element->GetColor();
        v.tx = element->Attribute("tx").AsFloat();
        v.ty = element->Attribute("ty").AsFloat();
        v.tx1 = element->Attribute("tx1").AsFloat();
        v.ty1 = element->Attribute("ty1").AsFloat();
        sprite->AddVertex(v);
    }
};

class FaceLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        SpriteMesh* sprite = SpriteOf(parent);
        if (!sprite) return;
        GfxMeshFace f;
        f.id0 = element->Attribute("id0").AsInt();
        f.id1 = element->Attribute("id1").AsInt();
        f.id2 = element->Attribute("id2").AsInt();
        f.mtl = element->Attribute("mtl").AsInt();
        sprite->AddFace(f);
    }
};

class MaterialLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        SpriteMesh* sprite = SpriteOf(parent);
        if (!sprite) return;
        // The count before the call is the index of the next free slot. An element with neither
        // attribute sets nothing, and "texture" wins when both are given.
        const int32_t index = sprite->GetMaterialCount();
        if (const char* texture = element->Attribute("texture").AsString())
            sprite->SetMaterialTexture(index, texture);
        else if (const char* model = element->Attribute("model").AsString())
            sprite->SetMaterialFromModel(index, model);
    }
};

class TransformLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        SpriteMesh* sprite = SpriteOf(parent);
        if (!sprite) return;
        // A reference, so the values read below go straight into the sprite's own matrix.
        math::matrix4& m = sprite->GetTransform();
        // A template for the attribute names "_11" to "_44", with the row digit first and both
        // digits counted from 1. Row 0, column 3 is read from "_14", and row 3, column 0 from
        // "_41".
        char name[4] = {'_', '0', '0', '\0'};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                name[1] = static_cast<char>('1' + r);
                name[2] = static_cast<char>('1' + c);
                // All sixteen cells are assigned. An absent attribute does not keep the old cell,
                // which takes whatever AsFloat gives for it.
                m.m[r][c] = element->Attribute(name).AsFloat();
            }
        }
    }
};

// These objects are constructed during static initialisation, so no function has to be called to
// make the element names known.
LoaderRegistration<MeshLoad> s_meshLoad("Mesh");
LoaderRegistration<VertexLoad> s_vertexLoad("Vertex");
LoaderRegistration<FaceLoad> s_faceLoad("Face");
LoaderRegistration<MaterialLoad> s_materialLoad("Material");
LoaderRegistration<TransformLoad> s_transformLoad("Transform");

}  // namespace
