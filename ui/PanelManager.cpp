/*
 * Turns named panel descriptors into live panes and decides which animations they open and close
 * with. A name is looked up in the registry, its descriptor is read from the file map on first
 * use, the descriptor becomes a pane with a control tree, and the pane is listed before its open
 * transition starts. Panes are held by weak references and may disappear during callbacks, so
 * loops that call into panes mostly walk copies and test each reference again. AnimState groups
 * are asked first for transitions; a panel's own fade records are used when no group fits.
 * File-map loading has two stages: RegisterObject only notes offsets, then FinishLoading reads the
 * texts and styles, while panel records wait for GetPanelDescriptor.
 */
#include "ui/PanelManager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "audio/MusicManager.h"
#include "core/Log.h"
#include "core/Misses.h"
#include "core/Signal.h"
#include "gfx/Gfx.h"
#include "gfx/ModelDescriptor.h"
#include "platform/sys/Diag.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleManager.h"
#include "ui/LogoObject.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"

namespace {

// Models look their "$ID_" texts up in the table the panel manager owns.
struct InstallLocalisationLookup {
    InstallLocalisationLookup() {
        // The lambda asks for the manager when a lookup runs, so it holds no pointer to an
        // instance from static initialisation.
        SetLocalisationLookup([](const char* key) { return PanelManager::Instance()->GetLocalisation(key); });
    }
} s_installLocalisationLookup;

// The first record of the list that has no pattern, or null.
const PANELANIM_DESCRIPTOR* FirstWithoutPattern(const std::vector<PANELANIM_DESCRIPTOR>& list) {
    for (const PANELANIM_DESCRIPTOR& record : list)
        if (!record.panel) return &record;
    return nullptr;
}

// One candidate animation and its rank. The record is null when the fallback found no record
// without a pattern.
struct TransitionPick {
    int32_t key;
    const PANELANIM_DESCRIPTOR* record;
};

// The pick with the lowest key, the first collected among equal keys.
const PANELANIM_DESCRIPTOR* LowestPick(std::vector<TransitionPick>& picks) {
    // The sort has to be stable: with keys 2, 0, 0 for records A, B, C the result is B, and a
    // plain sort could give C.
    std::stable_sort(picks.begin(), picks.end(),
                     [](const TransitionPick& a, const TransitionPick& b) { return a.key < b.key; });
    return picks.empty() ? nullptr : picks.front().record;
}

void ClearReaderError(IFileMapperLoader* loader) {
    // ClearError is reached through the concrete reader; any other kind of loader is left as it
    // is.
    if (auto* reader = dynamic_cast<FileMapperLoad*>(loader)) reader->ClearError();
}

// The class a record of the panel section is created as.
IFileMapperObject* NewRecord(uint32_t classValue) {
    switch (classValue) {
        case PANEL_DESCRIPTOR::kClassValue:
            return new PANEL_DESCRIPTOR();
        case TEXT_DESCRIPTOR::kClassValue:
            return new TEXT_DESCRIPTOR();
        case BUTTON_STYLE::kClassValue:
            return new BUTTON_STYLE();
        default:
            // The value is unsigned, so this single upper bound limits it to 0 through
            // CONTROL_PANEL before the cast to a signed control type.
            if (classValue <= CONTROL_PANEL) return NewControlDescriptor(static_cast<int32_t>(classValue));
            return nullptr;
    }
}

// The file-map reader hands 'PNLS' entries to the manager from the start.
IFileMapper* PanelMapper() { return PanelManager::Instance(); }
// Registers a function instead of an instance, so this constructor does not itself fetch the
// manager during static initialisation.
struct RegisterPanelMapper {
    RegisterPanelMapper() { SetFileMapperManager(kFileMapPanels, &PanelMapper); }
} s_registerPanelMapper;

}  // namespace

// ---------------------------------------------------------------------------
// The localisation table as a file-map record ("locales"): entry count, then
// per entry in ascending key order the key, the length and the UTF-16 units.

class PanelManager::LocaleMapper : public IFileMapperObject {
public:
    // The table is borrowed, not owned. The offset matters to Load alone; a mapper made for saving
    // gets kFileMapNull.
    LocaleMapper(Localisation* table, uint32_t offset) : table_(table), offset_(offset) {}

    // Each UTF-16 unit takes a whole unsigned integer. One entry with the text "ab" gives 1, the
    // key's string offset, 2, 'a', 'b'. ReadEntries bases its size checks on this layout, so the
    // two must change together.
    void Save(IFileMapperSaver* saver) override {
        const auto& entries = table_->Entries();
        saver->WriteUInt(static_cast<uint32_t>(entries.size()));
        for (const auto& [key, text] : entries) {
            saver->WriteUInt(saver->GetStringOffset(key.c_str()));
            saver->WriteUInt(static_cast<uint32_t>(text.size()));
            for (char16_t unit : text) saver->WriteUInt(unit);
        }
    }

