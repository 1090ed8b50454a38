// qhdatagen: makes the game's data tree from its sources.
//
//   qhdatagen [--fontgen PATH] [--mksnd PATH] [--mkogv PATH] [--scenes DIR] SRC OUT
//
// Walks the folders of SRC (files directly in SRC, such as its README, are
// not data; names starting with '.' are skipped) and writes into OUT:
//   NAME.png.img   picture recipe  -> NAME.png (RGBA PNG)
//   NAME.jpg.img   picture recipe  -> NAME.jpg (baseline JPEG, block means only)
//   NAME.font      font recipe     -> NAME.png + NAME.xml (through fontgen)
//   NAME.txt.utf8  strings table   -> NAME.txt (UTF-16LE, BOM, CR LF)
//   NAME.wav.snd   sound recipe    -> NAME.wav (through qh_mksnd)
//   NAME.ogg.snd   sound recipe    -> NAME.ogg (Ogg Vorbis, through qh_mksnd)
//   NAME.ogv.vid   video recipe    -> NAME.ogv (Ogg Theora of a drawn picture, through qh_mkogv)
//   NAME.xml.each  repeated panels -> NAME.xml (one "Panels" file, a fragment once per numbered item)
//   anything else                  -> copied as it is
// The scene manifests of SRC/scenes/ (ch<N>/, mg/, ui/ *.scn) are read first
// and packed never: the scene kit makes their panels, models, pictures,
// sounds, animations, tutorials, particles and clips under OUT/data/scenes/,
// adds their texts to data/EN/texts.txt, names the files in data/config.xml
// and puts the diary's pages into the panel of data/panels/diary.xml;
// picture recipes beside the manifests are drawn into OUT/data/scenes/ and the
// hit masks of `hit=alpha` nodes written to OUT/mask/ from their pictures.
// --scenes DIR reads the manifests from DIR instead (a test's own scenes
// over the demo's data).
// The recipe language is described in data/README.md. The same sources always
// give the same bytes. A fault prints "<file>:<line>: <reason>" and exits 1.
// --fontgen, --mksnd and --mkogv default to the fontgen, qh_mksnd and qh_mkogv
// programs beside this one; labels and fonts use DejaVu Sans.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/Fs.h"
#include "platform/sys/PngWrite.h"
#include "tools/qhdatagen/Each.h"
#include "tools/qhdatagen/Files.h"
#include "tools/qhdatagen/JpegWrite.h"
#include "tools/qhdatagen/Labels.h"
#include "tools/qhdatagen/Masks.h"
#include "tools/qhdatagen/Recipes.h"
#include "tools/scenekit/Generate.h"
#include "tools/scenekit/Manifest.h"

namespace fs = std::filesystem;

namespace {

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A fault already worded as "<where>: <reason>".
struct Failure {
    std::string message;
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Lower(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

enum class Kind { Picture, JpegPicture, Font, Strings, Sound, Video, Each, Copy };

struct Source {
    std::string rel;      // path below SRC, '/' separators
    std::string display;  // the path as messages name it
    Kind kind = Kind::Copy;
    std::string outRel;   // the main output below OUT (for a font: the atlas)
};

// The sources in byte order of their names, folder by folder.
void Walk(const fs::path& dir, const std::string& rel, bool top, std::vector<std::string>& files) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; it != end && !ec; it.increment(ec)) entries.push_back(*it);
    if (ec) throw Failure{dir.string() + ": cannot list the folder"};
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().string() < b.path().filename().string();
    });
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (top && name == "scenes") continue;  // the scene manifests: read by the scene kit
        if (entry.is_directory(ec))
            Walk(entry.path(), rel + name + "/", false, files);
        else if (!top && entry.is_regular_file(ec))
            files.push_back(rel + name);
    }
}

