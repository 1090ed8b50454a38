// qhpack: builds, lists and extracts data packs.
//
//   qhpack -o OUT [--code] [--append-to EXE] NAME=FILE...
//   qhpack -o OUT [--code] [--append-to EXE] --dir DIR
//   qhpack --list PACK
//   qhpack --extract PACK NAME
//
// Names are stored lower-cased with '/' separators (the reader lower-cases
// what it is asked for and compares exactly). The same inputs always give the
// same bytes: entries in name order, one Huffman tree over the name bytes and,
// with --code, the contents, ties broken by the smallest symbol. --append-to
// writes EXE followed by the pack, as the program finds it behind itself.
// Listing and extracting go through the engine's own pack reader.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/Pack.h"
#include "platform/sys/Fs.h"

namespace {

// One file to be packed. main fills name and source first, then rewrites name to its stored form
// and loads contents, so BuildPack sees finished names; source is kept for reading and for
// messages.
struct Input {
    std::string name;
    std::string source;
    std::vector<uint8_t> contents;
};

// Returns the exit code 1, so callers can write "return Fail(...)". The format must hold exactly
// one %s, which takes what.
int Fail(const char* format, const std::string& what) {
    std::fprintf(stderr, "qhpack: ");
    std::fprintf(stderr, format, what.c_str());
    std::fprintf(stderr, "\n");
    return 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qhpack -o OUT [--code] [--append-to EXE] NAME=FILE...\n"
                 "       qhpack -o OUT [--code] [--append-to EXE] --dir DIR\n"
                 "       qhpack --list PACK\n"
                 "       qhpack --extract PACK NAME\n");
    return 2;
}

// Folds just the ASCII letters A to Z, so bytes of UTF-8 sequences pass through unchanged.
// "Maps\Town.TXT" becomes "maps/town.txt".
std::string StoredName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// ---------------------------------------------------------------------------
// Huffman coding

struct Node {
    uint64_t weight;
    // The smallest symbol anywhere below this node. Nodes waiting in the queue have no symbols in
    // common, so this value settles every tie between equal weights.
    int minSymbol;
    int symbol;  // leaves
    int left = -1;
    int right = -1;
};

struct Code {
    std::vector<uint8_t> tree;                   // preorder, as the reader reads it
    std::vector<std::vector<bool>> codes{256};   // per symbol
};

// Merges the two lightest nodes until one is left, then walks the tree to give each leaf its bit
// path. With counts a=3, b=1, c=1, b and c merge into a node of weight 2, which then merges with
// a: the codes are b=00, c=01, a=1 and the tree bytes are 3, 3, 0, 'b', 0, 'c', 0, 'a'.
Code BuildCode(const uint64_t (&counts)[256]) {
    std::vector<Node> nodes;
    std::vector<int> symbols;
    for (int s = 0; s < 256; ++s)
        if (counts[s] > 0) symbols.push_back(s);
    // A tree needs two leaves: dummies take the smallest unused values.
    for (int s = 0; symbols.size() < 2; ++s)
        if (counts[s] == 0) symbols.push_back(s);
    // The dummies were added at the end, so the order has to be restored. With 'a' as the sole
    // used byte the list is 97, 0 before this and 0, 97 after it; with no inputs at all it is 0,
    // 1.
    std::sort(symbols.begin(), symbols.end());

    using Key = std::tuple<uint64_t, int, int>;  // weight, smallest symbol, node
    // An ordered set serves as the priority queue: begin() is the lightest node. The node index in
    // the key leads back to the entry in nodes.
    std::set<Key> queue;
    for (int s : symbols) {
        nodes.push_back(Node{counts[s], s, s});
        queue.insert(Key{counts[s], s, static_cast<int>(nodes.size() - 1)});
    }
    while (queue.size() > 1) {
        const Key a = *queue.begin();
        queue.erase(queue.begin());
        const Key b = *queue.begin();
        queue.erase(queue.begin());
        // The first node taken, the lighter one or the one with the smaller symbol on a tie,
        // becomes the left child and so gets bit 0. Symbol -1 marks an inner node.
        Node parent{std::get<0>(a) + std::get<0>(b), std::min(std::get<1>(a), std::get<1>(b)), -1, std::get<2>(a),
                    std::get<2>(b)};
        nodes.push_back(parent);
        queue.insert(Key{parent.weight, parent.minSymbol, static_cast<int>(nodes.size() - 1)});
    }

    Code code;
    struct Item {
        int node;
        std::vector<bool> path;
    };
    // An explicit stack replaces recursion; each item carries the bits that lead from the root to
    // its node.
    std::vector<Item> work{{std::get<2>(*queue.begin()), {}}};
    while (!work.empty()) {
        Item item = std::move(work.back());
        work.pop_back();
        const Node& n = nodes[static_cast<size_t>(item.node)];
        // Inner nodes are made with both children set, so testing left alone tells a leaf.
        if (n.left < 0) {
            code.tree.push_back(0);
            code.tree.push_back(static_cast<uint8_t>(n.symbol));
            code.codes[static_cast<size_t>(n.symbol)] = item.path;
            continue;
        }
        code.tree.push_back(3);  // both children follow
        std::vector<bool> right = item.path;
        right.push_back(true);
        item.path.push_back(false);
        // The right child is pushed first so that the left one is popped first. Swapping the two
        // pushes would break the preorder of the tree bytes.
        work.push_back({n.right, std::move(right)});
        work.push_back({n.left, std::move(item.path)});
    }
    return code;
}