    // Reads at its own offset and restores the position; the table changes
    // only when the whole record reads back.
    bool Load(IFileMapperLoader* loader) override {
        loader->PushPosition();
        loader->SetPosition(offset_);
        const bool ok = ReadEntries(loader);
        // The position is restored before the result is tested, so a failed read leaves the loader
        // where it was too.
        loader->PopPosition();
        if (!ok) return false;
        for (auto& [key, text] : read_) table_->Put(key, std::move(text));
        read_.clear();
        return true;
    }

private:
    bool ReadEntries(IFileMapperLoader* loader) {
        if (loader->HasError()) return false;
        const uint32_t count = loader->ReadUInt();
        // An entry needs at least 8 bytes, its key offset and its length. The product is taken in
        // 64 bits because a count of 0x20000000 would wrap to 0 in 32 bits and pass the test.
        if (loader->HasError() || uint64_t{count} * 8 > loader->GetBytesLeft()) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const char* key = loader->GetString(loader->ReadUInt());
            const uint32_t length = loader->ReadUInt();
            // Tested before the reserve below, so a damaged length cannot ask for a huge
            // allocation. A length of 3 needs 12 bytes left.
            if (!key || loader->HasError() || uint64_t{length} * 4 > loader->GetBytesLeft()) return false;
            std::u16string text;
            text.reserve(length);
            for (uint32_t u = 0; u < length; ++u) text += static_cast<char16_t>(loader->ReadUInt() & 0xFFFF);
            read_.emplace_back(key, std::move(text));
        }
        // The unit loop does not test for errors itself; for the last entry this is where a failed
        // unit read is noticed.
        return !loader->HasError();
    }

    Localisation* table_;
    uint32_t offset_;
    std::vector<std::pair<std::string, std::u16string>> read_;
};

// ---------------------------------------------------------------------------

PanelManager::PanelManager() { MusicStack().clear(); }

// Panes are released before the descriptors and styles they were built from are freed. The release
// loop runs on a copy, so a change to panels_ during a Release cannot break the iteration.
PanelManager::~PanelManager() {
    std::vector<ref<PaneObject>> panels(panels_);
    for (ref<PaneObject>& r : panels)
        if (PaneObject* pane = r.Get()) pane->Release();
    panels_.clear();
    MusicStack().clear();
    for (auto& [name, entry] : descriptors_)
        if (entry.descriptor) entry.descriptor->FreeData();
    for (auto& [name, style] : styles_) style->FreeData();
}

math::rect& PanelManager::BuildBounds() {
    static math::rect bounds;
    return bounds;
}

std::vector<std::string>& PanelManager::MusicStack() {
    static std::vector<std::string> stack;
    return stack;
}

const char* PanelManager::Intern(const char* text) {
    if (!text) return nullptr;
    // Set nodes do not move, so the pointer survives later insertions. Interning an equal text
    // again returns the same pointer.
    return pool_.insert(text).first->c_str();
}

// ---- opening and finding ----

PaneObject* PanelManager::AddPanel(const char* name, CustomData* owner) {
    // The comparison is exact, without wildcards. An instance that is closing does not count, so
    // asking for a panel while it fades out builds a second one. A null name skips the search and
    // ends as null in GetPanelDescriptor.
    if (name) {
        for (const ref<PaneObject>& r : panels_) {
            PaneObject* pane = r.Get();
            if (pane && !pane->IsClosing() && std::strcmp(pane->GetName(), name) == 0) return pane;
        }
    }
    return CreatePanel(name, owner);
}

// Builds the pane but does not put it in panels_; the callers do that when they have dealt with
// the panels already listed.
PaneObject* PanelManager::MakePane(PANEL_DESCRIPTOR* descriptor, const char* name, CustomData* owner) {
    PanelControl::SetMouseOwner(nullptr);
    PaneObject* pane = PaneObject::Create(nullptr);
    pane->SetName(name);
    pane->SetCustomData(owner);
    BuildPanel(pane, descriptor);
    // Has to come before the callers start the transition: AnimState groups are matched against
    // opened_, and a group waiting for this panel would not find it otherwise.
    MarkOpened(pane);
    return pane;
}

