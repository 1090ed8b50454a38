// fuzz_seedgen OUT SOURCE: the seeds made in code and the regression cases.
//   OUT/seeds/mask/          masks written by Model::SaveMask
//   OUT/seeds/localisation/  UTF-16 tables
//   OUT/seeds/boards/        each stored board's records (its SaveState
//                            output for the fixture player), the board's index last
//   OUT/seeds/boards_live/   the same (not the cleared ones), the two
//                            safes' dial angles and the axe's pull count
//   OUT/seeds/defs/          audio definitions of every attribute and shape
//   OUT/seeds/online_reply/  the score server's replies to the client's requests
//   OUT/regress/<target>/    every case of tests/fuzz/regress/*.cpp
//   OUT/dict/<target>.dict   the dictionaries: SOURCE/dict/*.dict, the
//                            document and defs ones with the loader registry's
//                            element names and tools/xmlb-types.txt's
//                            attributes appended, the pack one with the pack marker
// The tool-made seeds (make-seeds.sh) must be in place first: cases may be
// built from them.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Loader.h"
#include "core/Pack.h"
#include "game/StoredBoards.h"
#include "game/qhCommon.h"
#include "game/qhUnique.h"
#include "platform/sys/Fs.h"
#include "player/OnlineWininet.h"
#include "player/Profile.h"
#include "player/Saver.h"
#include "scene/Model.h"
#include "scene/ModelLoad.h"
#include "scene/Sprite.h"
#include "tests/fuzz/HarnessGfx.h"
#include "tests/fuzz/Regress.h"
#include "tests/player/ScoreServer.h"

namespace fs = std::filesystem;