// Packs bits starting at the lowest bit of each byte. Putting 1 and then 01 gives the byte 0x05
// with bits at 3; the unused high bits of the last byte stay zero.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint64_t bits = 0;
    void Put(const std::vector<bool>& code) {
        for (bool bit : code) {
            if (bits % 8 == 0) bytes.push_back(0);
            if (bit) bytes.back() |= static_cast<uint8_t>(1u << (bits % 8));
            ++bits;
        }
    }
};

// Low byte first, whatever the host's byte order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Works in two passes, because the contents' offsets depend on the size of the whole directory:
// the first codes every name and body and adds up the sizes, the second writes the directory and
// then the bodies. Names must already be in stored form. Sorts the caller's inputs in place; on
// false, error says why and pack is not to be used.
bool BuildPack(std::vector<Input>& inputs, bool codeContents, std::vector<uint8_t>& pack, std::string& error) {
    // Besides fixing the entry order, sorting puts equal names side by side, so comparing
    // neighbours finds every duplicate.
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    for (size_t i = 1; i < inputs.size(); ++i) {
        if (inputs[i].name == inputs[i - 1].name) {
            error = "two inputs are stored as " + inputs[i].name + " (" + inputs[i - 1].source + ", " +
                    inputs[i].source + ")";
            return false;
        }
    }
    uint64_t counts[256] = {};
    for (const Input& in : inputs) {
        for (char c : in.name) ++counts[static_cast<uint8_t>(c)];
        if (codeContents)
            for (uint8_t b : in.contents) ++counts[b];
    }
    const Code code = BuildCode(counts);

    struct Record {
        BitWriter name;
        std::vector<uint8_t> stored;
        uint64_t storedSize;  // bytes, or bits when coded
    };
    std::vector<Record> records(inputs.size());
    // Marker, entry count, tree and a zero word. The 8 must equal the length of
    // file::PackMarker(), or every offset is shifted. For one entry "abc" without --code the tree
    // takes 8 bytes, which makes 24; its 5-bit name adds 4 + 1 + 12, so the contents start at 41.
    uint64_t directory = 8 + 4 + code.tree.size() + 4;
    for (size_t i = 0; i < inputs.size(); ++i) {
        Record& r = records[i];
        for (char c : inputs[i].name) r.name.Put(code.codes[static_cast<uint8_t>(c)]);
        if (codeContents) {
            BitWriter body;
            for (uint8_t b : inputs[i].contents) body.Put(code.codes[b]);
            r.stored = std::move(body.bytes);
            r.storedSize = body.bits;
        } else {
            r.stored = inputs[i].contents;
            r.storedSize = r.stored.size();
        }
        // Both sizes are written as 32-bit fields. With --code the size counts bits, so the limit
        // is reached at about 512 MB of coded contents.
        if (r.storedSize > 0xFFFFFFFFu || r.name.bits > 0xFFFFFFFFu) {
            error = "too large: " + inputs[i].source;
            return false;
        }
        // The name's bit count, its bytes, and three words: coded flag, offset and size. This must
        // match what the second pass writes.
        directory += 4 + r.name.bytes.size() + 12;
    }

    const std::string marker = file::PackMarker();
    pack.assign(marker.begin(), marker.end());
    PutU32(pack, static_cast<uint32_t>(inputs.size()));
    pack.insert(pack.end(), code.tree.begin(), code.tree.end());
    PutU32(pack, 0);
    // Offsets count from the marker's first byte, not from the start of the output file, so the
    // pack's bytes are the same with and without --append-to.
    uint64_t offset = directory;
    for (const Record& r : records) {
        if (offset > 0xFFFFFFFFu) {
            error = "pack too large";
            return false;
        }
        PutU32(pack, static_cast<uint32_t>(r.name.bits));
        pack.insert(pack.end(), r.name.bytes.begin(), r.name.bytes.end());
        PutU32(pack, codeContents ? 1 : 0);
        PutU32(pack, static_cast<uint32_t>(offset));
        PutU32(pack, static_cast<uint32_t>(r.storedSize));
        offset += r.stored.size();
    }
    // The bodies must follow in the order in which the offsets were handed out.
    for (const Record& r : records) pack.insert(pack.end(), r.stored.begin(), r.stored.end());
    return true;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& pack) {
    FILE* f = platform::Open(path, "wb");
    if (!f) return false;
    bool ok = prefix.empty() || std::fwrite(prefix.data(), 1, prefix.size(), f) == prefix.size();
    ok = ok && (pack.empty() || std::fwrite(pack.data(), 1, pack.size(), f) == pack.size());
    // fclose runs even after a failed write, and its result counts because buffered data may reach
    // the disk only here. A file that failed is removed rather than left half written.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) platform::Remove(path);
    return ok;
}

