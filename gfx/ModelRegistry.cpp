/*
 * Maps model names to records through two containers: entries_ holds plain pointers and counts,
 * records_ owns the records and only grows, so a pointer from Acquire outlives any change to its
 * entry. Definition files arrive through Register and AddReference, whose queue waits for
 * ResolveReferences; mapped models arrive as offsets and are read on their first Acquire. Names
 * and entry pointers kept in records rely on std::map never moving its nodes.
 */
#include "gfx/ModelRegistry.h"

#include <iterator>

#include "core/Log.h"

bool ModelRegistry::Register(const char* name, std::unique_ptr<MODEL_DESCRIPTOR> record) {
    if (!name || !record) return false;
    platform::CsLock hold(lock_);
    auto found = entries_.find(name);
    if (found != entries_.end()) {
        LogPrintf("model exists:%s", name);
        return false;
    }
    // The entry takes the raw pointer before the record is moved into records_, which leaves the
    // parameter empty.
    auto it = entries_.emplace(name, ModelRegistryEntry{record.get(), kFileMapNull, 0}).first;
    record->name = it->first.c_str();
    records_.push_back(std::move(record));
    return true;
}

void ModelRegistry::AddReference(const char* id, const char* ref) {
    if (!id) return;
    platform::CsLock hold(pendingLock_);
    pending_.emplace_back(id, ref ? ref : "");
}

void ModelRegistry::ResolveReferences() {
    std::vector<std::pair<std::string, std::string>> pending;
    {
        platform::CsLock hold(pendingLock_);
        // Swapping the queue out lets pendingLock_ go before lock_ is taken, so the two are never
        // held together.
        pending.swap(pending_);
    }
    platform::CsLock hold(lock_);
    // Order matters for chains: with a registered, (b, a) then (c, b) resolves both, while the
    // reverse order finds no b for c.
    for (const auto& [id, ref] : pending) {
        auto target = entries_.find(ref);
        if (target == entries_.end()) {
            LogPrintf("invalid ref:%s", ref.c_str());
            continue;
        }
        // The record an earlier entry of id held stays in records_.
        const ModelRegistryEntry copy = target->second;
        // The copy starts with ref's count; after that the two entries count separately.
        entries_[id] = copy;
    }
}

MODEL_DESCRIPTOR* ModelRegistry::Acquire(const char* name, RecordReader reader, void* context) {
    if (!name) return nullptr;
    platform::CsLock hold(lock_);
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    ModelRegistryEntry& entry = it->second;
    if (entry.record) {
        ++entry.refCount;
        return entry.record;
    }
    if (entry.offset == kFileMapNull) return nullptr;
    for (const auto& [other, known] : entries_) {
        if (known.record && known.offset == entry.offset) {
            entry.record = known.record;
            entry.refCount = 1;
            return entry.record;
        }
    }
    if (!reader) return nullptr;
    // The reader runs with lock_ held, so other threads wait. After a failure the entry is
    // unchanged and a later Acquire tries again.
    std::unique_ptr<MODEL_DESCRIPTOR> record = reader(context, entry.offset);
    if (!record) return nullptr;
    record->registryEntry = &entry;
    record->name = it->first.c_str();
    entry.record = record.get();
    entry.refCount = 1;
    records_.push_back(std::move(record));
    return entry.record;
}

void ModelRegistry::RegisterMapped(const char* name, uint32_t offset) {
    if (!name) return;
    platform::CsLock hold(lock_);
    // Unlike Register, this replaces an entry the name already has.
    entries_[name] = ModelRegistryEntry{nullptr, offset, 0};
}

const char* ModelRegistry::NameAt(size_t index) const {
    platform::CsLock hold(lock_);
    if (index >= entries_.size()) return nullptr;
    return std::next(entries_.begin(), static_cast<std::ptrdiff_t>(index))->first.c_str();
}

MODEL_DESCRIPTOR* ModelRegistry::RecordAt(size_t index) const {
    platform::CsLock hold(lock_);
    if (index >= entries_.size()) return nullptr;
    return std::next(entries_.begin(), static_cast<std::ptrdiff_t>(index))->second.record;
}

const char* ModelRegistry::Intern(const char* text) {
    if (!text) return nullptr;
    platform::CsLock hold(lock_);
    // Set nodes stay put when the table grows, so the pointer remains good.
    return texts_.emplace(text).first->c_str();
}

size_t ModelRegistry::GetCount() const {
    platform::CsLock hold(lock_);
    return entries_.size();
}

bool ModelRegistry::Has(const char* name) const {
    if (!name) return false;
    platform::CsLock hold(lock_);
    return entries_.count(name) != 0;
}

std::vector<std::pair<std::string, ModelRegistryEntry>> ModelRegistry::GetEntries() const {
    platform::CsLock hold(lock_);
    return {entries_.begin(), entries_.end()};
}

size_t ModelRegistry::GetPendingReferenceCount() const {
    platform::CsLock hold(pendingLock_);
    return pending_.size();
}
