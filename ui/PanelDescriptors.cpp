/*
 * Writes panels, their control trees and button styles to a file map and reads them back. The
 * fields carry no tags, so each Load must read in exactly the order its Save writes, and the two
 * have to change together. A control, style or panel record opens with its type or class value,
 * which Load does not read: the caller must have consumed it and built the matching object.
 * Strings and linked controls are stored as references, and actions and handlers as keys that are
 * looked up again on loading.
 */
#include "ui/PanelDescriptors.h"

#include "core/Functors.h"
#include "ui/PanelManager.h"

namespace {

// Minimum encoded sizes of repeated items: a count read from the file map is
// refused before anything is allocated when that many could not fit in what
// is left of the records.
constexpr uint64_t kActionSize = 8;    // key, parameter
constexpr uint64_t kShortcutSize = 4;  // key code

// The product is formed in 64 bits, so a 32-bit count cannot wrap it: 0xFFFFFFFF actions of 8
// bytes compare as 34359738360 and are refused unless that much is left.
bool CountFits(IFileMapperLoader* loader, uint64_t count, uint64_t bytesEach) {
    return !loader->HasError() && count * bytesEach <= loader->GetBytesLeft();
}

void WriteText(IFileMapperSaver* saver, const char* text) { saver->WriteUInt(saver->GetStringOffset(text)); }

// A string reference must be null or lie inside the string table.
bool ReadText(IFileMapperLoader* loader, const char*& out) {
    const uint32_t reference = loader->ReadUInt();
    out = loader->GetString(reference);
    return reference == kFileMapNull || out != nullptr;
}

void WriteObjectRef(IFileMapperSaver* saver, IFileMapperObject* object) {
    saver->WriteUInt(saver->GetObjectOffset(object));
}

// A sub-record through the panel manager's reader (which refuses cycles and
// deep nesting); false when the reference is not null and no record of the
// expected class reads back.
template <class T>
bool LoadSub(IFileMapperLoader* loader, uint32_t offset, T*& out) {
    // Cleared first, so after a failure the owner's destructor finds null and not a stale pointer.
    out = nullptr;
    if (offset == kFileMapNull) return true;
    IFileMapperObject* object = PanelManager::Instance()->LoadObject(loader, offset);
    // A failed read and a record of the wrong class both end as null here. The object of the wrong
    // class is deleted because nothing else holds it, and deleting null does nothing.
    out = dynamic_cast<T*>(object);
    if (!out) {
        delete object;
        return false;
    }
    return true;
}

// Keeps the bits of a negative key, so -1 is written as 0xFFFFFFFF; the loaders cast back to a
// signed key before the lookup.
uint32_t KeyOf(int32_t key) { return static_cast<uint32_t>(key); }

}  // namespace

// ---- PANELANIM_DESCRIPTOR ----

void PANELANIM_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    WriteText(saver, panel);
    WriteText(saver, name);
    saver->WriteInt(duration);
    saver->WriteFloat(enable);
    saver->WriteFloat(delay);
}

bool PANELANIM_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    bool ok = ReadText(loader, panel);
    // The read stands left of && so that it runs even after a failure. The other way round, a bad
    // first string would skip this field and shift every later one.
    ok = ReadText(loader, name) && ok;
    duration = loader->ReadInt();
    enable = loader->ReadFloat();
    delay = loader->ReadFloat();
    return ok && !loader->HasError();
}

// ---- CONTROL_DESCRIPTOR ----

CONTROL_DESCRIPTOR::~CONTROL_DESCRIPTOR() { CONTROL_DESCRIPTOR::FreeData(); }

// Frees all that the descriptor owns: its text, its children and the siblings after it. Each
// pointer is nulled, so the destructor can run this again after an explicit call.
void CONTROL_DESCRIPTOR::FreeData() {
    delete text;
    text = nullptr;
    delete firstChild;
    firstChild = nullptr;
    // Siblings one after the other: a long chain costs no stack.
    CONTROL_DESCRIPTOR* sibling = next;
    next = nullptr;
    while (sibling) {
        CONTROL_DESCRIPTOR* after = sibling->next;
        // Unlinked before the delete, or the sibling's destructor would free the rest of the chain
        // and leave after pointing at a deleted record.
        sibling->next = nullptr;
        delete sibling;
        sibling = after;
    }
}

