// The tutorial manager: the registry of tutorials by name, the list of event
// names (the columns of every transition table: "BEGIN", "CLICK", "ANIM", then
// any name the game adds), and the file mapper 'TUTL'. Tutorials come from
// "Tutorial" elements (ui/TutorialLoad.h) or, on first use, from the file map;
// a name the file map already holds is never defined again. The manager owns
// its tutorials until it dies.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/Singleton.h"

class Tutorial;

class TutorialManager : public Singleton<TutorialManager>, public IFileMapper {
public:
    using Factory = Tutorial* (*)();

    // The factory makes panel-driven tutorials (TutorialCD).
    TutorialManager();
    ~TutorialManager() override;

    // Null for an unknown name; an entry from the file map is read on first
    // use (a record that does not read back gives null and one log line).
    Tutorial* GetTutorial(const char* name);
    // A new tutorial entered under the name; null (and "Tutorial %s exists")
    // when the name is taken, null for a null name.
    Tutorial* CreateTutorial(const char* name);
    // Activate of the named tutorial; false when unknown.
    bool ActivateTutorial(const char* name);
    // ActivateTutorial, then signal 13 with CLICK so that the first state
    // shows; false, and no signal, when unknown.
    bool StartTutorial(const char* name);

    void SetFactory(Factory factory) { factory_ = factory; }
    // Appended even when the name is already there (lookups find the first).
    void AddEventName(const char* name);
    const std::vector<std::string>& GetEventNames() const { return events_; }
    size_t GetTutorialCount() const { return tutorials_.size(); }
    // The names of the tutorials made so far that are active now, in name order.
    std::vector<std::string> GetActiveNames() const;
    // The file-map record entered under the name (kFileMapNull when none).
    uint32_t GetFileMapOffset(const char* name) const;

    // ---- the file mapper 'TUTL': group 0 the tutorials, group 1 the event names ----
    uint32_t GetTypeId() override { return kFileMapTutorials; }
    uint32_t GetGroupCount() override { return 2; }
    uint32_t GetObjectCount(uint32_t group) override;
    void GetObjectName(const char*& name, uint32_t group, uint32_t index) override;
    // A tutorial not read from the file map yet is written as a bare name.
    IFileMapperObject* GetObject(uint32_t group, uint32_t index) override;
    // Group 0: the name is entered to be read on first use (a tutorial
    // already made under it stays); group 1: the name is appended.
    void RegisterObject(uint32_t group, const char* name, uint32_t offset) override;
    // A tutorial from the factory, read at the offset; null when it does not read back.
    IFileMapperObject* LoadObject(IFileMapperLoader* loader, uint32_t offset) override;

private:
    struct Entry {
        std::unique_ptr<Tutorial> tutorial;
        uint32_t offset = kFileMapNull;
    };
    Entry* EntryAt(uint32_t index);

    std::map<std::string, Entry> tutorials_;
    std::vector<std::string> events_;
    Factory factory_;
};