// ---------------------------------------------------------------------------
// Reading back through the engine

bool Mount(file::Storage& storage, const std::string& path) {
    FILE* f = platform::Open(path, "rb");
    if (!f) return false;
    const int64_t base = file::FindPackMarker(f);  // 0 for a pack file, further on behind an executable
    if (base < 0) {
        std::fclose(f);
        return false;
    }
    // From here on f is left to storage; Mount closes it itself just when no marker was found.
    return storage.ReadDirectory(f, static_cast<uint64_t>(base));
}

int List(const std::string& path) {
    file::Storage storage;
    if (!Mount(storage, path)) return Fail("not a readable pack: %s", path);
    storage.ForEachEntry([](const std::string& name, const file::PackEntry&) { std::printf("%s\n", name.c_str()); });
    return 0;
}

int Extract(const std::string& path, const std::string& name) {
    file::Storage storage;
    if (!Mount(storage, path)) return Fail("not a readable pack: %s", path);
    file::PackHandle* h = storage.OpenFile(name);
    if (!h) return Fail("not in the pack: %s", name);
    storage.Owns(h);
    uint8_t chunk[1 << 16];
    size_t got;
    bool ok = true;
    // After a failed write ok stays false and fwrite is no longer called, but the entry is still
    // read to its end.
    while ((got = storage.Read(chunk, 1, sizeof chunk)) > 0)
        ok = ok && std::fwrite(chunk, 1, got, stdout) == got;
    storage.Close(h);
    // Output still in the buffer can fail as late as this flush, so it decides the exit code too.
    ok = (std::fflush(stdout) == 0) && ok;
    return ok ? 0 : Fail("cannot write %s", "the output");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Both reading commands are recognised by their exact argument count. With any other count
    // they reach the loop below, where an unknown word starting with '-' ends in Usage.
    if (args.size() == 2 && args[0] == "--list") return List(args[1]);
    if (args.size() == 3 && args[0] == "--extract") return Extract(args[1], args[2]);

    std::string out, appendTo, dir;
    bool code = false;
    std::vector<Input> inputs;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" && i + 1 < args.size()) {
            out = args[++i];
        } else if (a == "--code") {
            code = true;
        } else if (a == "--append-to" && i + 1 < args.size()) {
            appendTo = args[++i];
        } else if (a == "--dir" && i + 1 < args.size()) {
            dir = args[++i];
        } else if (!a.empty() && a[0] != '-' && a.find('=') != std::string::npos) {
            // The first '=' splits the argument: "a=b=c" stores the file "b=c" under the name "a".
            const size_t eq = a.find('=');
            inputs.push_back(Input{a.substr(0, eq), a.substr(eq + 1), {}});
        } else {
            return Usage();
        }
    }
    // Exactly one source of inputs is required: the two tests are equal when neither or both of
    // --dir and NAME=FILE were given.
    if (out.empty() || (dir.empty() == inputs.empty())) return Usage();

    if (!dir.empty()) {
        std::error_code ec;
        const std::filesystem::path root(platform::Native(dir));
        if (!std::filesystem::is_directory(root, ec)) return Fail("not a folder: %s", dir);
        // When a step fails, increment leaves the iterator at the end with ec set, so the loop
        // stops and the check after it reports the error.
        for (std::filesystem::recursive_directory_iterator it(root, ec), end; it != end && !ec; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            inputs.push_back(Input{std::filesystem::relative(it->path(), root, ec).generic_string(), it->path().string(), {}});
        }
        if (ec) return Fail("cannot list %s", dir);
    }
    for (Input& in : inputs) {
        // Done before BuildPack looks for duplicates, so "A.txt" and "a.txt" are reported as a
        // clash.
        in.name = StoredName(in.name);
        if (in.name.empty()) return Fail("empty name for %s", in.source);
        if (!platform::ReadWholeFile(in.source, in.contents)) return Fail("cannot read %s", in.source);
    }

    std::vector<uint8_t> prefix;
    if (!appendTo.empty()) {
        if (!platform::ReadWholeFile(appendTo, prefix)) return Fail("cannot read %s", appendTo);
        const std::string marker = file::PackMarker();
        if (std::search(prefix.begin(), prefix.end(), marker.begin(), marker.end()) != prefix.end())
            return Fail("%s already holds the pack marker; the program would find it first", appendTo);
    }

    std::vector<uint8_t> pack;
    std::string error;
    if (!BuildPack(inputs, code, pack, error)) return Fail("%s", error);
    // OUT is first opened here, so bad input or a failed build leaves an existing file as it was.
    if (!WriteWhole(out, prefix, pack)) return Fail("cannot write %s", out);
    return 0;
}
