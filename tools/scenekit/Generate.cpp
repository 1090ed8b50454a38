// The generator: the data every manifest makes (Generate.h). Here the run,
// the checks across manifests and the output files; its other parts are
// named in GenerateInternal.h.
#include "tools/scenekit/Generate.h"

#include <cstdio>

#include "tools/scenekit/GenerateInternal.h"
#include "tools/scenekit/Pictures.h"

namespace scenekit {

// Turns the parsed manifests into the files, picture recipes and texts of an Output, and splices
// the results into the game's config and diary panels. Generate clears the Output and runs a
// Generator, whose passes share member sets (models, panels, animations, sounds, texts) that
// Finish writes out at the end. A problem is added to the fault list and the run goes on, so one
// run can report many. Finish also sorts the data files into early and late lists; AddToConfig
// turns these into Data lines before and after the Loading element, while AddToDiary inserts the
// diary XML. Both need an Output that Generate has filled.
const char kOutDir[] = "data/scenes";
const char kDiaryFile[] = "data/panels/diary.xml";
const int kScreenWidth = 800, kScreenHeight = 600;

namespace gen {

// Runs the passes in a fixed order over shared members. CheckPlays reads the animation sets, so it
// must follow the passes that fill them, and Finish comes last because it writes out what has been
// gathered; a pass added after it would not reach those files.
void Generator::Run() {
    // `text` lines first: they win over every default.
    for (const Manifest& m : tree_.manifests)
        for (const Text& t : m.texts)
            texts_.Declared(t.id, CleanText(t.value), Where(m.file, t.line), faults_, m.file, t.line);
    // Zones' spoken lines go in as declared texts too, under an id built from manifest and node,
    // before the building passes below.
    for (const Manifest& m : tree_.manifests)
        for (const Node& n : m.nodes)
            if (!n.say.empty())
                texts_.Declared(ZoneLineId(m, n), CleanText(n.say), Where(m.file, n.line), faults_, m.file, n.line);
    CheckEdges();
    CloseupEdges();
    BesideRecipes();
    // A manifest can give two panel names; an empty one means it has no such panel and is skipped.
    // A name already in the hand-written data is a fault, since two definitions would compete for
    // it.
    for (const Manifest& m : tree_.manifests)
        for (const std::string& panel : {m.PanelName(), m.MainPanelName()})
            if (!panel.empty() && known_.panels.count(panel))
                faults_.push_back({m.file, m.line, "panel " + Q(panel) +
                                                       " is also written by hand in the data: one of them goes"});
    for (const Manifest& m : tree_.manifests) {
        switch (m.kind) {
            case ManifestKind::Scene: Scene(m); break;
            case ManifestKind::Minigame: Minigame(m); break;
            case ManifestKind::Panel: UiPanel(m); break;
        }
    }
    // A second loop of its own, so that each manifest's own content is built before the first Uses
    // call.
    for (const Manifest& m : tree_.manifests) Uses(m);
    CheckPlays();
    Diary();
    Slides();
    Finish();
}

// Gives the model set of a chapter, filling in its block, folder and output on first use. An unset
// `out` pointer marks a set the map has just created. Asking is enough to create the entry, and
// Finish then writes a models.xml for that chapter even if no model was added.
ModelSet& Generator::Chapter(int chapter) {
    ModelSet& set = chapters_[chapter];
    if (!set.out) {
        set.block = ChapterBlock(chapter);
        set.folder = std::string(kOutDir) + "/ch" + std::to_string(chapter) + "/gfx";
        set.out = &out_;
    }
    return set;
}

// Looks in the hand-written panels, then the names the manifests declare, then the panels made so
// far. Manifest names come straight from the tree, so a panel counts as known before its manifest
// is built; the answer from the made panels depends on when the question is asked.
bool Generator::PanelKnown(const std::string& name) const {
    if (known_.panels.count(name)) return true;
    for (const Manifest& m : tree_.manifests)
        if (m.PanelName() == name || m.MainPanelName() == name) return true;
    return madePanels_.count(name) > 0;
}

void Generator::CheckEdges() {
    for (const Manifest& m : tree_.manifests)
        for (const Way& w : m.ways) {
            // A minigame is looked up by name alone, with no chapter, while a way with another
            // verb must find its scene from the manifest's own chapter.
            const bool ok = w.verb == "gomg" ? tree_.Find(ManifestKind::Minigame, w.target) != nullptr
                                             : tree_.FindScene(w.target, m.chapter) != nullptr;
            if (!ok)
                faults_.push_back({m.file, w.line,
                                   "\"" + w.NodeName() + "\" leads to \"" + w.target + "\", which no " +
                                       (w.verb == "gomg" ? "minigame" : "chapter " + std::to_string(m.chapter) +
                                                                            " scene") +
                                       " manifest declares"});
        }
}

// A close-up opens in the close-ups' frame through a "gomini" way; a
// scene that is none is gone to by "goto".
void Generator::CloseupEdges() {
    for (const Manifest& m : tree_.manifests) {
        // Reported once for each close-up manifest, on the manifest's own line, even when no way
        // leads to it.
        if (m.closeup && !known_.panels.count(kCloseupFrame))
            faults_.push_back({m.file, m.line, std::string("a close-up opens in the frame \"") + kCloseupFrame +
                                                   "\", which the data does not define"});
        for (const Way& w : m.ways) {
            // Minigame ways give null here and are skipped, as a minigame is neither a close-up
            // nor a scene. Verbs other than "goto" and "gomini" pass both tests below.
            const Manifest* to = w.verb == "gomg" ? nullptr : tree_.FindScene(w.target, m.chapter);
            if (!to) continue;  // CheckEdges names a way to nowhere
            if (to->closeup && w.verb == "goto")
                faults_.push_back({m.file, w.line, "\"" + w.NodeName() + "\" goes to the close-up \"" + w.target +
                                                       "\", which opens in its frame by 'gomini'"});
            else if (!to->closeup && w.verb == "gomini")
                faults_.push_back({m.file, w.line, "\"" + w.NodeName() + "\" opens \"" + w.target +
                                                       "\" in the close-ups' frame, but it is no close-up "
                                                       "('scene " + w.target + " " + std::to_string(m.chapter) +
                                                       " closeup')"});
        }
    }
}

// `play=ANIM` starts an animation the data has or the manifests make.
void Generator::CheckPlays() {
    for (const Manifest& m : tree_.manifests)
        for (const Node& n : m.nodes)
            if (!n.play.empty() && !known_.anims.count(n.play) && !anims_.count(n.play) &&
                !defaultAnims_.count(n.play))
                faults_.push_back({m.file, n.line, "\"" + n.Name() + "\" plays \"" + n.play +
                                                       "\", which neither the data nor an 'anim' or 'uses anim' "
                                                       "line makes"});
}

// Writes the gathered sets as files and registers the XML data files as early or late. An empty
// set writes no file and gets no entry, so the config does not name a file that was not made. A
// new kind of data file needs both steps: pushed to `files`, and listed in `early` or `late`.
void Generator::Finish() {
    const std::string dir = kOutDir;
    for (auto& [chapter, set] : chapters_) {
        const std::string ch = "ch" + std::to_string(chapter);
        out_.files.push_back({dir + "/" + ch + "/models.xml",
                              WriteModels(set.models, "Chapter " + std::to_string(chapter) +
                                                          "'s scene pictures (texture block " +
                                                          std::to_string(set.block) + "), made from data/scenes/" + ch +
                                                          "/ and data/scenes/mg/")});
        out_.late.push_back(dir + "/" + ch + "/models.xml");
    }
    // Items and shared pictures go into one file, items first. It is listed as early, so its Data
    // line stands before the Loading element, unlike the chapters' models.
    if (!items_.models.empty() || !shared_.models.empty()) {
        std::vector<std::string> all = items_.models;
        all.insert(all.end(), shared_.models.begin(), shared_.models.end());
        out_.files.push_back({dir + "/items.xml",
                              WriteModels(all, "The items' icons and the front-end panels' pictures (texture "
                                               "block 0x200), made from the scene manifests")});
        out_.early.push_back(dir + "/items.xml");
    }
    if (!anims_.empty() || !defaultAnims_.empty() || !panelFades_.empty()) {
        // Works on a copy that starts with the declared animations; default names only fill the
        // gaps, so a declared animation keeps its own kind and length.
        std::map<std::string, Anim> all = anims_;
        for (const std::string& name : defaultAnims_) {
            if (all.count(name)) continue;
            // The name becomes part of a file path below, so one with a dot, slash, backslash or
            // space gets no file.
            if (name.find_first_of("./\\ ") != std::string::npos) continue;
            Anim a;
            a.name = name;
            a.secs = 1;
            a.kind = UsedAnimKind(name);
            all[name] = a;
        }
        std::ostringstream list;
        list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- The scene manifests' animations. -->\n<Animations>\n";
        for (const auto& [name, a] : all) {
            const std::string file = dir + "/anim/" + name + ".xml";
            list << "  <Animation" << A("name", file) << "/>\n";
            // The chain is named after its file (as the list names it, case kept).
            out_.files.push_back({file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Splines" +
                                            (a.loop ? A("loop", "true") : std::string()) + ">\n  " + Spline(a) +
                                            "\n</Splines>\n"});
        }
        // Panel fades share the folder and the list with the animations above but keep their
        // length in milliseconds, which PanelFadeSpline turns into seconds.
        for (const auto& [name, ms] : panelFades_) {
            const std::string file = dir + "/anim/" + name + ".xml";
            list << "  <Animation" << A("name", file) << "/>\n";
            out_.files.push_back({file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Splines>\n  " +
                                            PanelFadeSpline(ms) + "\n</Splines>\n"});
        }
        list << "</Animations>\n";
        out_.files.push_back({dir + "/anims.xml", list.str()});
        out_.late.push_back(dir + "/anims.xml");
    }
    if (!particles_.empty()) {
        const std::string dot = dir + "/gfx/particle.png";
        out_.pictures.push_back({dot, ParticleRecipe()});
        std::ostringstream x;
        x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- The scene manifests' particle effects: bursts "
             "and steady streams of soft dots. -->\n<Particles>\n";
        // The flag picks between two shapes: a burst has intensity 400 with a limit of 40, a
        // stream has intensity 40 with a limit of 60. The burst also gets the shorter lifetime and
        // the faster upward velocity.
        for (const auto& [name, burst] : particles_) {
            const Rgb c = NameColour(name);
            char col[16];
            // Six hex digits without alpha: 255, 128, 0 gives FF8000. The lines below put the
            // alpha in front, from FF through C0 and 60 down to 00, so a dot ends fully
            // see-through as FF8000 with alpha 00.
            std::snprintf(col, sizeof col, "%02X%02X%02X", c.r, c.g, c.b);
            x << "  <Particle" << A("name", name) << A("limit", burst ? 40 : 60) << A("intensity", burst ? 400 : 40)
              << A("blend", "ADDITIVE") << A("texture", dot) << A("sort", kParticleSort) << ">\n";
            x << "    <begin time=\"0.1\" color=\"FF" << col << "\" size=\"8\"/>\n";
            x << "    <middle time=\"0.5\" color=\"C0" << col << "\" size=\"10\"/>\n";
            x << "    <end time=\"0.9\" color=\"60" << col << "\" size=\"6\"/>\n";
            x << "    <last color=\"00" << col << "\"/>\n";
            x << "    <lifetime val=\"" << (burst ? "0.6" : "0.8") << "\" delta=\"0.3\"/>\n";
            x << "    <velocity x=\"0\" y=\"" << (burst ? "-60" : "-30")
              << "\" mina=\"-3.14\" maxa=\"3.14\" delta=\"0.5\" velocity_type=\"NORMAL\"/>\n";
            x << "  </Particle>\n";
        }
        x << "</Particles>\n";
        out_.files.push_back({dir + "/particles.xml", x.str()});
        out_.late.push_back(dir + "/particles.xml");
    }
    if (!sounds_.empty()) {
        std::ostringstream x;
        x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- The scene manifests' sounds, each on one of eight "
             "short tones (by a hash of its name). -->\n<Audio>\n  <Sounds>\n";
        // Collects the tones in use, so each wave file is written once however many sounds share
        // it, and unused tones are not written.
        std::set<int> tones;
        for (const std::string& name : sounds_) {
            // Gives 1 to 8, the range ToneWav expects: a hash of 13 leaves 5 and so picks tone 6.
            // The same name keeps its tone between runs as long as the hash stays the same.
            const int tone = static_cast<int>(NameHash(name) % 8) + 1;
            tones.insert(tone);
            x << "    <Sound" << A("name", name) << A("filename", dir + "/sound/tone" + std::to_string(tone) + ".wav")
              << A("multi", 2) << "/>\n";
        }
        x << "  </Sounds>\n</Audio>\n";
        out_.files.push_back({dir + "/sounds.xml", x.str()});
        out_.early.push_back(dir + "/sounds.xml");  // sounds are read before the loading panel
        for (int tone : tones) out_.files.push_back({dir + "/sound/tone" + std::to_string(tone) + ".wav", ToneWav(tone)});
    }
    for (auto& [chapter, panels] : chapterPanels_) {
        const std::string ch = "ch" + std::to_string(chapter);
        out_.files.push_back({dir + "/" + ch + "/panels.xml",
                              WritePanels(panels, "Chapter " + std::to_string(chapter) +
                                                      "'s scenes and minigames, made from their manifests")});
        out_.late.push_back(dir + "/" + ch + "/panels.xml");
    }
    // A copy, so that adding the movie panels leaves the member list as it was; they follow the
    // front-end panels in the file.
    std::vector<PanelOut> ui = uiPanels_;
    ui.insert(ui.end(), moviePanels_.begin(), moviePanels_.end());
    if (!ui.empty()) {
        out_.files.push_back({dir + "/ui.xml", WritePanels(ui, "Front-end panels, tutorials' and dialogs' "
                                                               "panels and movies, made from the manifests")});
        out_.late.push_back(dir + "/ui.xml");
    }
    if (!tutorials_.empty()) {
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- The manifests' tutorials and dialogs. "
                        "-->\n<Tutorials>\n";
        for (const std::string& t : tutorials_) x += t;
        x += "</Tutorials>\n";
        out_.files.push_back({dir + "/tutorials.xml", x});
        out_.late.push_back(dir + "/tutorials.xml");
    }
    // Follows the order list rather than the map, so the texts come out in the order it recorded.
    for (const std::string& key : texts_.order) out_.texts.push_back(texts_.entries[key]);
}

// Writes one animation as a Spline element. Point times run from 0 to 1 as a share of the `time`
// attribute, so the same points serve a length of any number of seconds.
std::string Generator::Spline(const Anim& a) {
    const std::string time = A("time", Num(a.secs));
    switch (a.kind) {
        case AnimKind::FadeIn:
            return "<Spline type=\"color\" clrtype=\"alpha\"" + time +
                   "><Point t=\"0\" x=\"00FFFFFF\"/><Point t=\"1\" x=\"FFFFFFFF\"/></Spline>";
        case AnimKind::FadeOut:
            return "<Spline type=\"color\" clrtype=\"alpha\"" + time +
                   "><Point t=\"0\" x=\"FFFFFFFF\"/><Point t=\"1\" x=\"00FFFFFF\"/></Spline>";
        case AnimKind::Pulse:
            // Starts and ends solid with a dip to alpha 50 (hex) halfway, so a looped pulse joins
            // without a jump.
            return "<Spline type=\"color\" clrtype=\"alpha\"" + time +
                   "><Point t=\"0\" x=\"FFFFFFFF\"/><Point t=\"0.5\" x=\"50FFFFFF\"/><Point t=\"1\" "
                   "x=\"FFFFFFFF\"/></Spline>";
        case AnimKind::Move:
            return "<Spline type=\"mod_position\"" + time + "><Point t=\"0\" x=\"0\" y=\"0\"/><Point t=\"1\"" +
                   A("x", a.dx) + A("y", a.dy) + "/></Spline>";
        case AnimKind::Turn:
            // The manifest gives degrees and the spline holds radians: 90 becomes about 1.5708.
            return "<Spline type=\"rotation\"" + time + "><Point t=\"0\" x=\"0\"/><Point t=\"1\"" +
                   A("x", Num(a.deg * 3.14159265358979 / 180.0)) + "/></Spline>";
    }
    // Reached only by a kind that has no case above; a new kind needs its own case, or its file
    // holds an empty Splines element.
    return std::string();
}

// A panel's opening fade of `ms` milliseconds: solid after its first
// quarter second (or at its end, if shorter), then held, so that what the
// panel shows over a scene stays see-through only as it comes in, however
// long the panel waits on its fade's end.
std::string Generator::PanelFadeSpline(long long ms) {
    // The share of the whole time at which the panel is solid. With a quarter second of fade, 1000
    // ms gives 0.25; 200 ms is shorter than the fade and gives 1.0. A length of 0 also takes the
    // second branch, so nothing is divided by zero.
    const double solid = ms > kPanelFadeInMs ? static_cast<double>(kPanelFadeInMs) / static_cast<double>(ms) : 1.0;
    std::string spline = "<Spline type=\"color\" clrtype=\"alpha\"" + A("time", Num(static_cast<double>(ms) / 1000.0)) +
                         "><Point t=\"0\" x=\"00FFFFFF\"/><Point" + A("t", Num(solid)) + " x=\"FFFFFFFF\"/>";
    // The hold needs a closing point at 1. When the fade already ends there, a second point would
    // repeat the same time.
    if (solid < 1.0) spline += "<Point t=\"1\" x=\"FFFFFFFF\"/>";
    return spline + "</Spline>";
}

// What `uses anim NAME` makes when the data lacks it: a 1-s pulse, but
// for the names the game gives a fixed meaning (the table in
// data/README.md, "Scene manifests").
AnimKind Generator::UsedAnimKind(const std::string& name) {
    static const struct {
        const char* name;
        AnimKind kind;
    } kFixed[] = {{"hide", AnimKind::FadeOut}, {"show", AnimKind::FadeIn}};
    for (const auto& f : kFixed)
        if (name == f.name) return f.kind;
    return AnimKind::Pulse;
}

// A short tone: 0.15 s of a triangle wave, 22050 Hz, 16-bit mono, faded
// in and out; integer arithmetic, so the same bytes everywhere.
std::string Generator::ToneWav(int tone) {
    // 22050 * 15 / 100 is 3307 whole samples, more than the two 441-sample fades together, so
    // these never overlap.
    const int rate = 22050, samples = rate * 15 / 100;
    static const int kPeriods[8] = {84, 75, 67, 63, 56, 50, 45, 42};  // samples per wave, about C5..C6
    // Tones count from 1, and 9 would wrap round to the first period; 0 would index before the
    // table, so callers must pass 1 or more.
    const int period = kPeriods[(tone - 1) % 8];
    std::string data;
    for (int i = 0; i < samples; ++i) {
        const int phase = i % period;
        // With a period of 84 a quarter is 21: the wave climbs from 0 to 8000 at phase 21, falls
        // through 0 at 42 to -8000 at 63, then climbs back. A period of 75 has a quarter of 18,
        // and the last stretch takes the remaining 21 samples, which is why its divisor is the
        // rest of the period and not a quarter.
        const int quarter = period / 4;
        int v;  // -8000..8000
        if (phase < quarter)
            v = phase * 8000 / quarter;
        else if (phase < 3 * quarter)
            v = 8000 - (phase - quarter) * 16000 / (2 * quarter);
        else
            v = -8000 + (phase - 3 * quarter) * 8000 / (period - 3 * quarter);
        const int fade = 441;  // 20 ms
        // The first sample becomes 0 and the last keeps 1/441 of its height, so the tone starts
        // and stops without a click.
        if (i < fade) v = v * i / fade;
        if (samples - i < fade) v = v * (samples - i) / fade;
        // Going through the signed 16-bit type keeps the two's complement bits of a negative
        // value, and the unsigned result makes the shift below plain: -2 is FFFE, written as FE
        // then FF, low byte first as WAV needs.
        const auto s = static_cast<uint16_t>(static_cast<int16_t>(v));
        data += static_cast<char>(s & 0xFF);
        data += static_cast<char>(s >> 8);
    }
    // Low byte first, whatever the byte order of the machine: 22050 is 5622 in hex and gives the
    // bytes 22 56 00 00.
    auto u32 = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    auto u16 = [](uint32_t v) {
        std::string s(2, '\0');
        s[0] = static_cast<char>(v & 0xFF);
        s[1] = static_cast<char>((v >> 8) & 0xFF);
        return s;
    };
    // The RIFF size leaves out its own first 8 bytes. The 36 is "WAVE" (4), the format chunk (8 +
    // 16) and the data chunk's header (8); with 6614 bytes of samples it says 6650.
    std::string wav = "RIFF" + u32(static_cast<uint32_t>(36 + data.size())) + "WAVE";
    // Chunk length 16, PCM, one channel, samples per second, bytes per second (two per sample),
    // bytes per sample frame, bits per sample. A change of sample width or channel count must
    // change the last three together.
    wav += "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
    wav += "data" + u32(static_cast<uint32_t>(data.size())) + data;
    return wav;
}

}  // namespace gen

// Lists what a search asks for, each key with its number of objects, in order of first appearance.
// A manifest without a Labels pool is no search and gives an empty list.
std::vector<std::pair<std::string, int>> SearchKeys(const Manifest& m) {
    std::vector<std::pair<std::string, int>> keys;
    bool search = false;
    for (const Pool& p : m.pools) search = search || p.kind == PoolKind::Labels;
    if (!search) return keys;
    auto add = [&](const std::string& name) {
        // Names that agree up to their first '_' share a key: "cup_1" and "cup_2" give "cup" with
        // a count of 2. A name that begins with '_' is kept whole, as its key would otherwise be
        // empty.
        const size_t cut = name.find('_');
        const std::string key = cut == std::string::npos || cut == 0 ? name : name.substr(0, cut);
        for (auto& k : keys)
            if (k.first == key) {
                ++k.second;
                return;
            }
        keys.push_back({key, 1});
    };
    // Only top-level nodes count: the main node and nodes with a parent are left out, as are those
    // KindOf does not class as objects.
    for (const Node& n : m.nodes)
        if (!n.main && n.Parent().empty() && gen::KindOf(n.Name(), !n.actions.empty()) == gen::Kind::Object) add(n.Name());
    // Each member of a pool counts as one object under its own node name. The Labels pool is
    // passed over, since it marks the search and is not something to find.
    for (const Pool& p : m.pools) {
        if (p.kind == PoolKind::Labels) continue;
        for (int i = 0; i < p.count; ++i) add(p.NodeName(i));
    }
    return keys;
}

// Applies the node test of SearchKeys to a single node, and also asks for a scene manifest, which
// SearchKeys does not. The shared conditions must change in both places, or the listed keys and
// the objects that count as searchable drift apart.
bool IsSearchObject(const Manifest& m, const Node& n) {
    bool search = false;
    for (const Pool& p : m.pools) search = search || p.kind == PoolKind::Labels;
    return search && m.kind == ManifestKind::Scene && !n.main && n.Parent().empty() &&
           gen::KindOf(n.Name(), !n.actions.empty()) == gen::Kind::Object;
}

// One bit per chapter: 1 gives 1, 3 gives 4, 16 gives 0x8000. Other chapters give 0, which also
// keeps the shift within range.
unsigned ChapterBlock(int chapter) { return chapter >= 1 && chapter <= 16 ? 1u << (chapter - 1) : 0u; }

// Discards what `out` held but appends to `faults`, so faults from earlier steps stay and do not
// affect the result. True means this run added none; on false `out` is still filled.
bool Generate(const Tree& tree, const Known& known, Output& out, std::vector<Fault>& faults) {
    const size_t before = faults.size();
    out = Output();
    gen::Generator(tree, known, out, faults).Run();
    return faults.size() == before;
}

bool AddToDiary(const std::string& panels, const Output& out, std::string& result) {
    result = panels;
    // Right after each control's start tag, on lines of their own.
    const std::pair<const char*, const std::string*> into[] = {{"clues_open", &out.diaryClues},
                                                              {"story_open", &out.diaryStory}};
    for (const auto& [name, xml] : into) {
        // Nothing to insert means the control need not exist. It also keeps `size() - 1` below
        // from wrapping round on an empty string.
        if (xml->empty()) continue;
        // The closing quote is part of the search, so a control whose name merely begins the same
        // way does not match.
        const size_t at = result.find("<PanelControl name=\"" + std::string(name) + "\"");
        if (at == std::string::npos) return false;
        const size_t end = result.find('>', at);
        // A self-closing tag has no inside to insert into, so it counts as a failure. On false
        // `result` may already hold the first insertion and must not be used.
        if (end == std::string::npos || result[end - 1] == '/') return false;
        // The last character, expected to be the XML's closing newline, is dropped because a
        // newline is put in front instead; the text that followed the tag then carries on straight
        // after the insertion.
        result.insert(end + 1, "\n" + xml->substr(0, xml->size() - 1));
    }
    return true;
}

bool AddToConfig(const std::string& config, const Output& out, std::string& result) {
    const size_t loading = config.find("<Loading");
    if (loading == std::string::npos) return false;
    // When Loading stands on the first line, rfind returns npos, and adding 1 wraps to 0, the
    // start of the text.
    const size_t lineStart = config.rfind('\n', loading) + 1;
    // Whatever precedes the element on its line is copied in front of each new line, so that part
    // should be white space only.
    const std::string indent = config.substr(lineStart, loading - lineStart);
    std::string early, late;
    for (const std::string& f : out.early) early += indent + "<Data name=\"" + gen::Esc(f) + "\"/>\n";
    for (const std::string& f : out.late) late += indent + "<Data name=\"" + gen::Esc(f) + "\"/>\n";
    // The late ones after the last Data element.
    size_t lastData = config.rfind("<Data ");
    // Without a Data element after Loading, the late lines go right below the line where Loading
    // starts. This also keeps the late position from falling before the early one.
    if (lastData == std::string::npos || lastData < loading) lastData = loading;
    const size_t afterLast = config.find('\n', lastData);
    // If the last line has no newline, the late lines are appended at the very end of the text.
    const size_t insertLate = afterLast == std::string::npos ? config.size() : afterLast + 1;
    // Cuts the pieces from the unchanged `config`, so both positions stay valid although the early
    // lines make the result longer. `result` is set only here; on failure it keeps its old value.
    result = config.substr(0, lineStart) + early + config.substr(lineStart, insertLate - lineStart) + late +
             config.substr(insertLate);
    return true;
}

}  // namespace scenekit
