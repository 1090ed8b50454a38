/*
 * Times three kinds of data reading: decoding a packed entry, walking a document in two file
 * forms, and loading records from a file map. Each benchmark prepares its input before its state
 * loop, so only the read is measured, and gives up through SkipWithError when that input can't be
 * mounted, found or loaded. The pack and the file map are generated into a scratch folder, while
 * the documents are fixtures found relative to the executable. The file map run shares its mapper
 * with the reader through a global pointer.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Document.h"
#include "core/File.h"
#include "core/FileMap.h"
#include "core/Loader.h"
#include "core/Pack.h"
#include "platform/sys/Fs.h"

namespace {

std::filesystem::path ScratchFolder() {
    auto dir = std::filesystem::temp_directory_path() / "qh_data_bench";
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = platform::Open(path, "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Appends v lowest byte first whatever the host's byte order: 524288 (0x80000) becomes 00 00 08
// 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A complete tree of depth 8 whose paths (least significant bit first) spell
// their symbols: every byte codes as itself, so coded contents equal plain ones.
void IdentityTree(std::string& out, int depth, int value) {
    // Eight branches have fixed all eight bits, so this is a leaf: a zero byte, then the symbol.
    if (depth == 8) {
        out += '\0';
        out += static_cast<char>(value);
        return;
    }
    // An inner node is its own byte followed by the whole bit-clear subtree, then the bit-set one.
    // Symbol 5 is reached by branches 1, 0, 1 and five zeros. The full tree takes 255 inner bytes
    // plus 256 leaves of two bytes, 767 in all.
    out += '\3';
    IdentityTree(out, depth + 1, value);
    IdentityTree(out, depth + 1, value | (1 << depth));
}

// One coded entry "data/text.txt" of 64 KiB of text.
std::string CodedPack() {
    std::string text;
    while (text.size() < 65536) text += "the quill and the hart walked past an old mill where water ran; ";
    // Cuts the last repeated phrase so the size is exactly the 65536 that BM_PackDecode reports
    // per iteration.
    text.resize(65536);
    const std::string name = "data/text.txt";
    std::string tree;
    IdentityTree(tree, 0, 0);
    std::string pack = file::PackMarker();
    PutU32(pack, 1);
    pack += tree;
    PutU32(pack, 0);
    // Position of the text from the start of the pack. It is computed before the rest of the entry
    // is appended, so it adds what is still to come: 4 bytes of name length, the name, and three
    // 4-byte fields. Adding a field below means changing the 12.
    const uint32_t offset = static_cast<uint32_t>(pack.size() + 4 + name.size() + 12);
    // Lengths are stored in bits, hence the factor 8: the 13-character name gives 104.
    PutU32(pack, static_cast<uint32_t>(name.size() * 8));
    pack += name;
    PutU32(pack, 1);
    PutU32(pack, offset);
    PutU32(pack, static_cast<uint32_t>(text.size() * 8));
    return pack + text;
}

void BM_PackDecode(benchmark::State& state) {
    const std::string path = (ScratchFolder() / "decode.dat").string();
    WriteBytes(path, CodedPack());
    if (!file::OpenPack(path)) {
        state.SkipWithError("pack did not mount");
        return;
    }
    for (auto _ : state) {
        file::Handle h = file::Open("data/text.txt", "rb");  // decodes the whole entry
        benchmark::DoNotOptimize(h);
        file::Close(h);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
    file::ClosePack();
}
BENCHMARK(BM_PackDecode);

// A loader reading what a typical definition loader reads.
struct BenchLoad : ILoadable {
    void Begin(ILoadable*, IElementLoad* e) override {
        int i = 0;
        float f = 0;
        const char* s = nullptr;
        e->GetInt("i", i);
        e->GetFloat("f", f);
        e->GetString("s", s);
        // Folds the values read into one result the compiler must keep, so the reads can't be
        // dropped as unused.
        benchmark::DoNotOptimize(e->GetColor() + static_cast<uint32_t>(e->GetBlend() + e->GetFlags() + i) +
                                 static_cast<uint32_t>(f) + (s ? 1u : 0u));
    }
};

std::string Fixture(const char* name) {
    const std::string exe = platform::ModulePath();
    // lexically_normal folds the ".." by text alone: an executable in /b/bench leads to
    // /b/tests/fixtures/data/docs.
    return (std::filesystem::path(exe).parent_path() / "../tests/fixtures/data/docs" / name).lexically_normal().string();
}

void WalkFixture(benchmark::State& state, const char* name) {
    // All three element names get the same loader, so the XML and xmlb runs differ only in the
    // file they walk.
    for (const char* element : {"TestRoot", "TestItem", "TestNote"})
        NodeRegistrator::Register(element, &LoaderRegistration<BenchLoad>::Make);
    const std::string path = Fixture(name);
    if (!platform::Exists(path)) {
        state.SkipWithError("fixture missing: build the data_fixtures target");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(WalkDocument(path.c_str()));
}

void BM_WalkXml(benchmark::State& state) { WalkFixture(state, "items.xml"); }
void BM_WalkXmlb(benchmark::State& state) { WalkFixture(state, "items.xmlb"); }
BENCHMARK(BM_WalkXml);
BENCHMARK(BM_WalkXmlb);

// A record of the usual shape: numbers, a vector, two strings.
struct BenchRecord : IFileMapperObject {
    int32_t a = 7;
    float b = 1.5f;
    math::vector2 p{2.0f, 3.0f};
    const char* name = "sprite_name";
    const char* texture = "textures/sprite.png";
    void Save(IFileMapperSaver* w) override {
        w->WriteInt(a);
        w->WriteFloat(b);
        w->WriteVector2(p);
        // Strings are written as offsets, which Load turns back into pointers with GetString.
        w->WriteUInt(w->GetStringOffset(name));
        w->WriteUInt(w->GetStringOffset(texture));
    }
    // Must read the fields in the order and with the types Save writes them, as nothing in the
    // data marks where a field starts.
    bool Load(IFileMapperLoader* r) override {
        a = r->ReadInt();
        b = r->ReadFloat();
        p = r->ReadVector2();
        name = r->GetString(r->ReadUInt());
        texture = r->GetString(r->ReadUInt());
        return true;
    }
};

struct BenchMapper : IFileMapper {
    std::vector<BenchRecord> records = std::vector<BenchRecord>(256);
    std::vector<uint32_t> offsets;
    uint32_t GetTypeId() override { return 0x48434E42; }
    uint32_t GetGroupCount() override { return 1; }
    uint32_t GetObjectCount(uint32_t) override { return static_cast<uint32_t>(records.size()); }
    // The 256 records share two names, 128 each.
    void GetObjectName(const char*& name, uint32_t, uint32_t i) override { name = i % 2 ? "odd" : "even"; }
    IFileMapperObject* GetObject(uint32_t, uint32_t i) override { return &records[i]; }
    // Collects the offsets that BM_FileMapLoadObject later passes to LoadObject.
    void RegisterObject(uint32_t, const char*, uint32_t offset) override { offsets.push_back(offset); }
    // Seeks to the record and restores the reader's position afterwards, so calls can come in any
    // order. The caller owns the returned object.
    IFileMapperObject* LoadObject(IFileMapperLoader* r, uint32_t offset) override {
        auto* o = new BenchRecord();
        r->PushPosition();
        r->SetPosition(offset);
        o->Load(r);
        r->PopPosition();
        return o;
    }
};

// Lets the factory lambda given to RegisterMapper reach the benchmark's local mapper without a
// capture.
BenchMapper* g_benchMapper = nullptr;

void BM_FileMapLoadObject(benchmark::State& state) {
    const std::string path = (ScratchFolder() / "bench.data").string();
    BenchMapper mapper;
    g_benchMapper = &mapper;
    {
        FileMapperSaver saver;
        // String offsets are assigned first because Save asks for them while the records are
        // written.
        if (!saver.AssignStringOffsets() || !saver.WriteFile(path)) {
            state.SkipWithError("file map not written");
            return;
        }
    }
    FileMapperLoad reader;
    reader.RegisterMapper(mapper.GetTypeId(), [] { return static_cast<IFileMapper*>(g_benchMapper); });
    // The check for empty offsets also protects the modulo in the loop from dividing by zero.
    if (!reader.LoadFile(path) || mapper.offsets.empty()) {
        state.SkipWithError("file map not loaded");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        IFileMapperObject* o = mapper.LoadObject(&reader, mapper.offsets[i++ % mapper.offsets.size()]);
        benchmark::DoNotOptimize(o);
        // Freed on every pass, so the time includes one allocation and one release per record.
        delete o;
    }
    g_benchMapper = nullptr;
}
BENCHMARK(BM_FileMapLoadObject);

}  // namespace