PaneObject* PanelManager::CreatePanel(const char* name, CustomData* owner) {
    PANEL_DESCRIPTOR* descriptor = GetPanelDescriptor(name);
    if (!descriptor) return nullptr;
    PaneObject* pane = MakePane(descriptor, name, owner);
    // The transition and the control reset below can run code that releases the pane. This
    // reference shows whether it still exists before the signal is sent and again when it is
    // returned.
    ref<PaneObject> alive(pane);
    if (descriptor->modal) {
        // Runs before the new pane is listed, so the pane never becomes its own blocker.
        // OnPanelClosing takes the blockers off again.
        for (const ref<PaneObject>& r : panels_)
            if (PaneObject* below = r.Get()) below->AddModalBlocker(pane);
    }
    panels_.emplace_back(pane);
    StartOpenTransition(pane, false);
    if (descriptor->music) {
        MusicManager* music = MusicManager::Instance();
        // Pushed even when the panel names the track already playing, because OnPanelClosing pops
        // an entry in that case as well. With "a" playing and a modal panel naming "b", the stack
        // holds "a" while "b" plays, and closing the panel brings "a" back.
        MusicStack().emplace_back(music->GetCurrentMusic());
        if (std::strcmp(descriptor->music, music->GetCurrentMusic()) != 0) PlayMusic(descriptor->music, -1.0f);
    }
    ResetControls(nullptr);
    if (!alive.IsValid()) return nullptr;
    GetSignal(SIGNAL_PANEL_CREATED)->Emit(static_cast<const void*>(pane));
    return alive.Get();
}

PaneObject* PanelManager::NewPanel(const char* name, CustomData* owner) {
    platform::DebugOutput((std::string("New") + (name ? name : "") + "\n").c_str());
    // Instances still fading out go at once.
    for (ref<PaneObject>& r : FindPanelRefs(name))
        if (PaneObject* pane = r.Get(); pane && pane->IsClosing()) pane->Release();
    PANEL_DESCRIPTOR* descriptor = GetPanelDescriptor(name);
    if (!descriptor) return nullptr;
    PaneObject* pane = MakePane(descriptor, name, owner);
    ref<PaneObject> alive(pane);
    // Copied before the new pane is listed, so the pane does not close itself. The others are
    // closed before StartOpenTransition, which then finds those still alive and gives them the
    // fade-out that suits the new panel.
    std::vector<ref<PaneObject>> others(panels_);
    for (ref<PaneObject>& r : others)
        if (PaneObject* other = r.Get()) other->Close(true, false);
    panels_.emplace_back(pane);
    StartOpenTransition(pane, true);
    if (descriptor->music) {
        MusicManager* music = MusicManager::Instance();
        // Nothing is pushed on the music stack here, unlike in CreatePanel, as the panels beneath
        // are being closed.
        if (std::strcmp(descriptor->music, music->GetCurrentMusic()) != 0) PlayMusic(descriptor->music, -1.0f);
    }
    if (!alive.IsValid()) return nullptr;
    GetSignal(SIGNAL_PANEL_CREATED)->Emit(static_cast<const void*>(pane));
    return alive.Get();
}

PaneObject* PanelManager::FindPanel(const char* pattern) const {
    if (!pattern) return nullptr;
    Wildcard w(pattern);
    for (const ref<PaneObject>& r : panels_) {
        PaneObject* pane = r.Get();
        if (pane && !pane->IsClosing() && w.Match(pane->GetName())) return pane;
    }
    return nullptr;
}

// The pointers are valid at the time of the call only. Code that may release panels while walking
// the result should use FindPanelRefs and test each reference.
std::vector<PaneObject*> PanelManager::FindPanels(const char* pattern) const {
    std::vector<PaneObject*> out;
    for (const ref<PaneObject>& r : FindPanelRefs(pattern)) out.push_back(r.Get());
    return out;
}

std::vector<ref<PaneObject>> PanelManager::FindPanelRefs(const char* pattern) const {
    std::vector<ref<PaneObject>> out;
    if (!pattern) return out;
    Wildcard w(pattern);
    for (const ref<PaneObject>& r : panels_) {
        PaneObject* pane = r.Get();
        if (pane && w.Match(pane->GetName())) out.emplace_back(pane);
    }
    return out;
}

void PanelManager::ResetControls(PaneObject* panel) {
    if (panel) {
        panel->ResetControls();
        return;
    }
    // Signal 4 listeners may open or close panels meanwhile.
    std::vector<ref<PaneObject>> panels(panels_);
    for (ref<PaneObject>& r : panels)
        if (PaneObject* pane = r.Get(); pane && !pane->IsClosing()) pane->ResetControls();
}

void PanelManager::Update() {
    // On a copy: panels open and close panels during the step.
    std::vector<ref<PaneObject>> panels(panels_);
    // A panel opened during this step is not in the copy and gets its first Update from here in
    // the next one.
    for (ref<PaneObject>& r : panels)
        if (PaneObject* pane = r.Get()) pane->Update();
    // Dead references are dropped only here, so between two updates the list can hold some, and
    // code that walks it has to test for null.
    panels_.erase(std::remove_if(panels_.begin(), panels_.end(), [](const ref<PaneObject>& r) { return !r.IsValid(); }),
                  panels_.end());
    for (const auto& [name, watch] : watches_) {
        Gfx* gfx = Gfx::Instance();
        if (watch.kind == 1)
            gfx->DebugPrint("%s : %s\n", name.c_str(), watch.text.c_str());
        else if (watch.kind == 2)
            gfx->DebugPrint("%s : %i\n", name.c_str(), watch.i);
        else if (watch.kind == 3)
            gfx->DebugPrint("%s : %f\n", name.c_str(), static_cast<double>(watch.f));
    }
}

