// The local high-score tables of all players on this computer, kept at the end
// of "common.dat". Each table has a short key, its entries sorted by score
// (highest first, a stable sort), at most one entry per player (by id), and is
// cut back below the limit of 100 after every addition (so it holds at most 99).
// The tables themselves are declared by the game at start-up in a fixed
// order; only their entries are stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Saver;

struct ScoreEntry {
    int32_t score = 0;
    std::u16string name;
    int32_t id = 0;  // the player's id; 0 for an entry that belongs to no player
};

class ProfileScores {
public:
    ProfileScores() = default;
    virtual ~ProfileScores() = default;

    // Appends an empty table (an existing key is not checked).
    void AddTable(const char* key, bool online);
    // The entries of the first table with exactly this key; null when none.
    std::vector<ScoreEntry>* FindTable(const char* key);
    bool IsOnline(const char* key) const;
    size_t GetTableCount() const { return tables_.size(); }
    // Number of entries; -1 for an unknown key.
    int32_t GetCount(const char* key);
    // Scores and names of the entries whose score is above 0, in table order.
    std::vector<int32_t> GetScores(const char* key);
    std::vector<std::u16string> GetNames(const char* key);
    // The current player's place among the entries with a score above 0 (0 =
    // first); -1 for an unknown key or when the player has no entry.
    int32_t GetPlayerPlace(const char* key);
    // The current player's entry gets the score when it is higher (a new
    // entry when the player has none); false for an unknown key or without a
    // current player.
    bool AddScore(const char* key, int32_t score);
    // An entry of no player (id 0, never stored); the number of entries, or
    // -1 for an unknown key.
    int32_t InsertScore(const char* key, const std::u16string& name, int32_t score);

    // For each table in order: the count of its entries with an id above 0,
    // then each of them as (name, score, id). True.
    bool Save(Saver& stream);
    // Reads what Save wrote into the declared tables, appending to their
    // entries (no limit applied); an entry is kept only when all three of its
    // values were read. True; damage shows in the stream's error flag.
    bool Load(Saver& stream);

    // Calls visit(key, entry) for every entry of the online tables, tables in
    // order, entries in table order.
    template <class Visit>
    void ForEachOnlineEntry(Visit&& visit) const {
        for (const Table& table : tables_) {
            if (!table.online) continue;
            for (const ScoreEntry& entry : table.entries) visit(table.key, entry);
        }
    }

    // The sort order: a's score above b's.
    static bool ScoreGreater(const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; }

    // The smallest stored entry: a string, two ints.
    static constexpr size_t kEntrySize = 15;

private:
    struct Table {
        std::vector<ScoreEntry> entries;
        bool online = false;
        std::string key;
    };
    Table* Find(const char* key);
    const Table* Find(const char* key) const;
    void SortAndTrim(Table& table);

    int32_t limit_ = 100;
    std::vector<Table> tables_;
};
