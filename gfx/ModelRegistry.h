// The renderer's model registry: every MODEL_DESCRIPTOR by model name, as the
// definition files (scene/ModelLoad.h) and the file map produce them, and the
// texts those records point at. Several names may share one record (a
// "Reference"); the registry owns every record it was given, also those a
// reference replaced, and every interned text, until it is destroyed with the
// renderer.
//
// Threads: definition files named by "Thread" configuration elements are
// walked on loading threads while the main thread acquires models, so every
// operation takes the registry's lock (the pending references have their own).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/FileMap.h"
#include "core/Math.h"
#include "gfx/ModelDescriptor.h"
#include "platform/sys/Thread.h"

struct ModelRegistryEntry {
    MODEL_DESCRIPTOR* record = nullptr;  // null until read from the file map
    uint32_t offset = kFileMapNull;      // file-map object reference; none for definition files
    int32_t refCount = 0;
};

class ModelRegistry {
public:
    ModelRegistry() = default;
    ModelRegistry(const ModelRegistry&) = delete;
    ModelRegistry& operator=(const ModelRegistry&) = delete;

    // The first definition of a name wins: a taken name logs "model exists:%s"
    // and the record is dropped. Otherwise the record is stored under the
    // name with count 0 and takes the key's text as its name. A null name or
    // record is ignored. False when the record was not stored.
    bool Register(const char* name, std::unique_ptr<MODEL_DESCRIPTOR> record);
    // Queues "id is another name of ref" until ResolveReferences.
    void AddReference(const char* id, const char* ref);
    // In queue order: a registered ref gives id a copy of ref's entry (the
    // same record; an entry id had is replaced); an unknown one logs
    // "invalid ref:%s". The queue is emptied.
    void ResolveReferences();
    // Makes the record of an entry known only by its file-map offset; null
    // when it cannot be read.
    using RecordReader = std::unique_ptr<MODEL_DESCRIPTOR> (*)(void* context, uint32_t offset);
    // The record with one more reference counted on its entry; null for a
    // null or unknown name. An entry not read yet is read with the reader
    // (null without one, or when it fails): the record takes the key's text
    // as its name and points at its entry, whose count becomes 1. Entries
    // listed at the same offset (references) share the record read first.
    MODEL_DESCRIPTOR* Acquire(const char* name, RecordReader reader = nullptr, void* context = nullptr);
    // A file-map entry: the name with its offset and no record yet.
    void RegisterMapped(const char* name, uint32_t offset);
    // The index-th entry in name order: its name (null past the end) and its
    // record (null past the end or while not read).
    const char* NameAt(size_t index) const;
    MODEL_DESCRIPTOR* RecordAt(size_t index) const;

    // A text that lives as long as the registry (null stays null); equal texts
    // share one copy.
    const char* Intern(const char* text);

    size_t GetCount() const;
    bool Has(const char* name) const;
    // Every entry in name order.
    std::vector<std::pair<std::string, ModelRegistryEntry>> GetEntries() const;
    size_t GetPendingReferenceCount() const;

private:
    mutable platform::CriticalSection lock_{platform::kRankModels, "model registry"};
    std::map<std::string, ModelRegistryEntry> entries_;
    std::vector<std::unique_ptr<MODEL_DESCRIPTOR>> records_;
    std::unordered_set<std::string> texts_;

    mutable platform::CriticalSection pendingLock_{platform::kRankModels, "model references"};
    std::vector<std::pair<std::string, std::string>> pending_;
};