PaneObject* PanelManager::ShowLogo(const char* name, float totalTime, float holdTime, int32_t rotation, float scale) {
    // Both times must be negative to open a panel: -1 and 0 still make a logo.
    if (totalTime < 0.0f && holdTime < 0.0f) return NewPanel(name, nullptr);
    auto* logo = new LogoObject();
    logo->SetParent(nullptr, false);
    logo->Setup(name, rotation, scale);
    logo->SetTimes(totalTime, holdTime);
    // The logo joins the list without a descriptor being set, an opened_ entry or a transition
    // being made here. The panel loops therefore meet it too and cannot count on a descriptor.
    panels_.emplace_back(logo);
    return logo;
}

// ---- descriptors and building ----

std::vector<std::string> PanelManager::GetPanelPictures(const char* name) {
    std::vector<std::string> pictures;
    PANEL_DESCRIPTOR* panel = GetPanelDescriptor(name);
    if (!panel || !Gfx::Exists()) return pictures;
    // Skips null and empty names and keeps the order of first appearance. The linear search is
    // what makes each name appear once.
    auto add = [&pictures](const SPRITE_DESCRIPTOR& sprite) {
        if (sprite.texture && *sprite.texture &&
            std::find(pictures.begin(), pictures.end(), sprite.texture) == pictures.end())
            pictures.emplace_back(sprite.texture);
    };
    // Walks the control tree with an explicit stack instead of recursion. The child is pushed last
    // and so visited first: for A with child B and sibling C the order is A, B, C. Null links are
    // pushed too and dropped when popped.
    std::vector<const CONTROL_DESCRIPTOR*> open{panel->firstControl};
    while (!open.empty()) {
        const CONTROL_DESCRIPTOR* control = open.back();
        open.pop_back();
        if (!control) continue;
        open.push_back(control->next);
        open.push_back(control->firstChild);
        // Stands after the two pushes, so the children and siblings of a particle control or of
        // one without a model are still visited.
        if (!control->modelName || control->controlType == CONTROL_PARTICLE) continue;
        const MODEL_DESCRIPTOR* model = Gfx::Instance()->AcquireModelDescriptor(control->modelName);
        if (!model) continue;
        for (const SPRITE_DESCRIPTOR& sprite : model->sprites) add(sprite);
        for (const ANIM_DESCRIPTOR& animation : model->animations)
            for (const SPRITE_DESCRIPTOR& frame : animation.frames) add(frame);
        for (const MORPH_DESCRIPTOR& morph : model->morphs) add(morph.sprite);
    }
    return pictures;
}

PANEL_DESCRIPTOR* PanelManager::GetPanelDescriptor(const char* name) {
    if (!name) return nullptr;
    auto it = descriptors_.find(name);
    if (it == descriptors_.end()) {
        misses::Note("panel", name);
        return nullptr;
    }
    PanelRegistryEntry& entry = it->second;
    if (entry.descriptor) return entry.descriptor.get();
    // The name is registered, but there is neither a descriptor nor a record to read it from.
    if (entry.offset == kFileMapNull) return nullptr;

    FileMapperLoad* reader = Singleton<FileMapperLoad>::Instance();
    // LoadObject refuses to start while the reader carries an error, so one left by an earlier
    // read would make this panel fail as well.
    reader->ClearError();
    loadPath_.clear();
    // LoadObject sets this when it has logged a bad class itself, which keeps one failure from
    // being logged twice.
    loadLogged_ = false;
    IFileMapperObject* record = LoadObject(reader, entry.offset);
    auto* descriptor = dynamic_cast<PANEL_DESCRIPTOR*>(record);
    // Also reached when the record reads well but is of another class, such as a style; it is then
    // deleted here. The entry keeps its offset, so the next request tries the read again.
    if (!descriptor) {
        delete record;
        if (!loadLogged_) LogPrintf("PNLS: can't read panel:%s", name);
        reader->ClearError();
        return nullptr;
    }
    // Points at the map key. Map nodes stay in place when other names are added, so this pointer
    // and the one to the entry remain good.
    descriptor->name = it->first.c_str();
    descriptor->registryEntry = &entry;
    entry.descriptor.reset(descriptor);
    entry.loaded = true;
    return descriptor;
}

bool PanelManager::BuildPanel(PaneObject* pane, PANEL_DESCRIPTOR* descriptor) {
    pane->SetName(descriptor->name);
    pane->SetDescriptor(descriptor);
    descriptor->AddRef();
    pane->SetPosition(descriptor->position);
    pane->SetExposure(descriptor->exposure);
    pane->SetLayer(descriptor->layer, true);
    // The rectangle is shared by all builds and grown by the controls. Without the reset, the
    // extent of the panel built before would be included in this drag area, which is read once the
    // whole tree is built.
    BuildBounds().SetEmpty();
    BuildControlTree(descriptor->firstControl, pane, descriptor->fadeable);
    pane->SetDragArea(BuildBounds());
    return true;
}