namespace {

std::string g_out;
int g_failures = 0;

void Write(const std::string& relative, const std::string& bytes) {
    const fs::path path = fs::path(g_out) / relative;
    fs::create_directories(path.parent_path());
    if (!platform::WriteWholeFile(path.string(), bytes.data(), bytes.size())) {
        std::fprintf(stderr, "fuzz_seedgen: cannot write %s\n", path.c_str());
        ++g_failures;
    }
}

std::string Utf16(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

void Localisation() {
    const std::u16string bom(1, 0xFEFF);
    Write("seeds/localisation/plain", Utf16(bom + u"ID_0;Start\r\nID_1;Quit|now\r\nID_2;A;B;C\r\n"));
    std::u16string all = bom;
    for (int i = 0; i < 32; ++i) {
        std::u16string key = u"ID_";
        for (char c : std::to_string(i)) key += static_cast<char16_t>(c);
        all += key + u";Text " + key + u" $ID_" + (i ? u"0" : u"1") + u"$ and $$ \u00e9\u4e2d|line\n";
    }
    Write("seeds/localisation/all", Utf16(all));
    Write("seeds/localisation/unterminated", Utf16(bom + u"ID_3;no line feed at the end $ID_3"));
    Write("seeds/localisation/nosemicolon", Utf16(bom + u"ID_4 without text\n\tID_5;\x01tabbed\n"));
}

// Masks from a texture's alpha, as SaveMask writes them.
void Masks() {
    fuzz::Input input;
    Gfx_DX8* gfx = fuzz::StartRenderer();
    std::string dds(128, '\0');
    dds[12] = 16;  // the height, 8 bytes into the header after the magic
    dds[16] = 16;  // the width
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t word = ((x + y) % 3 == 0) ? 0x00FFFFFFu : 0xFF808080u;
            for (int b = 0; b < 4; ++b) dds += static_cast<char>(word >> (8 * b));
        }
    fuzz::WriteInput("tex/t.dds", dds);
    fuzz::WriteInput("models.xml",
                     "<Models><Model id=\"t\"><Sprite texture=\"tex/t.dds\" tx=\"0\" ty=\"0\" w=\"16\" h=\"16\"/></Model>"
                     "<Model id=\"u\"><Sprite texture=\"tex/t.dds\" tx=\"4\" ty=\"2\" w=\"5\" h=\"9\"/></Model></Models>");
    fs::create_directories(fuzz::Folder() + "/mask");
    LoadModelsFile("models.xml");
    for (const char* name : {"t", "u"}) {
        Model* model = Model::Create(gfx->GetRootNode());
        model->SetName(name);
        model->Load(name);
        std::string bytes;
        if (!model->SaveMask(nullptr) || !platform::ReadWholeFile(std::string("mask/") + name + ".msk", bytes)) {
            std::fprintf(stderr, "fuzz_seedgen: no mask for %s (sprites %d, texture %d)\n", name,
                         model->GetSpriteCount(), model->GetSprite(0) ? model->GetSprite(0)->GetTexture() : -2);
            ++g_failures;
            continue;
        }
        Write(std::string("seeds/mask/") + name, bytes);
    }
}

// Each stored board's records as the fixture player's file holds them.
void Boards() {
    std::vector<uint8_t> prf;
    if (!platform::ReadWholeFile(g_out + "/seeds/player_prf/anna.prf", prf)) {
        std::fprintf(stderr, "fuzz_seedgen: no anna.prf seed\n");
        ++g_failures;
        return;
    }
    fuzz::Input input;
    Profile::ResetStoredValues();
    Profile::SetVersion(22);
    std::unique_ptr<ProfileCommon> common(qhCommon::Create());
    common->Init("somedata");
    std::unique_ptr<ProfileUnique> unique(qhUnique::Create());
    Saver in;
    in.OpenReadBytes(prf);
    if (!Profile::ReadPlayerFile(in, *unique, common.get())) {
        std::fprintf(stderr, "fuzz_seedgen: anna.prf does not read\n");
        ++g_failures;
    }
    size_t count = 0;
    const StoredBoard* boards = GetStoredBoards(count);
    for (size_t i = 0; i < count; ++i) {
        Saver out;
        out.OpenWriteMemory();
        boards[i].save(out);
        std::string bytes(out.GetBytes().begin(), out.GetBytes().end());
        bytes += static_cast<char>(i);
        Write("seeds/boards/" + std::string(boards[i].name), bytes);
        // The live boards' target picks the same board with the same index
        // (a cleared board, its first visit, is a count of 0 away).
        Write("seeds/boards_live/" + std::string(boards[i].name), bytes);
        // The cleared board too.
        boards[i].clear();
        Saver empty;
        empty.OpenWriteMemory();
        boards[i].save(empty);
        std::string cleared(empty.GetBytes().begin(), empty.GetBytes().end());
        Write("seeds/boards/" + std::string(boards[i].name) + "-clear", cleared + static_cast<char>(i));
    }
    // The safes of chapters 1 and 4 (targets 9 and 10): two dials' angles.
    for (const char index : {'\x09', '\x0A'}) {
        Saver out;
        out.OpenWriteMemory();
        out.WriteInt(80);
        out.WriteInt(200);
        std::string bytes(out.GetBytes().begin(), out.GetBytes().end());
        Write(std::string("seeds/boards_live/safe-") + (index == 9 ? "ch1" : "ch4"), bytes + index);
    }
    // Chapter 2's axe (target 11): one pull made.
    {
        Saver out;
        out.OpenWriteMemory();
        out.WriteInt(0);
        std::string bytes(out.GetBytes().begin(), out.GetBytes().end());
        Write("seeds/boards_live/axe-ch2", bytes + '\x0B');
    }
    Profile::ResetStoredValues();
}

// A libFuzzer dictionary entry: the bytes quoted, all but plain printable
// characters escaped.
std::string DictEntry(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + "\"\n";
}

void Dictionaries(const std::string& source) {
    fs::remove_all(g_out + "/dict");
    fs::create_directories(g_out + "/dict");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(source) / "dict", ec)) {
        if (entry.path().extension() != ".dict") continue;
        std::string text;
        platform::ReadWholeFile(entry.path().string(), text);
        Write("dict/" + entry.path().filename().string(), text);
    }

    // Elements as an XML document opens them and as a binary one names them.
    std::string words = "# The loader registry's elements.\n";
    for (const std::string& name : Singleton<NodeRegistrator>::Instance()->Names())
        words += DictEntry(name) + DictEntry("<" + name + " ") + DictEntry("</" + name + ">");
    // The attributes qhxmlb types, one entry each.
    std::string types;
    const fs::path typesFile = fs::path(source) / ".." / ".." / "tools" / "xmlb-types.txt";
    if (!platform::ReadWholeFile(typesFile.string(), types)) {
        std::fprintf(stderr, "fuzz_seedgen: cannot read %s\n", typesFile.c_str());
        ++g_failures;
    }
    std::set<std::string> attributes;
    std::istringstream lines(types);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string element, attribute;
        if (line.empty() || line[0] == '#' || !(words >> element >> attribute)) continue;
        attributes.insert(attribute);
    }
    words += "# The attributes of tools/xmlb-types.txt.\n";
    for (const std::string& attribute : attributes) words += DictEntry(" " + attribute + "=\"");
    // Both kinds of definition document: the document target's and the audio ones.
    for (const char* target : {"document", "defs"}) {
        std::string dict;
        platform::ReadWholeFile(g_out + "/dict/" + target + ".dict", dict);
        Write(std::string("dict/") + target + ".dict", dict + words);
    }

    std::string pack;
    platform::ReadWholeFile(g_out + "/dict/pack.dict", pack);
    Write("dict/pack.dict", pack + "# The pack marker.\n" + DictEntry(file::PackMarker()));
}

