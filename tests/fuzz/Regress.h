// Regression cases of the fuzz targets: each finding, minimised, becomes a
// named case in tests/fuzz/regress/<target>.cpp whose recipe builds its bytes
// from a seed or from nothing (set a word, cut, repeat a piece). Bytes that
// no recipe describes sit in regress/<target>/<case>.hex (at most 4 KiB) and
// are read with Hex(). fuzz_seedgen writes every case to
// <build>/fuzz/regress/<target>/<case> at build time; the replay tests and
// the libFuzzer runs take them as inputs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

struct Seeds {
    std::string seedDir;    // <build>/fuzz/seeds
    std::string sourceDir;  // tests/fuzz
    // A seed's bytes (seeds/<target>/<name>); empty when missing, which fails the generator.
    std::string Seed(const std::string& target, const std::string& name) const;
    // The bytes of regress/<target>/<case>.hex: hexadecimal digits, blanks and
    // '#' comments ignored.
    std::string Hex(const std::string& target, const std::string& name) const;
};

using CaseMaker = std::string (*)(const Seeds&);
struct Case {
    const char* target;
    const char* name;
    CaseMaker make;
};
inline std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}
struct RegisterCase {
    RegisterCase(const char* target, const char* name, CaseMaker make) { Cases().push_back({target, name, make}); }
};

// ---- recipe helpers ----
inline void PutU32(std::string& s, size_t at, uint32_t v) {
    if (s.size() < at + 4) s.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
inline std::string U32(uint32_t v) {
    std::string s;
    PutU32(s, 0, v);
    return s;
}
inline std::string Repeat(const std::string& piece, size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

}  // namespace fuzz

#define QH_FUZZ_CONCAT2(a, b) a##b
#define QH_FUZZ_CONCAT(a, b) QH_FUZZ_CONCAT2(a, b)
// QH_FUZZ_CASE(target, Name) { return bytes; } — `seeds` is in scope.
#define QH_FUZZ_CASE(target, name)                                                                     \
    static std::string QH_FUZZ_CONCAT(Make_##target##_, name)(const fuzz::Seeds& seeds);              \
    static fuzz::RegisterCase QH_FUZZ_CONCAT(s_register_##target##_, name)(#target, #name,             \
                                                                          &Make_##target##_##name); \
    static std::string QH_FUZZ_CONCAT(Make_##target##_, name)([[maybe_unused]] const fuzz::Seeds& seeds)