Source Classify(const std::string& rel, const std::string& display) {
    Source s{rel, display, Kind::Copy, rel};
    if (EndsWith(rel, ".img")) {
        if (!EndsWith(rel, ".png.img") && !EndsWith(rel, ".jpg.img"))
            throw Failure{display + ": picture recipes are named NAME.png.img or NAME.jpg.img"};
        s.kind = EndsWith(rel, ".jpg.img") ? Kind::JpegPicture : Kind::Picture;
        s.outRel = rel.substr(0, rel.size() - 4);
    } else if (EndsWith(rel, ".font")) {
        s.kind = Kind::Font;
        s.outRel = rel.substr(0, rel.size() - 5) + ".png";
    } else if (EndsWith(rel, ".utf8")) {
        if (!EndsWith(rel, ".txt.utf8")) throw Failure{display + ": strings tables are named NAME.txt.utf8"};
        s.kind = Kind::Strings;
        s.outRel = rel.substr(0, rel.size() - 5);
    } else if (EndsWith(rel, ".snd")) {
        if (!EndsWith(rel, ".wav.snd") && !EndsWith(rel, ".ogg.snd"))
            throw Failure{display + ": sound recipes are named NAME.wav.snd or NAME.ogg.snd"};
        s.kind = Kind::Sound;
        s.outRel = rel.substr(0, rel.size() - 4);
    } else if (EndsWith(rel, ".vid")) {
        if (!EndsWith(rel, ".ogv.vid")) throw Failure{display + ": video recipes are named NAME.ogv.vid"};
        s.kind = Kind::Video;
        s.outRel = rel.substr(0, rel.size() - 4);
    } else if (EndsWith(rel, ".each")) {
        if (!EndsWith(rel, ".xml.each")) throw Failure{display + ": repeated panels are named NAME.xml.each"};
        s.kind = Kind::Each;
        s.outRel = rel.substr(0, rel.size() - 5);
    }
    return s;
}

std::string ReadSource(const Source& s, const fs::path& root) {
    std::string text;
    if (!platform::ReadWholeFile((root / s.rel).string(), text)) throw Failure{s.display + ": cannot read"};
    return text;
}

Failure At(const Source& s, const qhdatagen::RecipeError& e) {
    return Failure{s.display + (e.Line() > 0 ? ":" + std::to_string(e.Line()) : std::string()) + ": " + e.what()};
}

void Write(const fs::path& path, const std::string& bytes) {
    if (!platform::WriteWholeFile(path.string(), bytes.data(), bytes.size())) throw Failure{path.string() + ": cannot write"};
}

// Draws a picture recipe into a canvas; faults name the source's lines.
std::unique_ptr<qhdatagen::Canvas> Draw(const Source& s, const std::string& recipe, qhdatagen::Labels& labels) {
    try {
        return qhdatagen::MakePicture(recipe, labels);
    } catch (const qhdatagen::RecipeError& e) {
        throw At(s, e);
    }
}

void WritePicture(const fs::path& target, const qhdatagen::Canvas& canvas) {
    std::string error;
    if (!platform::WritePngFile(target.string(), canvas.Pixels().data(), canvas.Width(), canvas.Height(), true,
                                &error))
        throw Failure{target.string() + ": " + error};
}