// Recurses along the siblings with the same parent and into the children with the new control as
// parent. The results of those calls are ignored, so true speaks for the head alone: in a chain A,
// B, C where B cannot be built, the call for A returns true, yet B and C are missing.
bool PanelManager::BuildControlTree(CONTROL_DESCRIPTOR* descriptor, TransformNode* parent, bool fadeable) {
    if (!descriptor) return false;
    PanelControl* control = nullptr;
    TransformNode* node = nullptr;
    switch (descriptor->controlType) {
        case CONTROL_PLAIN:
            control = PanelControl::Create(parent, descriptor);
            break;
        case CONTROL_BUTTON:
            control = PanelControlButton::Create(parent, descriptor);
            break;
        case CONTROL_CHECKBOX:
            control = PanelControlCheckBox::Create(parent, descriptor);
            break;
        case CONTROL_EDITBOX:
            control = PanelControlEditBox::Create(parent, descriptor);
            break;
        case CONTROL_PROGRESS:
            control = PanelControlProgress::Create(parent, descriptor);
            break;
        case CONTROL_SLIDERHOR:
            control = PanelControlSliderHor::Create(parent, descriptor);
            break;
        case CONTROL_PARTICLE:
            // An effect of the particle system the model name names, at the
            // control's position under the parent.
            node = ParticleManager::Instance()->CreateEmitter(parent, descriptor->modelName, descriptor->position.x,
                                                              descriptor->position.y);
            break;
        default:
            // "Panel" and unknown types build nothing. The rest of the chain is skipped.
            break;
    }
    // From here the node stands for either kind of result, so that an effect can be animated like
    // a control. The control pointer stays null for an effect, which skips the control-only steps.
    if (control) node = control;
    if (!node) {
        LogPrintf("can't build control:%s (type %i)", descriptor->name ? descriptor->name : "",
                  descriptor->controlType);
        return false;
    }
    if (control) {
        control->SetFadeable(fadeable);
        control->ApplyDescriptor();
    }
    if (descriptor->next) BuildControlTree(descriptor->next, parent, fadeable);
    // An effect is no control: the children of a particle control hang from the scene root.
    if (descriptor->firstChild) BuildControlTree(descriptor->firstChild, control, fadeable);
    // Runs after the siblings and children are built; an animation name that is not known is
    // skipped. A non-zero offset wins over the delay: offset 0.5 with delay 2 starts at progress
    // 0.5, while offset 0 with delay 2 sets the time to -2.
    if (descriptor->animation && AnimationManager::Instance()->FindAnimationId(descriptor->animation) >= 0) {
        node->PlayAnimation(descriptor->animation, descriptor->time);
        if (descriptor->offset != 0.0f)
            node->SetProgress(descriptor->offset);
        else if (descriptor->delay != 0.0f)
            node->SetTime(-descriptor->delay);
    }
    return true;
}

PANEL_DESCRIPTOR* PanelManager::RegisterDescriptor(const char* name, std::unique_ptr<PANEL_DESCRIPTOR> descriptor) {
    if (!name || !descriptor) return nullptr;
    // An existing entry is reused in place, so its address and its key do not change when a
    // descriptor is replaced.
    auto [it, added] = descriptors_.try_emplace(name);
    PanelRegistryEntry& entry = it->second;
    if (entry.descriptor) replaced_.push_back(std::move(entry.descriptor));
    entry.descriptor = std::move(descriptor);
    entry.offset = kFileMapNull;
    entry.loaded = true;
    // The name comes from the map key, so the caller's string need not outlive the call.
    entry.descriptor->name = it->first.c_str();
    return entry.descriptor.get();
}

// ---- transitions ----

void PanelManager::StartOpenTransition(PaneObject* pane, bool closeOthers) {
    // A matching group takes over completely: neither the pane's own fade-in nor the fade-outs of
    // the other panels are started below.
    if (ApplyAnimState()) return;
    std::vector<ref<PaneObject>> others = FindPanelRefs("*");
    std::vector<TransitionPick> picks;
    for (const ref<PaneObject>& r : others) {
        PaneObject* other = r.Get();
        if (!other || other == pane) continue;
        int32_t index = -1;
        // Each other panel can contribute one record, ranked by the index reported for it. If two
        // panels give the indices 3 and 1, the record with index 1 plays.
        if (const PANELANIM_DESCRIPTOR* record = pane->FindFadeIn(other->GetName(), &index))
            picks.push_back({index, record});
    }
    // Used only when no other panel led to a record. The pick itself may hold null, and
    // PlayTransition is then called with null.
    if (picks.empty() && pane->GetDescriptor())
        picks.push_back({-1, FirstWithoutPattern(pane->GetDescriptor()->fadeIn)});
    ref<PaneObject> alive(pane);
    pane->PlayTransition(LowestPick(picks), &PaneObject::OpenEnd);
    // The pane's name is needed in the loop below, so the loop must not run if the transition has
    // released the pane.
    if (!closeOthers || !alive.IsValid()) return;
    for (ref<PaneObject>& r : others) {
        PaneObject* other = r.Get();
        if (!other || other == pane) continue;
        // A panel running its own close transition keeps it.
        if (other->IsClosing() && AnimationManager::Instance()->FindAnimator(other)) continue;
        // The fade-out is looked up in the other panel's own records, by the name of the panel
        // that is opening.
        other->PlayTransition(other->FindFadeOut(pane->GetName(), nullptr), &PaneObject::CloseEnd);
    }
}

