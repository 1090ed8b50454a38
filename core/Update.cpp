/*
 * Runs the registered objects through the current list: constructing and destroying an IUpdate
 * leads to Add and Remove, and two passes walk the entries by index. Remove leaves a null slot
 * that UpdatePass later closes. DelayedCall stands apart and counts down through its own Tick.
 */
#include "core/Update.h"

#include <algorithm>
#include <cassert>

namespace {
UpdateList* g_currentList = nullptr;
}

void IUpdate::Register() {
    UpdateList* list = UpdateList::Current();
    assert(list && "IUpdate objects are made only while the application runs");
    if (list) list->Add(this);
}

void IUpdate::Unregister() {
    if (UpdateList* list = UpdateList::Current()) list->Remove(this);
}

UpdateList* UpdateList::Current() { return g_currentList; }

void UpdateList::SetCurrent(UpdateList* list) { g_currentList = list; }

void UpdateList::Add(IUpdate* object) {
    if (!object || Contains(object)) return;
    entries_.push_back(object);
}

void UpdateList::Remove(IUpdate* object) {
    if (!object) return;
    auto it = std::find(entries_.begin(), entries_.end(), object);
    if (it != entries_.end()) *it = nullptr;
}

bool UpdateList::Contains(const IUpdate* object) const {
    return std::find(entries_.begin(), entries_.end(), object) != entries_.end();
}

void UpdateList::PreUpdatePass(float dt) {
    // The size and the slot are read afresh each round, since a PreUpdate may append and
    // reallocate the vector.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (IUpdate* object = entries_[i]) object->PreUpdate(dt);
}

void UpdateList::UpdatePass(float dt) {
    size_t i = 0;
    while (i < entries_.size()) {
        IUpdate* object = entries_[i];
        if (!object) {
            // The index stays put, because the next entry has moved into this slot.
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (object->Update(dt)) {
            ++i;
            continue;
        }
        // Only this pass erases entries, so slot i still belongs to the object,
        // or is null when the object unregistered (perhaps deleted) itself.
        const bool stillListed = entries_[i] == object;
        // Erased before the delete, so the Unregister in the destructor finds no entry to null.
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        if (stillListed) delete object;
    }
}

bool DelayedCall::Tick(float dt) {
    delay_ -= dt;
    // Strictly below zero: a delay of 0.5 ticked by 0.25 is still pending at 0 and fires on the
    // third tick.
    if (delay_ < 0.0f) {
        GetDelegate().Call(argument_);
        return true;
    }
    return false;
}