void CONTROL_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    saver->WriteUInt(static_cast<uint32_t>(controlType));
    // The extra fields of a derived record go between the type and the common fields, so the type
    // must select the right class before anything else can be read.
    SaveExtension(saver);
    WriteText(saver, name);
    saver->WriteVector2(position);
    saver->WriteVector2(scale);
    saver->WriteFloat(rotation);
    WriteText(saver, modelName);
    WriteObjectRef(saver, next);
    WriteObjectRef(saver, firstChild);
    WriteObjectRef(saver, text);
    saver->WriteBool(absolute);
    saver->WriteBool(showChilds);
    saver->WriteBool(hide);
    WriteText(saver, animation);
    saver->WriteFloat(time);
    saver->WriteFloat(offset);
    saver->WriteFloat(delay);
    saver->WriteUInt(flags);
    saver->WriteInt(data);
    saver->WriteInt(sort);
    // The linked records follow the last fixed field, which keeps this record's own fields in one
    // run. Each of them writes its own siblings and children in turn.
    if (next) saver->WriteObject(next);
    if (firstChild) saver->WriteObject(firstChild);
    if (text) saver->WriteObject(text);
}

bool CONTROL_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    if (!LoadExtension(loader) || loader->HasError()) return false;
    bool ok = ReadText(loader, name);
    position = loader->ReadVector2();
    scale = loader->ReadVector2();
    rotation = loader->ReadFloat();
    ok = ReadText(loader, modelName) && ok;
    // Kept as plain numbers until the fixed fields have been read and checked, so a damaged record
    // is refused before any linked record is built.
    const uint32_t nextRef = loader->ReadUInt();
    const uint32_t childRef = loader->ReadUInt();
    const uint32_t textRef = loader->ReadUInt();
    absolute = loader->ReadBool();
    showChilds = loader->ReadBool();
    hide = loader->ReadBool();
    ok = ReadText(loader, animation) && ok;
    time = loader->ReadFloat();
    offset = loader->ReadFloat();
    delay = loader->ReadFloat();
    flags = loader->ReadUInt();
    data = loader->ReadInt();
    sort = loader->ReadInt();
    if (!ok || loader->HasError()) return false;
    // Stops at the first failure. Records linked up to then already belong to this descriptor and
    // are freed with it.
    return LoadSub(loader, nextRef, next) && LoadSub(loader, childRef, firstChild) && LoadSub(loader, textRef, text);
}

// The class chosen here decides which extension Load expects, so it must agree with the class that
// was saved under that number. A type without a case of its own gets the plain record but keeps
// its number, which Save writes back. The caller owns the result.
CONTROL_DESCRIPTOR* NewControlDescriptor(int32_t controlType) {
    CONTROL_DESCRIPTOR* d;
    switch (controlType) {
        case CONTROL_BUTTON:
        case CONTROL_CHECKBOX:
            d = new BUTTON_DESCRIPTOR();
            break;
        case CONTROL_EDITBOX:
            d = new EDITOR_DESCRIPTOR();
            break;
        case CONTROL_SLIDERHOR:
            d = new SLIDER_DESCRIPTOR();
            break;
        default:
            d = new CONTROL_DESCRIPTOR();
            break;
    }
    d->controlType = controlType;
    return d;
}

// ---- BUTTON_DESCRIPTOR ----

void BUTTON_DESCRIPTOR::AddAction(int32_t index, const char* param) {
    // actions and params are parallel lists: entry i of one belongs to entry i of the other, so
    // both grow on every call, with null standing for an absent or empty parameter.
    actions.push_back(index);
    params.push_back(param && *param ? param : nullptr);
}

void BUTTON_DESCRIPTOR::FreeData() {
    actions.clear();
    params.clear();
    keys.clear();
    CONTROL_DESCRIPTOR::FreeData();
}

void BUTTON_DESCRIPTOR::SaveExtension(IFileMapperSaver* saver) {
    Functors* functors = Functors::Instance();
    saver->WriteUInt(static_cast<uint32_t>(actions.size()));
    for (size_t i = 0; i < actions.size(); ++i) {
        saver->WriteUInt(KeyOf(functors->GetActionKey(actions[i])));
        WriteText(saver, params[i]);
    }
    saver->WriteUInt(static_cast<uint32_t>(keys.size()));
    for (uint8_t key : keys) saver->WriteUInt(key);
    saver->WriteBool(silence);
    saver->WriteBool(press);
    // The style travels by name and LoadExtension looks it up again, so the stored record does not
    // depend on the number the style has in this run.
    WriteText(saver, PanelManager::Instance()->GetButtonStyleName(style));
}