void PanelManager::StartCloseTransition(PaneObject* pane) {
    if (ApplyAnimState()) return;
    std::vector<TransitionPick> picks;
    // A record reported without an index takes the last index seen. If the first panel gives index
    // 2 and the second gives a record with -1, both picks get key 2 and the first one wins.
    int32_t key = -1;  // one running key for the whole pass
    for (ref<PaneObject>& r : FindPanelRefs("*")) {
        PaneObject* other = r.Get();
        // Panels that are closing have no say here, whereas StartOpenTransition does consider
        // them.
        if (!other || other == pane || other->IsClosing()) continue;
        int32_t index = -1;
        const PANELANIM_DESCRIPTOR* record = pane->FindFadeOut(other->GetName(), &index);
        if (index >= 0) key = index;
        if (record) picks.push_back({key, record});
    }
    if (picks.empty() && pane->GetDescriptor())
        picks.push_back({-1, FirstWithoutPattern(pane->GetDescriptor()->fadeOut)});
    pane->PlayTransition(LowestPick(picks), &PaneObject::CloseEnd);
}

void PanelManager::OnPanelClosing(PaneObject* pane) {
    const PANEL_DESCRIPTOR* descriptor = pane ? pane->GetDescriptor() : nullptr;
    // The music and the blockers are handled for modal panels only.
    if (!descriptor || !descriptor->modal) return;
    // A panel opened by NewPanel pushed nothing: with an empty stack there is
    // no track to restore.
    std::vector<std::string>& stack = MusicStack();
    if (descriptor->music && !stack.empty()) {
        // A copy, so the name passed to PlayMusic stays valid whatever happens to the stack
        // meanwhile.
        const std::string top = stack.back();
        if (top != MusicManager::Instance()->GetCurrentMusic()) PlayMusic(top.c_str(), -1.0f);
        stack.pop_back();
    }
    // This also reaches panels opened after the modal one, to which CreatePanel never added this
    // pane as a blocker.
    for (const ref<PaneObject>& r : panels_)
        if (PaneObject* other = r.Get(); other && other != pane) other->RemoveModalBlocker(pane);
}

void PanelManager::MarkOpened(PaneObject* pane) { opened_.emplace_back(pane); }

namespace {
// Removes at most one reference and does nothing when the pane is not in the list. It returns
// straight after the erase because the iterator is no longer valid.
void RemoveFirst(std::vector<ref<PaneObject>>& list, PaneObject* pane) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->Is(pane)) {
            list.erase(it);
            return;
        }
    }
}
}  // namespace

// Close states are matched against closing_ and open states against opened_, so this move has to
// happen before StartCloseTransition if a group is to see the pane as closing.
void PanelManager::MarkClosing(PaneObject* pane) {
    RemoveFirst(opened_, pane);
    closing_.emplace_back(pane);
}

void PanelManager::ForgetClosing(PaneObject* pane) { RemoveFirst(closing_, pane); }

// ---- AnimState groups ----

void PanelManager::BeginAnimState() {
    // The Add functions fill this group until EndAnimState; outside such a pair they do nothing.
    animStates_.emplace_back();
    loadingGroup_ = &animStates_.back();
}

void PanelManager::EndAnimState() { loadingGroup_ = nullptr; }

void PanelManager::AddOpenState(const char* pattern, int32_t number) {
    if (pattern && loadingGroup_) loadingGroup_->openStates.push_back({pattern, number, {}});
}

void PanelManager::AddCloseState(const char* pattern, int32_t number) {
    if (pattern && loadingGroup_) loadingGroup_->closeStates.push_back({pattern, number, {}});
}

void PanelManager::AddAbsentState(const char* pattern) {
    // Absent states only exclude a group and play nothing, so their number is a mere placeholder.
    if (pattern && loadingGroup_) loadingGroup_->absentStates.push_back({pattern, -1, {}});
}

