/*
 * Keeps tutorials by name and makes them on demand. An entry can hold a finished tutorial, a
 * file-map offset still to be read, or both once the record has been read. GetTutorial turns an
 * offset into an object through LoadObject, and creating, activating and starting all go through
 * it. The file-mapper methods number the entries by their place in the sorted map, so an index
 * holds only until another name is inserted.
 */
#include "ui/TutorialManager.h"

#include <iterator>

#include "core/Log.h"
#include "core/Misses.h"
#include "core/Signal.h"
#include "ui/Tutorial.h"
#include "ui/TutorialCD.h"

namespace {
// The file-map reader hands 'TUTL' entries to the manager from the start.
IFileMapper* TutorialMapper() { return TutorialManager::Instance(); }
struct RegisterTutorialMapper {
    RegisterTutorialMapper() { SetFileMapperManager(kFileMapTutorials, &TutorialMapper); }
} s_registerTutorialMapper;
}  // namespace

// A name's position is its column number, here 0, 1 and 2, so further names may only be appended.
TutorialManager::TutorialManager() : events_{"BEGIN", "CLICK", "ANIM"}, factory_(&TutorialCD::Create) {}

// Defined here because destroying the entries needs the complete Tutorial type, which the header
// only declares.
TutorialManager::~TutorialManager() = default;

Tutorial* TutorialManager::GetTutorial(const char* name) {
    if (!name) return nullptr;
    auto it = tutorials_.find(name);
    if (it == tutorials_.end()) {
        misses::Note("tutorial", name);
        return nullptr;
    }
    Entry& entry = it->second;
    if (entry.tutorial) return entry.tutorial.get();
    // Neither object nor offset: for example, the factory returned null when the name was created.
    if (entry.offset == kFileMapNull) return nullptr;

    FileMapperLoad* reader = Singleton<FileMapperLoad>::Instance();
    // LoadObject fails if the reader already has an error, so an old one is cleared first; the
    // second clear keeps a failed read from affecting later users of the shared reader.
    reader->ClearError();
    IFileMapperObject* record = LoadObject(reader, entry.offset);
    auto* tutorial = dynamic_cast<Tutorial*>(record);
    reader->ClearError();
    if (!tutorial) {
        delete record;
        LogPrintf("TUTL: can't read tutorial:%s", name);
        return nullptr;
    }
    // The entry owns the tutorial from here on. Its offset stays, so GetFileMapOffset still
    // answers; after a failed read it stays too, and the next lookup tries again.
    entry.tutorial.reset(tutorial);
    return tutorial;
}

std::vector<std::string> TutorialManager::GetActiveNames() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : tutorials_)
        if (entry.tutorial && entry.tutorial->IsActive()) names.push_back(name);
    return names;
}

Tutorial* TutorialManager::CreateTutorial(const char* name) {
    if (!name) return nullptr;
    // Asking whether the name is taken is no lookup that misses.
    if (tutorials_.count(name) != 0 && GetTutorial(name)) {
        LogPrintf("Tutorial %s exists", name);
        return nullptr;
    }
    // Tested before the map is indexed, since indexing would leave an empty entry behind.
    if (!factory_) return nullptr;
    Entry& entry = tutorials_[name];
    entry.tutorial.reset(factory_());
    entry.offset = kFileMapNull;
    return entry.tutorial.get();
}

bool TutorialManager::ActivateTutorial(const char* name) {
    Tutorial* tutorial = GetTutorial(name);
    if (!tutorial) return false;
    tutorial->Activate();
    return true;
}

bool TutorialManager::StartTutorial(const char* name) {
    if (!ActivateTutorial(name)) return false;
    // Must follow activation, because a tutorial listens only while active. The signal carries no
    // name, so other active tutorials receive this CLICK as well.
    GetSignal(SIGNAL_TUTORIAL_EVENT)->Emit(static_cast<int32_t>(Tutorial::EVENT_CLICK));
    return true;
}

uint32_t TutorialManager::GetFileMapOffset(const char* name) const {
    auto it = name ? tutorials_.find(name) : tutorials_.end();
    return it == tutorials_.end() ? kFileMapNull : it->second.offset;
}

void TutorialManager::AddEventName(const char* name) { events_.emplace_back(name ? name : ""); }

// ---- file mapper ----

TutorialManager::Entry* TutorialManager::EntryAt(uint32_t index) {
    if (index >= tutorials_.size()) return nullptr;
    auto it = tutorials_.begin();
    std::advance(it, index);
    return &it->second;
}

uint32_t TutorialManager::GetObjectCount(uint32_t group) {
    switch (group) {
        case 0:
            return static_cast<uint32_t>(tutorials_.size());
        case 1:
            return static_cast<uint32_t>(events_.size());
        default:
            return 0;
    }
}

void TutorialManager::GetObjectName(const char*& name, uint32_t group, uint32_t index) {
    name = "unknown";
    if (group == 0 && index < tutorials_.size()) {
        auto it = tutorials_.begin();
        std::advance(it, index);
        name = it->first.c_str();
    } else if (group == 1 && index < events_.size()) {
        // This pointer is good only until the list of names grows, since the vector may move its
        // strings.
        name = events_[index].c_str();
    }
}

IFileMapperObject* TutorialManager::GetObject(uint32_t group, uint32_t index) {
    if (group != 0) return nullptr;
    Entry* entry = EntryAt(index);
    // Reads the entry directly instead of calling GetTutorial, so listing the objects does not
    // load them.
    return entry ? entry->tutorial.get() : nullptr;
}

void TutorialManager::RegisterObject(uint32_t group, const char* name, uint32_t offset) {
    if (!name) return;
    if (group == 0) {
        // Registering a name again before its first use replaces the offset.
        Entry& entry = tutorials_[name];
        // A tutorial already made may be running: it stays.
        if (!entry.tutorial) entry.offset = offset;
    } else if (group == 1) {
        events_.emplace_back(name);
    }
}

IFileMapperObject* TutorialManager::LoadObject(IFileMapperLoader* loader, uint32_t offset) {
    if (!factory_ || offset == kFileMapNull) return nullptr;
    Tutorial* tutorial = factory_();
    if (!tutorial) return nullptr;
    loader->PushPosition();
    loader->SetPosition(offset);
    // Load is not tried if moving to the offset failed, and an error raised during Load rejects
    // the tutorial even if it returned true. The position is restored either way, and on success
    // the caller owns the result.
    const bool ok = !loader->HasError() && tutorial->Load(loader) && !loader->HasError();
    loader->PopPosition();
    if (!ok) {
        delete tutorial;
        return nullptr;
    }
    return tutorial;
}
