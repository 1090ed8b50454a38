// The localisation table of the text tests, installed as the models' lookup
// (scene/Model.h) while it lives. It holds the strings of
// tests/fixtures/text/text.txt as the user interface's table reads them
// (that table and the file are tested in tests/ui/localisation). An unknown
// key answers with itself, widened, and the answer stays unchanged for the
// table's life, as the real table's does.
#pragma once

#include <map>
#include <string>

#include "scene/Model.h"

namespace texttest {

class TestStrings {
public:
    TestStrings() {
        s_current = this;
        SetLocalisationLookup(&Lookup);
    }
    ~TestStrings() {
        SetLocalisationLookup(nullptr);
        s_current = nullptr;
    }
    TestStrings(const TestStrings&) = delete;
    TestStrings& operator=(const TestStrings&) = delete;

    // The entries of text.txt ('|' is a line break; every ';' after a line's
    // first is dropped; a line without one holds an empty text).
    void LoadTextFile() {
        entries_["ID_HELLO"] = u"Hello $ID_NAME$!\nPrice 5$$";
        entries_["ID_NAME"] = u"Café Жар";
        entries_["A"] = u"bc";
        entries_["NOSEMI"] = u"";
        entries_["ID_LAST"] = u"kept";
    }
    void Set(const char* key, const char16_t* text) { entries_[key] = text; }

private:
    static const char16_t* Lookup(const char* key) {
        if (!s_current || !key || !*key) return nullptr;
        auto it = s_current->entries_.find(key);
        if (it != s_current->entries_.end()) return it->second.c_str();
        std::u16string widened;
        for (const char* p = key; *p; ++p) widened += static_cast<char16_t>(static_cast<unsigned char>(*p));
        return s_current->misses_.emplace(key, widened).first->second.c_str();
    }

    static inline TestStrings* s_current = nullptr;
    std::map<std::string, std::u16string> entries_;
    std::map<std::string, std::u16string> misses_;
};

}  // namespace texttest
