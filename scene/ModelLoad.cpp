/*
 * Turns the nested elements of a model document into MODEL_DESCRIPTOR records and hands them to
 * Gfx. Loaders read their attributes in Begin, and those with data for a parent pass themselves up
 * through its AddChild, which sorts children by dynamic_cast and drops kinds it has no use for.
 * Parents hold raw pointers, so child loaders must outlive the parent's End, where ModelLoad
 * copies the collected records into one descriptor. References are only queued when read and are
 * resolved when the enclosing ModelsLoad ends.
 */
#include "scene/ModelLoad.h"

#include "core/Document.h"
#include "core/LoadData.h"
#include "core/Loading.h"
#include "core/Log.h"
#include "gfx/Gfx.h"
#include "gfx/ModelRegistry.h"

namespace {

// These objects exist for their constructors, which run during static initialisation. The string
// is the element name that selects the loader, so changing one changes the file format.
LoaderRegistration<ModelsLoad> s_modelsLoad("Models");
LoaderRegistration<ModelLoad> s_modelLoad("Model");
LoaderRegistration<SpriteLoad> s_spriteLoad("Sprite");
LoaderRegistration<AnimationLoad> s_animationLoad("Animation");
LoaderRegistration<FrameLoad> s_frameLoad("Frame");
LoaderRegistration<MorphLoad> s_morphLoad("Morph");
LoaderRegistration<PositionsLoad> s_positionsLoad("Positions");
LoaderRegistration<VectorLoad> s_vectorLoad("Vector");
LoaderRegistration<SenszoneLoad> s_senszoneLoad("Senszone");
LoaderRegistration<RectLoad> s_rectLoad("Rect");
LoaderRegistration<ReferenceLoad> s_referenceLoad("Reference");

// Record texts live as long as the registry.
const char* Keep(const char* text) { return Gfx::Instance()->GetModelRegistry()->Intern(text); }

// With a null parent the child stays unattached and no other loader copies its record.
void HandTo(ILoadable* parent, ILoadable* child) {
    if (parent) parent->AddChild(child);
}

}  // namespace

std::vector<int32_t> ParseFrameIndices(const char* text) {
    std::vector<int32_t> indices;
    if (!text) return indices;
    std::string piece;
    // The loop has no end condition because the terminator must also close a piece: "4,7" pushes 4
    // at the comma and 7 at the '\0'. An empty text therefore still gives one entry, while a null
    // text gives none.
    for (const char* c = text;; ++c) {
        if (*c == ',' || *c == '\0') {
            indices.push_back(StrToInt(piece.c_str()));
            piece.clear();
            if (*c == '\0') break;
        } else {
            piece += *c;
        }
    }
    return indices;
}

// The models are registered as a side effect of the walk. ModelLoad::End returns nothing, so a
// model skipped for want of an id does not show in this result.
bool LoadModelsFile(const char* path) { return WalkDocument(path); }

// ---- Sprite ----

void SpriteLoad::Begin(ILoadable* parent, IElementLoad* element) {
    record_.sort = element->Attribute("sort").AsInt();
    record_.color = element->GetColor();
    record_.blend = static_cast<uint32_t>(element->GetBlend());
    // The test is on the text, not the number, so an explicit num="0" is kept; the element's flags
    // serve as the count only when "num" is absent.
    if (element->Attribute("num").AsString())
        record_.count = element->Attribute("num").AsUInt();
    else
        record_.count = static_cast<uint32_t>(element->GetFlags());
    record_.dx = element->Attribute("dx").AsInt();
    record_.dy = element->Attribute("dy").AsInt();
    record_.w = element->Attribute("w").AsInt();
    record_.h = element->Attribute("h").AsInt();
    record_.tx = element->Attribute("tx").AsInt();
    record_.ty = element->Attribute("ty").AsInt();
    // Without a "texture" attribute no block is touched and the record keeps its default texture.
    if (const char* texture = element->Attribute("texture").AsString()) {
        Gfx::Instance()->AddTextureToBlocks(texture, static_cast<uint32_t>(element->Attribute("txt_block").AsInt()));
        record_.texture = Keep(texture);
    }
    record_.flipx = element->Attribute("flipx").AsBool();
    record_.flipy = element->Attribute("flipy").AsBool();
    // This stays last because MorphLoad::AddChild copies the record at once; a field set after
    // this call would be missing from the morph's copy.
    HandTo(parent, this);
}

// ---- Frame ----

void FrameLoad::Begin(ILoadable* parent, IElementLoad* element) {
    indices_ = ParseFrameIndices(element->Attribute("index").AsString());
    HandTo(parent, this);
}

// ---- Animation ----