void Generate(const std::string& srcArg, const std::string& outArg, const std::string& fontgen,
              const std::string& mksnd, const std::string& mkogv, const std::string& scenesArg) {
    const fs::path src(srcArg), out(outArg);
    std::error_code ec;
    if (!fs::is_directory(src, ec)) throw Failure{srcArg + ": not a folder"};
    const fs::path srcFull = fs::weakly_canonical(src, ec), outFull = fs::weakly_canonical(out, ec);
    const std::string srcText = srcFull.string() + "/", outText = outFull.string() + "/";
    if (outText.compare(0, srcText.size(), srcText) == 0 || srcText.compare(0, outText.size(), outText) == 0)
        throw Failure{outArg + ": the output may not lie inside the sources, nor they in it"};

    std::string prefix = srcArg;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    std::vector<std::string> files;
    Walk(src, "", true, files);

    // Every output once: names are compared as the pack stores them, lower-cased.
    std::vector<Source> sources;
    std::map<std::string, std::string> made;
    for (const std::string& rel : files) {
        Source s = Classify(rel, prefix + "/" + rel);
        std::vector<std::string> outputs{s.outRel};
        if (s.kind == Kind::Font) outputs.push_back(s.outRel.substr(0, s.outRel.size() - 4) + ".xml");
        for (const std::string& o : outputs) {
            const auto [it, added] = made.emplace(Lower(o), s.display);
            if (!added) throw Failure{s.display + ": makes " + o + ", as " + it->second + " does"};
        }
        sources.push_back(std::move(s));
    }

    // The scene manifests come first: what they make joins the tree, the
    // strings table and the configuration.
    scenekit::Output scenes;
    bool hasStrings = false, hasConfig = false, hasDiary = false;
    const fs::path scenesDir = scenesArg.empty() ? src / "scenes" : fs::path(scenesArg);
    const std::string scenesShown = scenesArg.empty() ? prefix + "/scenes" : scenesArg;
    if (!scenesArg.empty() && !fs::is_directory(scenesDir, ec)) throw Failure{scenesArg + ": not a folder"};
    if (fs::is_directory(scenesDir, ec)) {
        std::vector<scenekit::Fault> faults;
        scenekit::Tree tree;
        scenekit::ParseTree(scenesDir.string(), tree, faults, scenesShown);
        if (faults.empty()) scenekit::Generate(tree, scenekit::ReadKnown(src.string(), true), scenes, faults);
        if (!faults.empty()) {
            std::string text;
            for (const scenekit::Fault& f : faults) text += (text.empty() ? "" : "\n") + f.Text();
            throw Failure{text};
        }
        std::vector<std::string> outputs;
        for (const scenekit::GeneratedFile& f : scenes.files) outputs.push_back(f.path);
        for (const scenekit::RecipeJob& j : scenes.pictures) outputs.push_back(j.path);
        for (const scenekit::RecipeJob& j : scenes.clips) outputs.push_back(j.path);
        for (const scenekit::MaskJob& j : scenes.masks) outputs.push_back(j.path);
        for (const std::string& o : outputs) {
            const auto [it, added] = made.emplace(Lower(o), scenesShown);
            if (!added) throw Failure{scenesShown + ": makes " + o + ", as " + it->second + " does"};
        }
    }
    for (const Source& s : sources) {
        hasStrings = hasStrings || s.rel == "data/EN/texts.txt.utf8";
        hasConfig = hasConfig || s.rel == "data/config.xml";
        hasDiary = hasDiary || s.rel == scenekit::kDiaryFile;
    }
    if (!scenes.texts.empty() && !hasStrings)
        throw Failure{scenesShown + ": the manifests' texts need " + prefix + "/data/EN/texts.txt.utf8"};
    if ((!scenes.early.empty() || !scenes.late.empty()) && !hasConfig)
        throw Failure{scenesShown + ": the generated files need " + prefix + "/data/config.xml to name them"};
    const bool diaryPages = !scenes.diaryClues.empty() || !scenes.diaryStory.empty();
    if (diaryPages && !hasDiary)
        throw Failure{scenesShown + ": the diary's pages need " + prefix + "/" + scenekit::kDiaryFile};

    qhdatagen::Labels labels(fontgen, kFont);
    qhdatagen::ScratchDir scratch;
    // The pictures the hit masks are made from, kept once drawn.
    std::map<std::string, std::unique_ptr<qhdatagen::Canvas>> maskPictures;
    for (const scenekit::MaskJob& j : scenes.masks) maskPictures[j.picture];
    auto keep = [&maskPictures](const std::string& path, std::unique_ptr<qhdatagen::Canvas> canvas) {
        auto it = maskPictures.find(path);
        if (it != maskPictures.end()) it->second = std::move(canvas);
    };
    for (const Source& s : sources) {
        const fs::path target = out / s.outRel;
        fs::create_directories(target.parent_path(), ec);
        if (ec) throw Failure{target.parent_path().string() + ": cannot make the folder"};
        switch (s.kind) {
            case Kind::Picture: {
                std::unique_ptr<qhdatagen::Canvas> canvas = Draw(s, ReadSource(s, src), labels);
                WritePicture(target, *canvas);
                keep(s.outRel, std::move(canvas));
                break;
            }
            case Kind::JpegPicture: {
                const std::unique_ptr<qhdatagen::Canvas> canvas = Draw(s, ReadSource(s, src), labels);
                Write(target, qhdatagen::EncodeBaselineJpeg(canvas->Pixels(), canvas->Width(), canvas->Height()));
                break;
            }
            case Kind::Video: {
                qhdatagen::VideoRecipe video;
                try {
                    video = qhdatagen::ReadVideoRecipe(ReadSource(s, src));
                } catch (const qhdatagen::RecipeError& e) {
                    throw At(s, e);
                }
                // The picture goes through a scratch file, never into the tree.
                const std::string folder = scratch.Path();
                if (folder.empty()) throw Failure{s.display + ": cannot make a scratch folder"};
                const fs::path picture = fs::path(folder) / "video.png";
                WritePicture(picture, *Draw(s, video.picture, labels));
                std::vector<std::string> args{"--picture", picture.string()};
                args.insert(args.end(), video.options.begin(), video.options.end());
                args.push_back(target.string());
                const bool made = qhdatagen::RunTool(mkogv, args);
                fs::remove(picture, ec);
                if (!made) throw Failure{s.display + ": the video writer failed (" + mkogv + ")"};
                break;
            }
            case Kind::Font: {
                qhdatagen::FontRecipe font;
                try {
                    font = qhdatagen::ReadFontRecipe(ReadSource(s, src));
                } catch (const qhdatagen::RecipeError& e) {
                    throw At(s, e);
                }
                const std::string xml = s.outRel.substr(0, s.outRel.size() - 4) + ".xml";
                std::vector<std::string> args{"--ttf",   kFont,
                                              "--px",    std::to_string(font.px),
                                              "--codes", font.codes,
                                              "--texture", font.texture.empty() ? s.outRel : font.texture,
                                              "--png",   target.string(),
                                              "--xml",   (out / xml).string()};
                if (font.hasDy) {
                    args.push_back("--dy");
                    args.push_back(std::to_string(font.dy));
                }
                if (font.strike) {
                    args.push_back("--strike");
                    args.push_back(std::to_string(font.strike));
                }
                if (!qhdatagen::RunTool(fontgen, args)) throw Failure{s.display + ": the font generator failed"};
                break;
            }
            case Kind::Strings: {
                std::string table, utf8 = ReadSource(s, src);
                if (s.rel == "data/EN/texts.txt.utf8" && !scenes.texts.empty()) {
                    if (!utf8.empty() && utf8.back() != '\n') utf8 += '\n';
                    for (const scenekit::TextEntry& t : scenes.texts) utf8 += t.key + ";" + t.value + "\n";
                }
                try {
                    table = qhdatagen::MakeStringsTable(utf8);
                } catch (const qhdatagen::RecipeError& e) {
                    throw At(s, e);
                }
                Write(target, table);
                break;
            }
            case Kind::Sound:
                // qh_mksnd names the line of a bad recipe itself.
                if (!qhdatagen::RunTool(mksnd, {"--recipe", (src / s.rel).string(), target.string()}))
                    throw Failure{s.display + ": the sound writer failed (" + mksnd + ")"};
                break;
            case Kind::Each: {
                std::string panels;
                try {
                    panels = qhdatagen::ExpandEach(ReadSource(s, src));
                } catch (const qhdatagen::RecipeError& e) {
                    throw At(s, e);
                }
                Write(target, panels);
                break;
            }
            case Kind::Copy:
                if (s.rel == "data/config.xml" && (!scenes.early.empty() || !scenes.late.empty())) {
                    std::string config;
                    if (!scenekit::AddToConfig(ReadSource(s, src), scenes, config))
                        throw Failure{s.display + ": no Loading element to place the generated files by"};
                    Write(target, config);
                } else if (s.rel == scenekit::kDiaryFile && diaryPages) {
                    std::string panels;
                    if (!scenekit::AddToDiary(ReadSource(s, src), scenes, panels))
                        throw Failure{s.display + ": no \"clues_open\" and \"story_open\" controls with room for "
                                                  "the diary's pages"};
                    Write(target, panels);
                } else {
                    Write(target, ReadSource(s, src));
                }
                break;
        }
    }

    // What the scene manifests made.
    for (const scenekit::GeneratedFile& f : scenes.files) {
        fs::create_directories((out / f.path).parent_path(), ec);
        Write(out / f.path, f.bytes);
    }
    for (const scenekit::RecipeJob& j : scenes.pictures) {
        fs::create_directories((out / j.path).parent_path(), ec);
        // A recipe beside a manifest names its own lines in a fault.
        const std::string shown = j.source.empty() ? scenesShown + ": " + j.path : j.source;
        std::unique_ptr<qhdatagen::Canvas> canvas = Draw(Source{j.path, shown, Kind::Picture, j.path}, j.recipe, labels);
        WritePicture(out / j.path, *canvas);
        keep(j.path, std::move(canvas));
    }
    for (const scenekit::MaskJob& j : scenes.masks) {
        const qhdatagen::Canvas* picture = maskPictures[j.picture].get();
        if (!picture)
            throw Failure{j.where + ": hit=alpha needs a picture drawn from a recipe, and \"" + j.picture +
                          "\" is none"};
        if (j.w < 1 || j.h < 1 || j.w > 32767 || j.h > 32767)
            throw Failure{j.where + ": a hit mask is 1..32767 cells wide and high"};
        fs::create_directories((out / j.path).parent_path(), ec);
        Write(out / j.path, qhdatagen::MaskFile(*picture, j.x, j.y, j.w, j.h));
    }
    for (const scenekit::RecipeJob& j : scenes.clips) {
        const Source clip{j.path, scenesShown + ": " + j.path, Kind::Video, j.path};
        qhdatagen::VideoRecipe video;
        try {
            video = qhdatagen::ReadVideoRecipe(j.recipe);
        } catch (const qhdatagen::RecipeError& e) {
            throw At(clip, e);
        }
        const std::string folder = scratch.Path();
        if (folder.empty()) throw Failure{clip.display + ": cannot make a scratch folder"};
        const fs::path picture = fs::path(folder) / "video.png";
        WritePicture(picture, *Draw(clip, video.picture, labels));
        fs::create_directories((out / j.path).parent_path(), ec);
        std::vector<std::string> args{"--picture", picture.string()};
        args.insert(args.end(), video.options.begin(), video.options.end());
        args.push_back((out / j.path).string());
        const bool ok = qhdatagen::RunTool(mkogv, args);
        fs::remove(picture, ec);
        if (!ok) throw Failure{clip.display + ": the video writer failed (" + mkogv + ")"};
    }
}

int Usage() {
    std::fprintf(stderr, "usage: qhdatagen [--fontgen PATH] [--mksnd PATH] [--mkogv PATH] [--scenes DIR] SRC OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string fontgen, mksnd, mkogv, scenes;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--fontgen" && i + 1 < args.size())
            fontgen = args[++i];
        else if (args[i] == "--mksnd" && i + 1 < args.size())
            mksnd = args[++i];
        else if (args[i] == "--mkogv" && i + 1 < args.size())
            mkogv = args[++i];
        else if (args[i] == "--scenes" && i + 1 < args.size())
            scenes = args[++i];
        else if (!args[i].empty() && args[i][0] != '-')
            paths.push_back(args[i]);
        else
            return Usage();
    }
    if (paths.size() != 2) return Usage();
    const std::string self = platform::ModulePath();
    const size_t slash = platform::LastSeparator(self);
    const std::string here = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    if (fontgen.empty()) fontgen = here + "/fontgen";
    if (mksnd.empty()) mksnd = here + "/qh_mksnd";
    if (mkogv.empty()) mkogv = here + "/qh_mkogv";
    try {
        Generate(paths[0], paths[1], fontgen, mksnd, mkogv, scenes);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", f.message.c_str());
        return 1;
    }
    return 0;
}
