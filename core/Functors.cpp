/*
 * Registers callbacks by name and runs them by index. Each of the four function tables is a vector
 * whose position is the index handed out, and nothing here removes or reorders entries, so an
 * index stays good once given. Because indexes depend on registration order, each entry also
 * carries a name hash that converts an index to a key and back. Morph controls skip the indexes
 * and are made straight from their names.
 */
#include "core/Functors.h"

#include <cstring>

#include "core/Hash.h"
#include "core/Log.h"

namespace {
// Read when Init runs, so the set-up has to be installed before that call.
FunctorsSetUp g_setUp = nullptr;
}  // namespace

void SetFunctorsSetUp(FunctorsSetUp setUp) { g_setUp = setUp; }

Functors::Functors() = default;

Functors::~Functors() = default;  // the four connections disconnect themselves

// The first registration of a name wins: a repeat is logged and dropped, leaving the earlier
// function and index in place.
template <class F>
void Functors::Add(Table<F>& table, const char* name, F fn) {
    for (const Entry<F>& e : table.entries) {
        if (SafeStrCmp(e.name, name) == 0) {
            LogPrintf(table.existMessage, name ? name : "");
            return;
        }
    }
    table.entries.push_back({name, fn, static_cast<int32_t>(HashName(name))});
}

template <class F>
int32_t Functors::Find(const Table<F>& table, const char* name) {
    // A null name gives -1 quietly, while an unknown name is also logged.
    if (!name) return -1;
    for (size_t i = 0; i < table.entries.size(); ++i)
        if (SafeStrCmp(table.entries[i].name, name) == 0) return static_cast<int32_t>(i);
    LogPrintf(table.notFoundMessage, name);
    return -1;
}

// The -1 of a failed Find passes through as -1, and the Run methods ignore it too, so callers need
// no check in between.
template <class F>
int32_t Functors::KeyOf(const Table<F>& table, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= table.entries.size()) return -1;
    return table.entries[static_cast<size_t>(index)].key;
}

// Takes the first entry with an equal key, so if two names share a hash the earlier one answers. A
// miss is not logged.
template <class F>
int32_t Functors::FindByKey(const Table<F>& table, int32_t key) {
    for (size_t i = 0; i < table.entries.size(); ++i)
        if (table.entries[i].key == key) return static_cast<int32_t>(i);
    return -1;
}

void Functors::Init() {
    if (g_setUp) g_setUp(this);
}

// The four tables number their entries separately, so an index from one means nothing in another.
void Functors::AddAction(const char* name, ActionFunction fn) { Add(actions_, name, fn); }
int32_t Functors::FindAction(const char* name) const { return Find(actions_, name); }
void Functors::AddPanelCreate(const char* name, PanelFunction fn) { Add(panelCreate_, name, fn); }
int32_t Functors::FindPanelCreate(const char* name) const { return Find(panelCreate_, name); }
void Functors::AddPanelDestroy(const char* name, PanelFunction fn) { Add(panelDestroy_, name, fn); }
int32_t Functors::FindPanelDestroy(const char* name) const { return Find(panelDestroy_, name); }
void Functors::AddPanelAnimComplete(const char* name, PanelFunction fn) { Add(panelAnimComplete_, name, fn); }
int32_t Functors::FindPanelAnimComplete(const char* name) const { return Find(panelAnimComplete_, name); }

int32_t Functors::GetActionKey(int32_t index) const { return KeyOf(actions_, index); }
int32_t Functors::FindActionByKey(int32_t key) const { return FindByKey(actions_, key); }
int32_t Functors::GetPanelCreateKey(int32_t index) const { return KeyOf(panelCreate_, index); }
int32_t Functors::FindPanelCreateByKey(int32_t key) const { return FindByKey(panelCreate_, key); }
int32_t Functors::GetPanelDestroyKey(int32_t index) const { return KeyOf(panelDestroy_, index); }
int32_t Functors::FindPanelDestroyByKey(int32_t key) const { return FindByKey(panelDestroy_, key); }
int32_t Functors::GetPanelAnimCompleteKey(int32_t index) const { return KeyOf(panelAnimComplete_, index); }
int32_t Functors::FindPanelAnimCompleteByKey(int32_t key) const { return FindByKey(panelAnimComplete_, key); }

const char* Functors::GetActionName(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= actions_.entries.size()) return nullptr;
    return actions_.entries[static_cast<size_t>(index)].name;
}

// Morph names are copied into strings, unlike the table entries above, which keep the caller's
// pointer.
void Functors::AddMorphClass(const char* name, MorphFactory factory) {
    for (const MorphClass& m : morphClasses_) {
        if (name && m.name == name) {
            LogPrintf("Morph class exist:%s", name);
            return;
        }
    }
    morphClasses_.push_back({name ? name : "", factory});
}

void Functors::AddMorphData(const char* name, uint32_t value) {
    for (const MorphData& m : morphData_) {
        if (name && m.name == name) {
            LogPrintf("Morph data exist:%s", name);
            return;
        }
    }
    morphData_.push_back({name ? name : "", value});
}

// An unknown data name is not reported: the factory simply receives 0. An unknown class, a null
// factory and a factory that returns null all end in the same log line and a null result.
MorphControl* Functors::CreateMorphClass(const char* className, const char* dataName) const {
    uint32_t data = 0;
    if (dataName) {
        for (const MorphData& m : morphData_)
            if (m.name == dataName) data = m.value;
    }
    MorphControl* made = nullptr;
    if (className) {
        for (const MorphClass& m : morphClasses_) {
            if (m.name == className) {
                made = m.factory ? m.factory(data) : nullptr;
                break;
            }
        }
    }
    if (!made) LogPrintf("Can't create morph_class:%s", className ? className : "(null)");
    return made;
}

void Functors::RunAction(int32_t index, PanelControl* control) const {
    if (index < 0 || static_cast<size_t>(index) >= actions_.entries.size()) return;
    // The pointer is copied out before the call, so an action that registers more actions may make
    // the vector grow. A null function makes the entry a no-op.
    if (ActionFunction fn = actions_.entries[static_cast<size_t>(index)].function) fn(control);
}

void Functors::RunPanelFunction(const Table<PanelFunction>& table, int32_t index, PaneObject* pane) {
    if (index < 0 || static_cast<size_t>(index) >= table.entries.size()) return;
    if (PanelFunction fn = table.entries[static_cast<size_t>(index)].function) fn(pane);
}

void Functors::RunPanelCreate(int32_t index, PaneObject* pane) const { RunPanelFunction(panelCreate_, index, pane); }

void Functors::RunPanelDestroy(int32_t index, PaneObject* pane) const { RunPanelFunction(panelDestroy_, index, pane); }

void Functors::RunPanelAnimComplete(int32_t index, PaneObject* pane) const {
    RunPanelFunction(panelAnimComplete_, index, pane);
}