void AnimationLoad::Begin(ILoadable* parent, IElementLoad* element) {
    // A null parent fails the cast too and is read as a frame animation. The file case returns
    // without HandTo, and keyframeFile_ turns AddChild and End into no-ops.
    if (dynamic_cast<AnimationFileList*>(parent)) {
        // Under the configuration's "Animations": a keyframe animation file.
        keyframeFile_ = true;
        const char* name = element->Attribute("name").AsString();
        AnimationNameData data(name);
        const bool ok = LoadDataFile(name, &data);
        if (!ok) LogPrintf("Animation not found:%s", name ? name : "");
        // Progress advances whether or not the file loaded, so a failed file still counts as a
        // finished step.
        if (element->IsBackgroundLoad()) AdvanceLoadingProgress();
        return;
    }
    record_.fps = element->Attribute("fps").AsFloat();
    record_.flags = static_cast<uint32_t>(element->GetFlags());
}

void AnimationLoad::AddChild(ILoadable* child) {
    if (keyframeFile_) return;
    if (auto* sprite = dynamic_cast<SpriteLoad*>(child))
        frames_.push_back(sprite);
    else if (auto* frame = dynamic_cast<FrameLoad*>(child))
        lists_.push_back(frame);
}

// The row lists and frames can only be built here, once the children have arrived. HandTo comes
// after that, so the parent receives a complete record.
void AnimationLoad::End(ILoadable* parent) {
    if (keyframeFile_) return;
    if (!frames_.empty()) {
        record_.frames.clear();
        for (SpriteLoad* sprite : frames_) record_.frames.push_back(sprite->GetRecord());
    }
    if (!lists_.empty()) {
        record_.indexLists.clear();
        for (FrameLoad* frame : lists_) {
            const std::vector<int32_t>& indices = frame->GetIndices();
            std::vector<uint32_t> list;
            // Each list starts with its own length, so the row "7,8" is stored as {2, 7, 8}. An
            // index of -1 becomes 0xFFFFFFFF through the cast.
            list.reserve(indices.size() + 1);
            list.push_back(static_cast<uint32_t>(indices.size()));
            for (int32_t i : indices) list.push_back(static_cast<uint32_t>(i));
            record_.indexLists.push_back(std::move(list));
        }
    }
    HandTo(parent, this);
}

// ---- Morph ----

void MorphLoad::Begin(ILoadable* parent, IElementLoad* element) {
    record_.className = Keep(element->Attribute("class").AsString());
    record_.data = Keep(element->Attribute("data").AsString());
    record_.gridX = element->Attribute("x").AsInt();
    record_.gridY = element->Attribute("y").AsInt();
    HandTo(parent, this);
}

void MorphLoad::AddChild(ILoadable* child) {
    // Copies immediately instead of keeping a pointer, which works because SpriteLoad fills its
    // record before handing itself over. With several sprites the last one wins.
    if (auto* sprite = dynamic_cast<SpriteLoad*>(child)) record_.sprite = sprite->GetRecord();
}

// ---- Vector and Positions ----

void VectorLoad::Begin(ILoadable* parent, IElementLoad* element) {
    const char* sortText = element->Attribute("sort").AsString();
    // Keeping the text beside the number lets PositionsLoad tell an absent sort from a written
    // "0".
    hasSortText_ = sortText != nullptr;
    if (sortText) sortText_ = sortText;
    sort_ = element->Attribute("sort").AsInt();
    point_ = math::vector2(element->Attribute("x").AsFloat(), element->Attribute("y").AsFloat());
    id_ = element->Attribute("id").AsStdString();
    HandTo(parent, this);
}

void PositionsLoad::Begin(ILoadable* parent, IElementLoad* element) {
    // The model is remembered because vectors are forwarded to it directly; PositionsLoad never
    // hands itself over. Under any other parent this is null and the vectors are dropped.
    model_ = dynamic_cast<ModelLoad*>(parent);
    sort_ = element->Attribute("sort").AsInt();
}

void PositionsLoad::AddChild(ILoadable* child) {
    auto* vector = dynamic_cast<VectorLoad*>(child);
    if (!vector) return;
    // A missing sort, or one that is not a plain number, is the Positions' sort.
    const char* text = vector->GetSortText();
    // With sort="3" on the Positions, a Vector without a sort gets 3 and one with sort="7" keeps
    // 7.
    if (!text || StrToInt(text) != vector->GetSort()) vector->SetSort(sort_);
    if (model_) model_->AddChild(vector);
}

// ---- Senszone ----

void SenszoneLoad::Begin(ILoadable* parent, IElementLoad* element) {
    (void)element;
    // The polygon is still empty at this point. That is fine because ModelLoad stores only the
    // pointer and reads the polygon at its own End, after this loader's End has built it.
    HandTo(parent, this);
}

