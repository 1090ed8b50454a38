// The localisation table: every text the player reads, looked up by an 8-bit
// key (compared byte by byte) and stored as UTF-16.
//
// Files are UTF-16 little-endian, one "KEY;text" entry per line. Their first
// unit (the byte-order mark) is skipped whatever it is; '|' stands for a line
// break; carriage returns, tabs and other units below 32 are ignored; key
// characters keep the low byte of their unit; every ';' after the first of a
// line is dropped; a line without ';' stores an empty text under the whole
// line. A last line without a line feed is stored as if it had one. Later
// loads replace the texts of keys already present.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class Localisation {
public:
    // Reads the file through the virtual file layer ("%%" becomes the
    // language code). False when it cannot be read: the table is unchanged.
    bool Load(const std::string& path);

    // Null for a null or empty key. A known key gives its stored text, valid
    // until that entry is set or loaded again. An unknown key gives the key
    // with every byte widened to one unit; that text stays valid, and
    // unchanged, for the table's whole life, whatever is asked for later (a
    // caller may hold it while it looks up further keys). Nothing is logged.
    const char16_t* Get(const char* key);
    // False for a null or empty key; true when the key is in the table.
    bool Has(const char* key) const;
    // Replaces the text of a known key by a copy of text. A null or empty key
    // or a null text logs "localisation error"; an unknown key logs
    // "can't find localisation:<key>" and nothing is added.
    void Set(const char* key, const char16_t* text);

    // Every entry in ascending key order (the file map writes the table so).
    const std::map<std::string, std::u16string>& Entries() const { return entries_; }
    // Adds the entry, or replaces the text of a key already present (the file
    // map's table read back).
    void Put(const std::string& key, std::u16string text) { entries_[key] = std::move(text); }

private:
    // Adds the entries of a whole file's bytes (an odd last byte is ignored).
    void Parse(const uint8_t* data, size_t size);

    std::map<std::string, std::u16string> entries_;
    // Answers for unknown keys. Map nodes never move and an answer is never
    // rewritten, so every pointer handed out stays good.
    std::map<std::string, std::u16string> misses_;
};