bool BUTTON_DESCRIPTOR::LoadExtension(IFileMapperLoader* loader) {
    Functors* functors = Functors::Instance();
    const uint32_t actionCount = loader->ReadUInt();
    // Tested before the reserve calls: with 800 bytes left, 100 actions pass and 101 are refused.
    if (!CountFits(loader, actionCount, kActionSize)) return false;
    actions.reserve(actionCount);
    params.reserve(actionCount);
    bool ok = true;
    for (uint32_t i = 0; i < actionCount; ++i) {
        // An action with a null key still takes a place in the list, as -1, so that actions and
        // params stay in step.
        const uint32_t key = loader->ReadUInt();
        const char* param = nullptr;
        ok = ReadText(loader, param) && ok;
        // Names are resolved again: this run may have registered its actions
        // in another order.
        actions.push_back(key == kFileMapNull ? -1 : functors->FindActionByKey(static_cast<int32_t>(key)));
        params.push_back(param);
    }
    const uint32_t keyCount = loader->ReadUInt();
    if (!ok || !CountFits(loader, keyCount, kShortcutSize)) return false;
    keys.reserve(keyCount);
    // A shortcut fills a whole 32-bit field, of which the low byte is kept: 0x170 would load as
    // 0x70.
    for (uint32_t i = 0; i < keyCount; ++i) keys.push_back(static_cast<uint8_t>(loader->ReadUInt() & 0xFF));
    silence = loader->ReadBool();
    press = loader->ReadBool();
    const char* styleName = nullptr;
    // ok can be overwritten here because a bad parameter string has already returned above.
    ok = ReadText(loader, styleName);
    style = PanelManager::Instance()->FindButtonStyle(styleName);
    return ok && !loader->HasError();
}

// ---- EDITOR_DESCRIPTOR / SLIDER_DESCRIPTOR ----

void EDITOR_DESCRIPTOR::SaveExtension(IFileMapperSaver* saver) {
    WriteText(saver, okButton);
    WriteText(saver, cancelButton);
    saver->WriteInt(maxLength);
    // The character is widened with its sign, so 0xE9 is written as 0xFFFFFFE9; loading keeps the
    // low byte and gets 0xE9 back.
    saver->WriteUInt(static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(cursor))));
}

bool EDITOR_DESCRIPTOR::LoadExtension(IFileMapperLoader* loader) {
    bool ok = ReadText(loader, okButton);
    ok = ReadText(loader, cancelButton) && ok;
    maxLength = loader->ReadInt();
    cursor = static_cast<char>(loader->ReadUInt() & 0xFF);
    return ok && !loader->HasError();
}

void SLIDER_DESCRIPTOR::SaveExtension(IFileMapperSaver* saver) { saver->WriteInt(offset); }

bool SLIDER_DESCRIPTOR::LoadExtension(IFileMapperLoader* loader) {
    offset = loader->ReadInt();
    return !loader->HasError();
}

// ---- BUTTON_STYLE ----

void BUTTON_STYLE::Save(IFileMapperSaver* saver) {
    saver->WriteUInt(kClassValue);
    // No count is written, so saving and loading rely on states having the same size. An empty
    // slot is a lone 0, which keeps the later states in their places.
    for (const std::unique_ptr<BUTTON_STATE>& state : states) {
        if (!state) {
            saver->WriteInt(0);
            continue;
        }
        saver->WriteInt(1);
        WriteText(saver, state->font);
        saver->WriteFloat(state->scale);
        saver->WriteVector2(state->offset);
        saver->WriteUInt(state->color);
    }
}

bool BUTTON_STYLE::Load(IFileMapperLoader* loader) {
    bool ok = true;
    for (std::unique_ptr<BUTTON_STATE>& state : states) {
        const int32_t present = loader->ReadInt();
        if (loader->HasError()) return false;
        if (present == 0) {
            // Clears a state left from earlier contents, so loading into a filled style does not
            // mix the two.
            state.reset();
            continue;
        }
        state = std::make_unique<BUTTON_STATE>();
        ok = ReadText(loader, state->font) && ok;
        state->scale = loader->ReadFloat();
        state->offset = loader->ReadVector2();
        state->color = loader->ReadUInt();
    }
    return ok && !loader->HasError();
}

