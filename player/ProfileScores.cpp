/*
 * Keeps ranked score lists, each found by its key, and stores them through a stream. Additions end
 * in SortAndTrim, which restores the order and the size limit. Save and Load walk the tables in
 * the order they were added and write no keys, so the same tables must be added in the same order
 * before Load. Entries are tied to players by the id that the Profile singleton gives for the
 * current one.
 */
#include "player/ProfileScores.h"

#include <algorithm>
#include <cstring>

#include "player/Profile.h"
#include "player/Saver.h"

// The first match wins, so a later table with the same key cannot be reached by key, though Save
// and Load still visit it.
ProfileScores::Table* ProfileScores::Find(const char* key) {
    if (!key) return nullptr;
    for (Table& table : tables_)
        if (table.key == key) return &table;
    return nullptr;
}

const ProfileScores::Table* ProfileScores::Find(const char* key) const {
    // The cast is sound because the other overload changes nothing and the result is const again.
    return const_cast<ProfileScores*>(this)->Find(key);
}

void ProfileScores::AddTable(const char* key, bool online) {
    Table table;
    table.key = key ? key : "";
    table.online = online;
    tables_.push_back(std::move(table));
}

std::vector<ScoreEntry>* ProfileScores::FindTable(const char* key) {
    Table* table = Find(key);
    return table ? &table->entries : nullptr;
}

bool ProfileScores::IsOnline(const char* key) const {
    const Table* table = Find(key);
    return table && table->online;
}

int32_t ProfileScores::GetCount(const char* key) {
    const Table* table = Find(key);
    return table ? static_cast<int32_t>(table->entries.size()) : -1;
}

std::vector<int32_t> ProfileScores::GetScores(const char* key) {
    std::vector<int32_t> scores;
    if (const Table* table = Find(key))
        for (const ScoreEntry& entry : table->entries)
            if (entry.score > 0) scores.push_back(entry.score);
    return scores;
}

std::vector<std::u16string> ProfileScores::GetNames(const char* key) {
    std::vector<std::u16string> names;
    if (const Table* table = Find(key))
        for (const ScoreEntry& entry : table->entries)
            if (entry.score > 0) names.push_back(entry.name);
    return names;
}

int32_t ProfileScores::GetPlayerPlace(const char* key) {
    const Table* table = Find(key);
    if (!table) return -1;
    const int32_t id = Profile::Exists() ? Profile::Instance()->GetCurrentId() : -1;
    int32_t place = 0;
    for (const ScoreEntry& entry : table->entries) {
        // The test comes before the count, so the player's own entry is not counted: behind scores
        // 50 and 30 the place is 2.
        if (entry.id == id) return place;
        if (entry.score > 0) ++place;
    }
    return -1;
}

void ProfileScores::SortAndTrim(Table& table) {
    // New entries are pushed at the back, so the stable sort leaves a newcomer behind older
    // entries with an equal score.
    std::stable_sort(table.entries.begin(), table.entries.end(), &ScoreGreater);
    // One entry goes per call, enough for one addition: 99 entries plus a new one make 100, and
    // the last is dropped, which can be the new one.
    if (static_cast<int32_t>(table.entries.size()) >= limit_) table.entries.pop_back();
}

bool ProfileScores::AddScore(const char* key, int32_t score) {
    Table* table = Find(key);
    if (!table || !Profile::Exists()) return false;
    Profile* profile = Profile::Instance();
    const char16_t* name = profile->GetCurrentName();
    if (!name) return false;
    const int32_t id = profile->GetCurrentId();
    auto own = std::find_if(table->entries.begin(), table->entries.end(),
                            [id](const ScoreEntry& entry) { return entry.id == id; });
    if (own == table->entries.end())
        table->entries.push_back(ScoreEntry{score, name, id});
    else if (score > own->score)
        own->score = score;
    SortAndTrim(*table);
    // Also true when the score did not beat the stored one or the entry was trimmed again.
    return true;
}

int32_t ProfileScores::InsertScore(const char* key, const std::u16string& name, int32_t score) {
    Table* table = Find(key);
    if (!table) return -1;
    table->entries.push_back(ScoreEntry{score, name, 0});
    SortAndTrim(*table);
    return static_cast<int32_t>(table->entries.size());
}

bool ProfileScores::Save(Saver& stream) {
    for (const Table& table : tables_) {
        // This test must match the one in the loop, as Load reads exactly this many records: ids
        // 5, 0 and 7 give a count of 2.
        const auto stored = std::count_if(table.entries.begin(), table.entries.end(),
                                          [](const ScoreEntry& entry) { return entry.id > 0; });
        stream.WriteInt(static_cast<int32_t>(stored));
        for (const ScoreEntry& entry : table.entries) {
            if (entry.id <= 0) continue;
            stream.WriteWString(entry.name);
            stream.WriteInt(entry.score);
            stream.WriteInt(entry.id);
        }
    }
    return true;
}

bool ProfileScores::Load(Saver& stream) {
    for (Table& table : tables_) {
        int32_t count;
        if (!stream.ReadInt(count)) continue;  // the table stays as it is
        if (!stream.FitsCount(count, kEntrySize)) continue;
        for (int32_t i = 0; i < count; ++i) {
            ScoreEntry entry;
            // The three reads are separate statements so that a failed one does not skip the
            // others.
            const bool name = stream.ReadWString(entry.name);
            const bool score = stream.ReadInt(entry.score);
            const bool id = stream.ReadInt(entry.id);
            if (name && score && id) table.entries.push_back(std::move(entry));
        }
        // The entries read were appended behind those already there, so the order has to be
        // restored.
        std::stable_sort(table.entries.begin(), table.entries.end(), &ScoreGreater);
    }
    return true;
}
