// The generator's diary pages: the clue and story texts of every chapter on
// the pages of the game's table.
#include "tools/scenekit/GenerateInternal.h"

#include <algorithm>

namespace scenekit::gen {

std::string Generator::DiaryKey(int chapter, const char* kind, int index) {
    return "ID_DIARY_CH" + std::to_string(chapter) + "_" + kind + "_" + std::to_string(index);
}

// A hand-written key "ID_DIARY_CH<N>_<KIND>_<n>": its chapter and number.
bool Generator::ParseDiaryKey(const std::string& key, const std::string& kind, int& chapter, int& index) {
    const std::string head = "ID_DIARY_CH";
    if (key.compare(0, head.size(), head) != 0) return false;
    size_t i = head.size();
    auto number = [&](int& out) {
        const size_t from = i;
        long long v = 0;
        for (; i < key.size() && key[i] >= '0' && key[i] <= '9' && i - from < 6; ++i) v = v * 10 + (key[i] - '0');
        out = static_cast<int>(v);
        return i > from;
    };
    if (!number(chapter)) return false;
    const std::string middle = "_" + kind + "_";
    if (key.compare(i, middle.size(), middle) != 0) return false;
    i += middle.size();
    return number(index) && i == key.size();
}

// The clue or story texts of every chapter: the manifests' lines (made
// into texts) and the keys of that form written by hand (the demo
// room's own), by chapter and number.
std::map<int, std::map<int, Generator::DiaryEntry>> Generator::DiaryTexts(bool clues) {
    const char* kind = clues ? "CL" : "ST";
    std::map<int, std::map<int, DiaryEntry>> all;
    for (const Manifest& m : tree_.manifests)
        for (const DiaryText& t : clues ? m.clues : m.stories) {
            const std::string key = DiaryKey(m.chapter, kind, t.index);
            const size_t before = faults_.size();
            texts_.Declared(key, CleanText(t.text), Where(m.file, t.line), faults_, m.file, t.line);
            if (faults_.size() == before) all[m.chapter][t.index] = {key, m.file, t.line};
        }
    const std::string table = "data/EN/texts.txt.utf8";
    for (const std::string& key : known_.texts) {
        int chapter = 0, index = 0;
        if (!ParseDiaryKey(key, kind, chapter, index)) continue;
        if (index >= kDiaryClues) {
            faults_.push_back({table, 0, "text " + Q(key) + " names " + (clues ? "clue " : "story entry ") +
                                             std::to_string(index) + ": the diary numbers them 0..19"});
            continue;
        }
        all[chapter][index] = {key, table, 0};
    }
    return all;
}

bool Generator::NeedModels(const std::vector<const char*>& models, const char* what, const std::string& file, int line) {
    bool ok = true;
    for (const char* model : models)
        if (!known_.models.count(model)) {
            faults_.push_back({file, line, std::string(what) + " need the model " + Q(model) + " of the data"});
            ok = false;
        }
    return ok;
}

// A line of the diary: the text on "DiaryLine", dark on the page.
Control Generator::DiaryLine(const std::string& name, const DiaryEntry& e, int x, int y, int h,
                             const std::string& path) {
    Control c;
    c.name = name;
    c.model = "DiaryLine";
    c.x = x;
    c.y = y;
    c.text = "$" + e.key;
    c.align = "LEFT|TOP|EXPAND";
    c.color = "FF3A2A1A";
    out_.textBoxes.push_back({e.file, e.line, "Diary", path + "/" + name, e.key, "small", kDiaryLineW, h, true});
    return c;
}

// The diary's pages: a chapter node "ch<d>" per diary chapter below
// "clues_open", its clues on the pages of the game's table ("pg<p>",
// each with its "photo"), a clue's place on its page by its rank among
// the page's numbers; a container per story chapter below "story_open",
// eight entries to a page in the order of their numbers.
void Generator::Diary() {
    const std::map<int, std::map<int, DiaryEntry>> clues = DiaryTexts(true), stories = DiaryTexts(false);
    std::ostringstream clueXml, storyXml;
    for (const auto& [chapter, list] : clues) {
        const DiaryEntry& first = list.begin()->second;
        const int diary = DiaryChapterOf(chapter);
        if (diary < 0) {
            faults_.push_back({first.file, first.line, "chapter " + std::to_string(chapter) +
                                                           " has clues, but the diary has chapters 0..8"});
            continue;
        }
        if (!NeedModels({"DiaryLine", "DiaryPhoto"}, "the diary's clues", first.file, first.line)) continue;
        Control node;
        node.name = "ch" + std::to_string(diary);
        std::map<int, Control> pages;
        for (const auto& [index, e] : list) {
            const int page = CluePageOf(diary, index);
            const auto rankOf = [&](int clue) {
                int r = 0;
                for (int i = 0; i < clue; ++i) r += CluePageOf(diary, i) == page ? 1 : 0;
                return r;
            };
            const int rank = rankOf(index);
            int onPage = 0;  // the places the page's written clues take
            for (const auto& other : list)
                if (CluePageOf(diary, other.first) == page) onPage = std::max(onPage, rankOf(other.first) + 1);
            if (rank >= kCluesPerPage) {
                faults_.push_back({e.file, e.line, "clue " + std::to_string(index) + " is number " +
                                                       std::to_string(rank + 1) + " of page " + std::to_string(page) +
                                                       " of the diary's chapter " + std::to_string(diary) +
                                                       ", which has room for " + std::to_string(kCluesPerPage)});
                continue;
            }
            Control& pg = pages[page];
            pg.name = "pg" + std::to_string(page);
            // Four on the left page, the rest on the right one below its
            // photo; a page of seven (the table has one) puts a fifth on
            // the left, closer together, as the right has room for two.
            const int leftCount = onPage > 6 ? 5 : 4, step = onPage > 6 ? 64 : 80, lineH = onPage > 6 ? 60 : 72;
            const bool left = rank < leftCount;
            const int x = left ? 130 : 430, y = left ? 100 + step * rank : 290 + 70 * (rank - leftCount);
            pg.children.push_back(DiaryLine("cl_" + std::to_string(index), e, x, y, left ? lineH : 60,
                                            "clues_open/" + node.name + "/" + pg.name));
        }
        for (auto& [page, pg] : pages) {
            Control photo;
            photo.name = "photo";
            photo.model = "DiaryPhoto";
            photo.x = 460;
            photo.y = 140;
            pg.children.push_back(photo);
            node.children.push_back(pg);
        }
        if (!node.children.empty()) WriteControl(clueXml, node, 2);
    }
    for (const auto& [chapter, list] : stories) {
        const DiaryEntry& first = list.begin()->second;
        const int story = StoryChapterOf(chapter);
        if (story < 0) {
            faults_.push_back({first.file, first.line, "chapter " + std::to_string(chapter) +
                                                           " has story entries, but the story has chapters 1..6"});
            continue;
        }
        if (!NeedModels({"DiaryLine"}, "the diary's story", first.file, first.line)) continue;
        Control container;
        container.name = std::to_string(story);
        std::map<int, Control> pages;
        for (const auto& [index, e] : list) {
            const int page = index / kStoryPerPage, slot = index % kStoryPerPage;
            Control& pg = pages[page];
            pg.name = "pg" + std::to_string(page);
            pg.children.push_back(DiaryLine("st_" + std::to_string(index), e, slot < 4 ? 130 : 430,
                                            100 + 80 * (slot % 4), 72, "story_open/" + container.name + "/" + pg.name));
        }
        for (auto& [page, pg] : pages) container.children.push_back(pg);
        WriteControl(storyXml, container, 2);
    }
    out_.diaryClues = clueXml.str();
    out_.diaryStory = storyXml.str();
}

}  // namespace scenekit::gen