void SenszoneLoad::AddChild(ILoadable* child) {
    if (auto* vector = dynamic_cast<VectorLoad*>(child)) vectors_.push_back(vector);
}

void SenszoneLoad::End(ILoadable* parent) {
    (void)parent;
    // The polygon needs its point count up front, so the vectors are collected first. Points keep
    // document order, and their sort and id are not used.
    polygon_.Allocate(static_cast<int>(vectors_.size()));
    for (size_t i = 0; i < vectors_.size(); ++i) polygon_.SetPoint(static_cast<int>(i), vectors_[i]->GetPoint());
    polygon_.Finish();
}

// ---- Rect ----

void RectLoad::Begin(ILoadable* parent, IElementLoad* element) {
    rect_.min = math::vector2(element->Attribute("xmin").AsFloat(), element->Attribute("ymin").AsFloat());
    rect_.max = math::vector2(element->Attribute("xmax").AsFloat(), element->Attribute("ymax").AsFloat());
    sort_ = element->Attribute("sort").AsInt();
    HandTo(parent, this);
}

// ---- Model ----

void ModelLoad::Begin(ILoadable* parent, IElementLoad* element) {
    (void)parent;
    fadeable_ = element->Attribute("fadeable").AsBool();
    const char* id = element->Attribute("id").AsString();
    // Presence is tracked apart from the text, so id="" still counts as having an id.
    hasId_ = id != nullptr;
    if (id) id_ = id;
}

void ModelLoad::AddChild(ILoadable* child) {
    if (auto* sprite = dynamic_cast<SpriteLoad*>(child))
        sprites_.push_back(sprite);
    else if (auto* animation = dynamic_cast<AnimationLoad*>(child))
        animations_.push_back(animation);
    else if (auto* morph = dynamic_cast<MorphLoad*>(child))
        morphs_.push_back(morph);
    else if (auto* vector = dynamic_cast<VectorLoad*>(child))
        vectors_.push_back(vector);
    else if (auto* zone = dynamic_cast<SenszoneLoad*>(child))
        zones_.push_back(zone);
    else if (auto* rect = dynamic_cast<RectLoad*>(child))
        rect_ = rect;
}

void ModelLoad::End(ILoadable* parent) {
    (void)parent;
    if (!hasId_) return;  // nothing to register it under
    auto record = std::make_unique<MODEL_DESCRIPTOR>();
    for (SpriteLoad* sprite : sprites_) record->sprites.push_back(sprite->GetRecord());
    for (AnimationLoad* animation : animations_) record->animations.push_back(animation->GetRecord());
    for (MorphLoad* morph : morphs_) record->morphs.push_back(morph->GetRecord());
    if (!vectors_.empty()) {
        // positions is created only when there are vectors, so a model without points leaves it
        // unset. points and sorts run in parallel; names is either empty or equally long, so ids
        // "" and "a" give {null, "a"}.
        POINT_DESCRIPTOR& points = record->positions.emplace();
        bool named = false;
        for (VectorLoad* vector : vectors_) named = named || !vector->GetId().empty();
        for (VectorLoad* vector : vectors_) {
            points.points.push_back(vector->GetPoint());
            points.sorts.push_back(vector->GetSort());
            // Every point has its slot once any point has a name.
            if (named) points.names.push_back(vector->GetId().empty() ? nullptr : Keep(vector->GetId().c_str()));
        }
    }
    for (SenszoneLoad* zone : zones_) record->hitPolygons.push_back(zone->GetPolygon());
    // Without a Rect the descriptor's default bounds and sort stay. With several, AddChild has
    // kept only the last.
    if (rect_) {
        record->bounds = rect_->GetRect();
        record->sort = rect_->GetSort();
    }
    record->fadeable = fadeable_;
    RegisterModel(id_.c_str(), std::move(record));
}

// A virtual step, so a derived loader can send the finished record elsewhere. Ownership of the
// record passes on with the move.
void ModelLoad::RegisterModel(const char* id, std::unique_ptr<MODEL_DESCRIPTOR> record) {
    Gfx::Instance()->RegisterModel(id, std::move(record));
}

// ---- Reference and Models ----

void ReferenceLoad::Begin(ILoadable* parent, IElementLoad* element) {
    (void)parent;
    AddReference(element->Attribute("id").AsString(), element->Attribute("ref").AsString());
}

void ReferenceLoad::AddReference(const char* id, const char* ref) { Gfx::Instance()->AddModelReference(id, ref); }

void ModelsLoad::End(ILoadable* parent) {
    (void)parent;
    // Resolving waits until the element ends, so a Reference may stand before the Model it names.
    Gfx::Instance()->ResolveModelReferences();
}
