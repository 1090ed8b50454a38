// The names a data tree defines, read from its definition files; and which
// nodes the game's code loads a hit mask for.
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/scenekit/Files.h"
#include "tools/scenekit/Generate.h"

namespace fs = std::filesystem;

namespace scenekit {

namespace {

// A chain's name from its file: the base name up to its first '.'.
std::string ChainName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

void Collect(const TiXmlElement* e, const std::string& rootTag, Known& known) {
    for (; e; e = e->NextSiblingElement()) {
        const std::string tag = e->Value();
        const char* name = e->Attribute("name");
        const char* id = e->Attribute("id");
        const TiXmlElement* parent = e->Parent() ? e->Parent()->ToElement() : nullptr;
        const std::string parentTag = parent ? parent->Value() : "";
        if ((tag == "Model" || tag == "Reference") && id) known.models.insert(id);
        if (tag == "Panel" && name) {
            known.panels.insert(name);
            const char* destroy = e->Attribute("destroyFunc");
            if (destroy && std::string(destroy) == "resume") known.resumingPanels.insert(name);
            int layer = 0;
            if (e->QueryIntAttribute("layer", &layer) == TIXML_SUCCESS) known.panelLayers[name] = layer;
        }
        if (tag == "Sound" && parentTag == "Sounds" && name) known.sounds.insert(name);
        if (tag == "Particle" && name) known.particles.insert(name);
        if (tag == "Font" && parentTag == "Fonts" && name) known.fonts.insert(name);
        if (tag == "Tutorial" && name) {
            known.tutorials.insert(name);
            bool full = true;
            for (const TiXmlElement* st = e->FirstChildElement("State"); st; st = st->NextSiblingElement("State")) {
                bool covered = false;
                for (const TiXmlElement* r = st->FirstChildElement("Rect"); r; r = r->NextSiblingElement("Rect")) {
                    double x0 = 1, y0 = 1, x1 = 0, y1 = 0;
                    r->QueryDoubleAttribute("xmin", &x0);
                    r->QueryDoubleAttribute("ymin", &y0);
                    r->QueryDoubleAttribute("xmax", &x1);
                    r->QueryDoubleAttribute("ymax", &y1);
                    covered = covered || (x0 <= 0 && y0 <= 0 && x1 >= kScreenWidth && y1 >= kScreenHeight);
                }
                full = full && covered;
            }
            known.tutorialFullScreen[name] = full;
        }
        if (tag == "Model" && id)
            for (const TiXmlElement* a = e->FirstChildElement("Animation"); a; a = a->NextSiblingElement("Animation")) {
                double fps = 0;
                a->QueryDoubleAttribute("fps", &fps);
                int frames = 0;
                for (const TiXmlElement* sp = a->FirstChildElement("Sprite"); sp; sp = sp->NextSiblingElement("Sprite"))
                    ++frames;
                if (fps > 0 && !known.frameSeconds.count(id)) known.frameSeconds[id] = frames / fps;
            }
        if (tag == "Animation" && rootTag == "Animations" && name) known.anims.insert(ChainName(name));
        Collect(e->FirstChildElement(), rootTag, known);
    }
}

void ReadDefinitions(const std::string& text, const std::string& rel, Known& known) {
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = doc.RootElement();
    if (doc.Error() || !root) return;
    const std::string rootTag = root->Value();
    if (rootTag == "Splines") {
        const char* aniname = root->Attribute("aniname");
        known.anims.insert(aniname && *aniname ? std::string(aniname) : ChainName(rel));
    }
    Collect(root, rootTag, known);
}

// A strings table's keys: UTF-8 source lines or the UTF-16LE table.
void ReadKeys(const std::string& bytes, bool utf16, Known& known) {
    std::string text;
    if (utf16) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned v = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
            text += v < 0x80 ? static_cast<char>(v) : '?';
        }
    } else {
        text = bytes;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t semi = line.find(';');
        if (semi != std::string::npos && semi > 0) known.texts.insert(line.substr(0, semi));
    }
}

}  // namespace

Known ReadKnown(const std::string& root, bool skipGenerated) {
    Known known;
    std::error_code ec;
    const fs::path base(root);
    if (!fs::is_directory(base, ec)) return known;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(base, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string rel = fs::relative(it->path(), base, ec).generic_string();
        files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    const std::string generated = std::string(kOutDir) + "/";
    for (const std::string& rel : files) {
        // A hand-written recipe there stands for its picture all the same (a
        // twin of a recipe beside a manifest).
        if (skipGenerated && rel.compare(0, generated.size(), generated) == 0 && !EndsWith(rel, ".png.img")) continue;
        // A source tree's recipes stand for what they make.
        std::string made = rel;
        if (EndsWith(rel, ".png.img") || EndsWith(rel, ".jpg.img") || EndsWith(rel, ".wav.snd") ||
            EndsWith(rel, ".ogg.snd") || EndsWith(rel, ".ogv.vid"))
            made = rel.substr(0, rel.size() - 4);
        else if (EndsWith(rel, ".txt.utf8"))
            made = rel.substr(0, rel.size() - 5);
        else if (EndsWith(rel, ".xml.each"))
            made = rel.substr(0, rel.size() - 5);
        else if (EndsWith(rel, ".font")) {
            known.files.insert(rel.substr(0, rel.size() - 5) + ".xml");
            made = rel.substr(0, rel.size() - 5) + ".png";
        }
        known.files.insert(made);
        if (rel.compare(0, 5, "data/") != 0) continue;
        if (EndsWith(rel, ".xml")) ReadDefinitions(ReadAll(base / rel), rel, known);
        if (rel == "data/EN/texts.txt.utf8") ReadKeys(ReadAll(base / rel), false, known);
        if (rel == "data/EN/texts.txt") ReadKeys(ReadAll(base / rel), true, known);
    }
    return known;
}

// The minigames whose code loads the hit masks of some of their nodes
// (Model::LoadMask): the node's name begins with PREFIX and it lies below
// the node path UNDER ("" for either: any). A list search's things to find
// load theirs too (IsSearchObject). A minigame that comes to load masks adds
// its row here.
namespace {
const struct {
    const char* minigame;
    const char* under;
    const char* prefix;
} kMaskLoaders[] = {
    {"PaperCracked", "pp_bg", "pp_"},       // the torn paper's pieces
    {"MuseumCorridor", "mask/stroke", ""},  // the mask painting's spots
    {"GerbMG", "", "oskolki_"},             // the emblem jigsaw's fragments
};
}  // namespace

bool LoadsHitMask(const Manifest& m, const Node& n) {
    if (IsSearchObject(m, n)) return true;
    if (m.kind != ManifestKind::Minigame) return false;
    for (const auto& row : kMaskLoaders) {
        if (m.name != row.minigame) continue;
        const std::string under = row.under;
        if (!under.empty() && ("/" + n.Parent() + "/").find("/" + under + "/") == std::string::npos) continue;
        if (n.Name().compare(0, std::strlen(row.prefix), row.prefix) == 0) return true;
    }
    return false;
}

}  // namespace scenekit