void BUTTON_STYLE::FreeData() {
    for (std::unique_ptr<BUTTON_STATE>& state : states) state.reset();
}

// ---- PANEL_DESCRIPTOR ----

PANEL_DESCRIPTOR::~PANEL_DESCRIPTOR() { FreeData(); }

void PANEL_DESCRIPTOR::FreeData() {
    fadeOut.clear();
    fadeIn.clear();
    // Deleting the first control frees the whole tree, since its destructor takes its children and
    // siblings along.
    delete firstControl;
    firstControl = nullptr;
    if (points) points->FreeData();
    points.reset();
}

void PANEL_DESCRIPTOR::Save(IFileMapperSaver* saver) {
    Functors* functors = Functors::Instance();
    saver->WriteUInt(kClassValue);
    saver->WriteBool(fadeable);
    saver->WriteBool(modal);
    saver->WriteBool(moveable);
    saver->WriteUInt(GetFadeOutCount());
    for (PANELANIM_DESCRIPTOR& t : fadeOut) t.Save(saver);
    saver->WriteUInt(GetFadeInCount());
    for (PANELANIM_DESCRIPTOR& t : fadeIn) t.Save(saver);
    saver->WriteFloat(exposure);
    saver->WriteUInt(KeyOf(functors->GetPanelCreateKey(createHandler)));
    saver->WriteUInt(KeyOf(functors->GetPanelDestroyKey(destroyHandler)));
    saver->WriteUInt(KeyOf(functors->GetPanelAnimCompleteKey(animCompleteHandler)));
    saver->WriteInt(layer);
    saver->WriteBool(dynamic);
    WriteObjectRef(saver, firstControl);
    WriteText(saver, music);
    saver->WriteVector2(position);
    // The points are stored in place behind this flag, unlike the controls, which are reached by
    // reference.
    saver->WriteInt(points ? 1 : 0);
    if (points) points->Save(saver);
    // Writing the first control is enough, because its Save goes on to the siblings and children.
    if (firstControl) saver->WriteObject(firstControl);
}

namespace {
bool LoadTransitions(IFileMapperLoader* loader, std::vector<PANELANIM_DESCRIPTOR>& list) {
    const uint32_t count = loader->ReadUInt();
    if (!CountFits(loader, count, PANELANIM_DESCRIPTOR::kEncodedSize)) return false;
    // Sized first so that each item loads in place. If one fails, the list keeps its full length
    // and the false result makes the panel's Load fail too.
    list.resize(count);
    for (PANELANIM_DESCRIPTOR& t : list)
        if (!t.Load(loader)) return false;
    return true;
}

// find selects which kind of handler is searched. A null key means no handler and gives -1 without
// a lookup.
int32_t HandlerOf(uint32_t key, int32_t (Functors::*find)(int32_t) const) {
    return key == kFileMapNull ? -1 : (Functors::Instance()->*find)(static_cast<int32_t>(key));
}
}  // namespace

bool PANEL_DESCRIPTOR::Load(IFileMapperLoader* loader) {
    fadeable = loader->ReadBool();
    modal = loader->ReadBool();
    moveable = loader->ReadBool();
    if (!LoadTransitions(loader, fadeOut) || !LoadTransitions(loader, fadeIn)) return false;
    exposure = loader->ReadFloat();
    createHandler = HandlerOf(loader->ReadUInt(), &Functors::FindPanelCreateByKey);
    destroyHandler = HandlerOf(loader->ReadUInt(), &Functors::FindPanelDestroyByKey);
    animCompleteHandler = HandlerOf(loader->ReadUInt(), &Functors::FindPanelAnimCompleteByKey);
    layer = loader->ReadInt();
    dynamic = loader->ReadBool();
    // Held back until the music, position and points behind it have been read; the control tree is
    // loaded last, once the panel's own fields have proved readable.
    const uint32_t controlRef = loader->ReadUInt();
    bool ok = ReadText(loader, music);
    position = loader->ReadVector2();
    const int32_t hasPoints = loader->ReadInt();
    if (!ok || loader->HasError()) return false;
    if (hasPoints != 0) {
        points = std::make_unique<POINT_DESCRIPTOR>();
        if (!points->Load(loader) || loader->HasError()) return false;
    }
    return LoadSub(loader, controlRef, firstControl);
}