// Audio definitions the tool-made ones do not show: every attribute, keys,
// streams, duplicates, includes outside the containers, tracks that do not
// loop, and files that are missing or are no sound.
void AudioDefs() {
    Write("seeds/defs/every-attribute.xml",
          "<Audio><Sounds>"
          "<Sound name=\"all\" filename=\"sound/stereo8.wav\" multi=\"3\" volume=\"0.5\" looped=\"true\""
          " pitch=\"0.3\" music_volume=\"0.4\" music_time=\"0.5\" key=\"k\"/>"
          "<Sound name=\"stream\" filename=\"sound/half_part.ogg\" stream=\"true\" multi=\"2\" looped=\"true\"/>"
          "<Sound name=\"whole\" filename=\"sound/mono22k.ogg\" pitch=\"0.1\"/>"
          "<Sound name=\"ALL\" filename=\"sound/tone16.wav\"/>"
          "<Sound name=\"none\" filename=\"sound/nothing.wav\"/>"
          "<Sound name=\"bad\" filename=\"sound/tag3.wav\"/>"
          "</Sounds><Musics>"
          "<Music name=\"once\" val=\"sound/half_part.ogg\" volume=\"0.7\" loop=\"false\"/>"
          "<Music name=\"mono\" val=\"sound/mono22k.ogg\"/>"
          "<Music name=\"once\" val=\"sound/stereo44k.ogg\"/>"
          "<Music name=\"missing\" val=\"sound/nothing.ogg\"/>"
          "<Music name=\"garbage\" val=\"sound/garbage_mid.ogg\"/>"
          "</Musics></Audio>");
    // "Sound" and "Music" outside their containers name other definition files.
    Write("seeds/defs/includes.xml",
          "<Audio><Sound name=\"data/sound/sounds.xml\"/><Music name=\"in.xml\"/>"
          "<Sounds><Sound name=\"d\" filename=\"data/sound/default.wav\"/></Sounds></Audio>");
}

// The test score server's answers to requests the client builds: uploads of
// none, one and two modes, with and without a copy number, and the same
// replies with lower-case digits.
void OnlineReplies() {
    OnlineSender sender;
    sender.application = "Quillhart";
    sender.name = u"Anna";
    sender.id = 1;
    OnlineTable one;
    one["m0"].push_back(OnlineEntry{u"Anna", 50, 1});
    OnlineTable two = one;
    two["m0"].push_back(OnlineEntry{u"Bert", 70, 2});
    two["m1"].push_back(OnlineEntry{u"Anna", 3, 1});
    struct Seed {
        const char* name;
        const OnlineTable* upload;
        const char* copyNumber;
    };
    const OnlineTable none;
    const Seed seeds[] = {{"empty", &none, ""}, {"one-mode", &one, "5"}, {"two-modes", &two, "12"}};
    for (const Seed& seed : seeds) {
        testutil::ScoreRequest request;
        if (!testutil::ScoreServer::ReadRequest(
                OnlineWininet::BuildRequest(sender, "Day", "demo", 0, *seed.upload), &request)) {
            std::fprintf(stderr, "fuzz_seedgen: the score server cannot read the client's request\n");
            ++g_failures;
            continue;
        }
        testutil::ScoreServer::Options options;
        options.copyNumber = seed.copyNumber;
        const std::string reply =
            testutil::ScoreServer::ScrambleHex(testutil::ScoreServer::ReplyDocument(request, options));
        Write(std::string("seeds/online_reply/") + seed.name, reply);
        std::string lower = reply;
        for (char& c : lower)
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        Write(std::string("seeds/online_reply/") + seed.name + "-lower", lower);
    }
}

}  // namespace

namespace fuzz {

std::string Seeds::Seed(const std::string& target, const std::string& name) const {
    std::string bytes;
    if (!platform::ReadWholeFile(seedDir + "/" + target + "/" + name, bytes)) {
        std::fprintf(stderr, "fuzz_seedgen: no seed %s/%s\n", target.c_str(), name.c_str());
        ++g_failures;
    }
    return bytes;
}

std::string Seeds::Hex(const std::string& target, const std::string& name) const {
    std::string text, bytes;
    if (!platform::ReadWholeFile(sourceDir + "/regress/" + target + "/" + name + ".hex", text)) {
        std::fprintf(stderr, "fuzz_seedgen: no %s/%s.hex\n", target.c_str(), name.c_str());
        ++g_failures;
        return bytes;
    }
    int high = -1;
    bool comment = false;
    for (char c : text) {
        if (c == '\n') comment = false;
        if (comment || c == '#') {
            comment = true;
            continue;
        }
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high << 4 | v);
            high = -1;
        }
    }
    return bytes;
}

}  // namespace fuzz

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seedgen OUT SOURCE\n");
        return 2;
    }
    g_out = fs::absolute(argv[1]).string();
    const std::string source = fs::absolute(argv[2]).string();
    Dictionaries(source);
    Localisation();
    Masks();
    Boards();
    AudioDefs();
    OnlineReplies();
    fs::remove_all(g_out + "/regress");
    // Every target has its folder of cases, empty or not.
    std::string table;
    platform::ReadWholeFile(g_out + "/targets.txt", table);
    for (size_t at = 0; at < table.size();) {
        const size_t end = table.find('\n', at);
        const std::string line = table.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const std::string name = line.substr(0, line.find(' '));
        if (!name.empty()) fs::create_directories(g_out + "/regress/" + name);
        at = end == std::string::npos ? table.size() : end + 1;
    }
    const fuzz::Seeds seeds{g_out + "/seeds", source};
    for (const fuzz::Case& c : fuzz::Cases()) Write(std::string("regress/") + c.target + "/" + c.name, c.make(seeds));
    std::printf("fuzz_seedgen: %zu regression cases\n", fuzz::Cases().size());
    return g_failures ? 1 : 0;
}
