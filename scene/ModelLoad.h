// Loaders of model definition files: a "Models" element holds "Model"
// elements, each a list of pictures ("Sprite"), frame animations ("Animation"
// with "Sprite" and "Frame" children), morph grids ("Morph"), named points
// ("Positions" / "Vector"), hit shapes ("Senszone") and a bounds rectangle
// ("Rect"). Every finished "Model" is registered by its id with the
// renderer's model registry; "Reference" elements give a model a second name
// once the enclosing "Models" element ends.
//
// Children hand themselves to their parent loader; a parent copies what it
// needs at its own End, while every loader of the document is still alive.
// Elements without the parent they need, and models without an id, are
// ignored. Texts the records keep are interned in the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Loader.h"
#include "core/Math.h"
#include "gfx/ModelDescriptor.h"

class ModelLoad;

class SpriteLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    const SPRITE_DESCRIPTOR& GetRecord() const { return record_; }

private:
    SPRITE_DESCRIPTOR record_;
};

// "index": the comma-separated frame-record indices of one row.
class FrameLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    const std::vector<int32_t>& GetIndices() const { return indices_; }

private:
    std::vector<int32_t> indices_;
};

// A parent whose "Animation" children name keyframe animation files instead
// of frame animations: the configuration's "Animations" element
// (app/Config.h) derives from it.
class AnimationFileList : public ILoadable {};

// A frame animation of a model. Under an AnimationFileList (the
// configuration's "Animations") the element names a keyframe animation file
// ("name") instead: the file is loaded
// at once ("Animation not found:<name>" when it fails) and, on a loading
// thread, counts one step of the loading progress.
class AnimationLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void AddChild(ILoadable* child) override;
    void End(ILoadable* parent) override;
    const ANIM_DESCRIPTOR& GetRecord() const { return record_; }

private:
    bool keyframeFile_ = false;
    ANIM_DESCRIPTOR record_;
    std::vector<SpriteLoad*> frames_;
    std::vector<FrameLoad*> lists_;
};

class MorphLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void AddChild(ILoadable* child) override;
    const MORPH_DESCRIPTOR& GetRecord() const { return record_; }

private:
    MORPH_DESCRIPTOR record_;
};

class VectorLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;

    const math::vector2& GetPoint() const { return point_; }
    int32_t GetSort() const { return sort_; }
    void SetSort(int32_t sort) { sort_ = sort; }
    // The "sort" attribute's text, null when absent.
    const char* GetSortText() const { return hasSortText_ ? sortText_.c_str() : nullptr; }
    const std::string& GetId() const { return id_; }

private:
    math::vector2 point_;
    int32_t sort_ = 0;
    std::string sortText_;
    bool hasSortText_ = false;
    std::string id_;
};

// Vectors inside "Positions" take its sort unless they carry a plain number
// of their own, and go to the enclosing model.
class PositionsLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void AddChild(ILoadable* child) override;

private:
    ModelLoad* model_ = nullptr;
    int32_t sort_ = 0;
};

// A hit shape: two vectors make a circle, three or more a convex polygon.
class SenszoneLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void AddChild(ILoadable* child) override;
    void End(ILoadable* parent) override;
    const math::polygon& GetPolygon() const { return polygon_; }

private:
    std::vector<VectorLoad*> vectors_;
    math::polygon polygon_;
};

class RectLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    const math::rect& GetRect() const { return rect_; }
    int32_t GetSort() const { return sort_; }

private:
    math::rect rect_;
    int32_t sort_ = 0;
};

class ModelLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void AddChild(ILoadable* child) override;
    void End(ILoadable* parent) override;
    // Gfx::RegisterModel.
    virtual void RegisterModel(const char* id, std::unique_ptr<MODEL_DESCRIPTOR> record);

private:
    bool fadeable_ = false;
    bool hasId_ = false;
    std::string id_;
    std::vector<SpriteLoad*> sprites_;
    std::vector<AnimationLoad*> animations_;
    std::vector<MorphLoad*> morphs_;
    std::vector<VectorLoad*> vectors_;
    std::vector<SenszoneLoad*> zones_;
    RectLoad* rect_ = nullptr;
};

class ReferenceLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    // Gfx::AddModelReference.
    virtual void AddReference(const char* id, const char* ref);
};

// Resolves the references queued so far when it ends.
class ModelsLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        (void)parent;
        (void)element;
    }
    void End(ILoadable* parent) override;
};

// The frame indices of an "index" text: every ',' ends a piece (a trailing one
// adds a last, empty piece) and each piece reads through StrToInt, so an empty
// or non-numeric piece, or one starting with a space, gives -1.
std::vector<int32_t> ParseFrameIndices(const char* text);

// Walks a model definition file (XML, or binary for ".xmlb"); false when it
// could not be read.
bool LoadModelsFile(const char* path);
