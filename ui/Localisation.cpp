/*
 * Turns the bytes of a UTF-16 file into a map from byte keys to texts and answers lookups from it.
 * Load hands the whole file to Parse, which walks it unit by unit and stores an entry at each line
 * feed. Get falls back to a second map for unknown keys, while Set changes only keys already in
 * the first.
 */
#include "ui/Localisation.h"

#include "core/File.h"
#include "core/Log.h"
#include "core/Misses.h"

bool Localisation::Load(const std::string& path) {
    FileBuffer file(path);
    if (!file.IsLoaded()) return false;
    Parse(file.GetData(), file.GetSize());
    return true;
}

void Localisation::Parse(const uint8_t* data, size_t size) {
    const size_t units = size / 2;
    std::string key;
    std::u16string text;
    bool inText = false;
    // Unit 0 is the byte-order mark, skipped whatever it holds.
    for (size_t i = 1; i < units; ++i) {
        // The low byte comes first: the bytes 0x41 0x04 give the unit 0x0441.
        char16_t unit = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        if (unit == u';') {
            inText = true;
        } else if (unit == u'\n') {
            entries_[key] = text;
            key.clear();
            text.clear();
            inText = false;
        } else if (unit >= 32) {
            // Swapped only after the line-feed test above, so the break joins the entry instead of
            // ending it.
            if (unit == u'|') unit = u'\n';
            if (inText)
                text += unit;
            else
                key += static_cast<char>(unit & 0xFF);
        }
    }
    // A last line without a line feed counts as a full line; after a final
    // line feed nothing is pending and nothing is stored.
    if (!key.empty() || inText) entries_[key] = text;
}

const char16_t* Localisation::Get(const char* key) {
    if (!key || !*key) return nullptr;
    const std::string k(key);
    auto it = entries_.find(k);
    if (it != entries_.end()) return it->second.c_str();
    misses::Note("text", key);
    auto miss = misses_.find(k);
    if (miss == misses_.end()) {
        std::u16string widened;
        widened.reserve(k.size());
        // Going through unsigned char avoids sign extension where char is signed: byte 0xE9 gives
        // 0x00E9, not 0xFFE9.
        for (char c : k) widened += static_cast<char16_t>(static_cast<unsigned char>(c));
        miss = misses_.emplace(k, std::move(widened)).first;
    }
    return miss->second.c_str();
}

bool Localisation::Has(const char* key) const {
    if (!key || !*key) return false;
    return entries_.find(key) != entries_.end();
}

void Localisation::Set(const char* key, const char16_t* text) {
    if (!key || !*key || !text) {
        LogPrintf("localisation error");
        return;
    }
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        LogPrintf("can't find localisation:%s", key);
        return;
    }
    it->second = text;
}
