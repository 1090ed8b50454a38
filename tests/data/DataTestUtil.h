// Helpers shared by the data tests: fixtures, log and debug capture, what an
// application installs for the data layer, and a builder of pack images for
// damaged and edge-case packs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/Loader.h"
#include "core/Loading.h"
#include "core/Pack.h"
#include "tests/common/Capture.h"
#include "tests/common/TempDir.h"

namespace datatest {

inline std::string Fixture(const std::string& name) { return std::string(QH_BINARY_DIR) + "/tests/fixtures/data/" + name; }
inline std::string Source(const std::string& name) { return std::string(QH_SOURCE_DIR) + "/" + name; }

using testutil::DebugCapture;
using testutil::LogCapture;

// What a live application gives the data layer: its data loader, whose lock
// is the application lock, and its language code ("EN" until set).
class DataHost {
public:
    DataHost() {
        SetDataLoader(&loader_);
        file::SetLanguage(nullptr);
    }
    ~DataHost() {
        if (GetDataLoader() == &loader_) SetDataLoader(nullptr);
        file::SetLanguage(nullptr);
    }
    DataHost(const DataHost&) = delete;
    DataHost& operator=(const DataHost&) = delete;
    void SetLanguage(const char* code) { file::SetLanguage(code); }
    platform::CriticalSection& GetLock() { return loader_.GetLock(); }

private:
    DataLoader loader_;
};

// Registers a factory for the test's life and puts back what was there.
class ScopedLoader {
public:
    ScopedLoader(const char* name, LoaderFactory factory)
        : name_(name), previous_(Singleton<NodeRegistrator>::Instance()->FindFactory(name)) {
        NodeRegistrator::Register(name, factory);
    }
    ~ScopedLoader() {
        if (previous_)
            NodeRegistrator::Register(name_.c_str(), previous_);
        else
            Singleton<NodeRegistrator>::Instance()->Unregister(name_.c_str());
    }
    ScopedLoader(const ScopedLoader&) = delete;
    ScopedLoader& operator=(const ScopedLoader&) = delete;

private:
    std::string name_;
    LoaderFactory previous_;
};

// --- pack images ------------------------------------------------------------

inline void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline uint32_t GetU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
    return v;
}

inline void SetU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A Huffman tree in the pack's preorder form with the code of each symbol
// (bits as '0'/'1', first bit first).
struct Coder {
    std::string tree;
    std::map<uint8_t, std::string> codes;

    // Every byte codes as itself: a complete tree of depth 8 whose path bits,
    // least significant first, spell the symbol. Coded bytes equal plain ones.
    static Coder Identity() {
        Coder c;
        struct Build {
            static void Node(Coder& c, int depth, int value, const std::string& path) {
                if (depth == 8) {
                    c.tree += '\0';
                    c.tree += static_cast<char>(value);
                    c.codes[static_cast<uint8_t>(value)] = path;
                    return;
                }
                c.tree += '\3';
                Node(c, depth + 1, value, path + "0");
                Node(c, depth + 1, value | (1 << depth), path + "1");
            }
        };
        Build::Node(c, 0, 0, "");
        return c;
    }

    // 'a' 0, 'b' 10, 'c' 11.
    static Coder Small() {
        Coder c;
        c.tree = std::string("\3\0a\3\0b\0c", 8);
        c.codes = {{'a', "0"}, {'b', "10"}, {'c', "11"}};
        return c;
    }

    // The packed bit string and its length in bits.
    std::pair<std::string, uint32_t> Encode(const std::string& text) const { return Pack(Bits(text)); }

    std::string Bits(const std::string& text) const {
        std::string bits;
        for (char ch : text) bits += codes.at(static_cast<uint8_t>(ch));
        return bits;
    }

    static std::pair<std::string, uint32_t> Pack(const std::string& bits) {
        std::string bytes((bits.size() + 7) / 8, '\0');
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i] == '1') bytes[i / 8] = static_cast<char>(bytes[i / 8] | (1 << (i % 8)));
        return {bytes, static_cast<uint32_t>(bits.size())};
    }
};

struct PackFile {
    std::string name;
    std::string contents;   // plain text; coded with the pack's coder when coded
    bool coded = false;
};

// A whole pack: marker, count, tree, unused word, records, contents.
inline std::string BuildPack(const Coder& coder, const std::vector<PackFile>& files) {
    std::string records, bodies;
    std::vector<std::pair<std::string, uint32_t>> stored;
    for (const PackFile& f : files) {
        if (f.coded)
            stored.push_back(coder.Encode(f.contents));
        else
            stored.push_back({f.contents, static_cast<uint32_t>(f.contents.size())});
    }
    size_t directory = 8 + 4 + coder.tree.size() + 4;
    for (const PackFile& f : files) directory += 4 + coder.Encode(f.name).first.size() + 12;
    uint32_t offset = static_cast<uint32_t>(directory);
    for (size_t i = 0; i < files.size(); ++i) {
        const auto name = coder.Encode(files[i].name);
        PutU32(records, name.second);
        records += name.first;
        PutU32(records, files[i].coded ? 1 : 0);
        PutU32(records, offset);
        PutU32(records, stored[i].second);
        offset += static_cast<uint32_t>(stored[i].first.size());
        bodies += stored[i].first;
    }
    std::string pack = file::PackMarker();
    PutU32(pack, static_cast<uint32_t>(files.size()));
    pack += coder.tree;
    PutU32(pack, 0);
    return pack + records + bodies;
}

}  // namespace datatest