// Finds a live pane for every entry. Each entry searches from the start of the list, so two
// patterns can settle on the same pane: "menu*" and "*" are both met by a single "menu1". The
// matched references are complete only when the result is true, since the first failure ends the
// pass.
bool PanelManager::MatchStates(std::vector<AnimStateEntry>& entries, std::vector<ref<PaneObject>>& panels) {
    for (AnimStateEntry& entry : entries) {
        entry.matched.Reset();
        Wildcard w(entry.pattern.c_str());
        for (size_t i = 0; i < panels.size();) {
            PaneObject* pane = panels[i].Get();
            if (!pane) {
                // The next element moves into this place, so the index is not advanced.
                panels.erase(panels.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (w.Match(pane->GetName())) {
                entry.matched = pane;
                break;
            }
            ++i;
        }
        if (!entry.matched.IsValid()) return false;
    }
    return true;
}

bool PanelManager::MatchAbsent(const std::vector<AnimStateEntry>& entries) const {
    // Only opened_ is searched, so a panel that MarkClosing has moved to closing_ already counts
    // as absent.
    for (const ref<PaneObject>& r : opened_) {
        const PaneObject* pane = r.Get();
        if (!pane) continue;
        for (const AnimStateEntry& entry : entries)
            if (Wildcard(entry.pattern.c_str()).Match(pane->GetName())) return false;
    }
    return true;
}

PanelManager::AnimStateGroup* PanelManager::FindAnimState() {
    // Groups are tried in the order they were added and the first that fits wins. An empty list
    // sets no condition, so a group without any states fits every time.
    for (AnimStateGroup& group : animStates_) {
        if (MatchStates(group.openStates, opened_) && MatchStates(group.closeStates, closing_) &&
            MatchAbsent(group.absentStates))
            return &group;
    }
    return nullptr;
}

bool PanelManager::ApplyAnimState() {
    // The pane that caused the call is not passed in: the choice depends on the opened and closing
    // lists alone, and a group may apply without naming that pane.
    AnimStateGroup* group = FindAnimState();
    if (!group) return false;
    for (AnimStateEntry& entry : group->openStates)
        if (PaneObject* pane = entry.matched.Get()) pane->PlayFadeIn(entry.number);
    for (AnimStateEntry& entry : group->closeStates)
        if (PaneObject* pane = entry.matched.Get()) pane->PlayFadeOut(entry.number);
    return true;
}

// ---- button styles ----

BUTTON_STYLE* PanelManager::FindButtonStyle(const char* name) const {
    if (!name) return nullptr;
    auto it = styles_.find(name);
    return it == styles_.end() ? nullptr : it->second.get();
}

BUTTON_STYLE* PanelManager::CreateButtonStyle(const char* name) {
    if (!name) return nullptr;
    auto [it, added] = styles_.try_emplace(name);
    // A name already taken gives null instead of the existing style; FindButtonStyle returns that
    // one.
    if (!added) return nullptr;
    it->second = std::make_unique<BUTTON_STYLE>();
    return it->second.get();
}

const char* PanelManager::GetButtonStyleName(const BUTTON_STYLE* style) const {
    if (!style) return nullptr;
    // A linear search by address. The name returned is the map key, so it lives as long as the
    // style's entry.
    for (const auto& [name, s] : styles_)
        if (s.get() == style) return name.c_str();
    return nullptr;
}

bool PanelManager::IsNameChar(char16_t c) {
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_') return true;
    if (!HasLocalisation("ID_ALPHABET")) return false;
    const char16_t* alphabet = GetLocalisation("ID_ALPHABET");
    // Stops at the terminator before comparing it, so character 0 is never a name character.
    for (const char16_t* p = alphabet; p && *p; ++p)
        if (*p == c) return true;
    return false;
}

// ---- localisation ----

bool PanelManager::LoadLocalisation(const char* path) { return path && localisation_.Load(path); }

const char16_t* PanelManager::GetLocalisation(const char* key) { return localisation_.Get(key); }

bool PanelManager::HasLocalisation(const char* key) const { return localisation_.Has(key); }

void PanelManager::SetLocalisation(const char* key, const char16_t* text) { localisation_.Set(key, text); }

// ---- file mapper ----

PanelRegistryEntry* PanelManager::EntryAt(uint32_t index) {
    if (index >= descriptors_.size()) return nullptr;
    auto it = descriptors_.begin();
    std::advance(it, index);
    return &it->second;
}

BUTTON_STYLE* PanelManager::StyleAt(uint32_t index) const {
    if (index >= styles_.size()) return nullptr;
    auto it = styles_.begin();
    std::advance(it, index);
    return it->second.get();
}

uint32_t PanelManager::GetObjectCount(uint32_t group) {
    switch (group) {
        case 0:
            return static_cast<uint32_t>(descriptors_.size());
        case 1:
            return 1;
        case 2:
            return static_cast<uint32_t>(styles_.size());
        default:
            return 0;
    }
}

void PanelManager::GetObjectName(const char*& name, uint32_t group, uint32_t index) {
    // Stays in place for an unknown group or an index out of range in groups 0 and 2, so the
    // caller gets a valid string.
    name = "unknown";
    if (group == 0 && index < descriptors_.size()) {
        auto it = descriptors_.begin();
        std::advance(it, index);
        name = it->first.c_str();
    } else if (group == 1) {
        if (!localeMapper_) localeMapper_ = std::make_unique<LocaleMapper>(&localisation_, kFileMapNull);
        name = "locales";
    } else if (group == 2 && index < styles_.size()) {
        auto it = styles_.begin();
        std::advance(it, index);
        name = it->first.c_str();
    }
}

IFileMapperObject* PanelManager::GetObject(uint32_t group, uint32_t index) {
    switch (group) {
        case 0: {
            PanelRegistryEntry* entry = EntryAt(index);
            // An entry whose record has not been read yet gives null; nothing is loaded from here.
            return entry ? entry->descriptor.get() : nullptr;
        }
        case 1:
            if (index != 0) return nullptr;
            // Created by whichever of GetObjectName and GetObject comes first. The null offset
            // suffices because Save does not use it.
            if (!localeMapper_) localeMapper_ = std::make_unique<LocaleMapper>(&localisation_, kFileMapNull);
            return localeMapper_.get();
        case 2:
            return StyleAt(index);
        default:
            return nullptr;
    }
}

// A mapper left over from saving would look to FinishLoading like a registered "locales" entry and
// be read at the null offset.
void PanelManager::ReleaseTemporaries() { localeMapper_.reset(); }

void PanelManager::RegisterObject(uint32_t group, const char* name, uint32_t offset) {
    switch (group) {
        case 0: {
            if (!name) return;
            PanelRegistryEntry& entry = descriptors_[name];
            // A descriptor already built from a definition file stays.
            if (entry.descriptor) return;
            // Only the place is noted; GetPanelDescriptor reads the record later. Registering an
            // unread name again replaces the offset.
            entry.offset = offset;
            entry.loaded = false;
            return;
        }
        case 1:
            localeMapper_ = std::make_unique<LocaleMapper>(&localisation_, offset);
            return;
        case 2:
            // Styles are queued because their records are read in FinishLoading.
            if (name) pendingStyles_.emplace_back(name, offset);
            return;
        default:
            return;
    }
}

void PanelManager::FinishLoading(IFileMapperLoader* loader) {
    // Without a "locales" entry the table stays as it is.
    if (localeMapper_) {
        ClearReaderError(loader);
        if (!localeMapper_->Load(loader)) LogPrintf("PNLS: can't read locales");
        localeMapper_.reset();
    }
    for (const auto& [name, offset] : pendingStyles_) {
        // Cleared for each style, so one unreadable record does not make the following ones fail.
        ClearReaderError(loader);
        loadPath_.clear();
        loadLogged_ = false;
        IFileMapperObject* record = LoadObject(loader, offset);
        auto* style = dynamic_cast<BUTTON_STYLE*>(record);
        if (!style) {
            delete record;
            if (!loadLogged_) LogPrintf("PNLS: can't read style:%s", name.c_str());
            continue;
        }
        // A style of that name made by a definition file stays: buttons may point at it.
        auto [it, added] = styles_.try_emplace(name);
        // The first style under a name stays, which also settles duplicates within the queue: the
        // later object is deleted.
        if (added)
            it->second.reset(style);
        else
            delete style;
    }
    pendingStyles_.clear();
    ClearReaderError(loader);
}

IFileMapperObject* PanelManager::LoadObject(IFileMapperLoader* loader, uint32_t offset) {
    if (offset == kFileMapNull) return nullptr;
    // References are followed recursively: a record on its own load path, or
    // one nested too deep, ends the read.
    if (loadPath_.size() >= kMaxLoadDepth || std::find(loadPath_.begin(), loadPath_.end(), offset) != loadPath_.end())
        return nullptr;
    loadPath_.push_back(offset);
    loader->PushPosition();
    loader->SetPosition(offset);
    IFileMapperObject* record = nullptr;
    bool ok = !loader->HasError();
    if (ok) {
        const uint32_t classValue = loader->ReadUInt();
        ok = !loader->HasError();
        if (ok) record = NewRecord(classValue);
        if (ok && !record) {
            LogPrintf("PNLS: bad record class %u", classValue);
            loadLogged_ = true;
            ok = false;
        }
        // Load continues right after the class value. The error flag is tested as well, in case
        // Load returns true although a read failed.
        if (ok) ok = record->Load(loader) && !loader->HasError();
    }
    loader->PopPosition();
    // Undone on success and failure alike; an offset left on the path would later be mistaken for
    // a cycle.
    loadPath_.pop_back();
    if (!ok) {
        // A partly read record is deleted here, while a complete one passes to the caller, who
        // owns it.
        delete record;
        return nullptr;
    }
    return record;
}
