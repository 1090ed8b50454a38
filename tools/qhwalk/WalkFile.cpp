// The walk driver's walk files: their lines with the includes in place, the
// first step's seed, which steps' frames are drawn, the steps run in turn,
// and the verdict with the report.
#include "tools/qhwalk/Walk.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/qhwalk/WalkInternal.h"

namespace walk {

namespace {

// Counts the files open at once, the outermost included: the eighth file in a chain is still read,
// but an include inside it fails.
constexpr size_t kIncludeDepth = 8;

// The folder part of a path, to which an include is relative: `walks/a.walk` gives `walks`, and a
// bare `a.walk` gives `.`.
std::string Dir(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// Appends the file's lines to `out`, calling itself at each include so that the included lines
// land where the include stood. `stack` holds the files being read, outermost first. It is popped
// only on success: a failure ends the whole read, so what is left on it no longer matters.
bool Walk::ReadWalk(const std::string& path, const std::string& from, std::vector<std::string>& stack,
                    std::vector<WalkLine>& out) {
    std::ifstream in(path);
    if (!in) return Fail("a walk file " + path, "none");
    if (!from.empty()) {
        // From the first line `label FROM` on, looked for through the file's
        // own includes too: the set-up before it is the including walk's.
        const std::string at = where_, step = step_;
        // The inner call passes an empty label, so it reads the file plainly and does the push and
        // pop itself. The whole file must read without failure, even the part before the label
        // that is then dropped. From `seed 1`, `label A`, `click B`, the label A keeps the last
        // two lines.
        std::vector<WalkLine> all;
        if (!ReadWalk(path, std::string(), stack, all)) return false;
        for (size_t i = 0; i < all.size(); ++i) {
            const std::vector<std::string> words = Words(StripComment(all[i].text));
            if (words.size() == 2 && words[0] == "label" && words[1] == from) {
                out.insert(out.end(), all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
                return true;
            }
        }
        // The inner read has moved these to the includes it met. Putting them back makes the
        // failure name the line that asked for the label.
        where_ = at;
        step_ = step;
        return Fail("a line label " + from + " in " + path + " or its includes", "none");
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Taken before the push and before the loop changes where_, which still names the including
    // line here. As where_ carries its own suffix, nested includes chain: `c:2 (included at b:5
    // (included at a:1))`.
    const std::string via = stack.empty() ? std::string() : " (included at " + where_ + ")";
    stack.push_back(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string where = path + ":" + std::to_string(i + 1);
        const std::vector<std::string> words = Words(StripComment(lines[i]));
        if (words.empty() || words[0] != "include") {
            // Blank and comment lines are kept too, so users of the list must expect lines without
            // words.
            out.push_back({lines[i], where + via});
            continue;
        }
        where_ = where + via;
        step_ = StripComment(lines[i]);
        if (words.size() != 2 && !(words.size() == 4 && words[2] == "from"))
            return Fail("include FILE [from LABEL]", step_);
        std::filesystem::path target = words[1];
        if (target.is_relative()) target = std::filesystem::path(Dir(path)) / target;
        // Normalised by text alone, so that one file reached by different relative routes compares
        // equal below: `../common/b.walk` included from `walks/a.walk` becomes `common/b.walk`.
        const std::string name = target.lexically_normal().string();
        // Only files still being read are on the stack, so including the same file twice, one
        // after the other, is allowed.
        if (std::find(stack.begin(), stack.end(), name) != stack.end())
            return Fail("no include cycle", name + " includes itself");
        if (stack.size() >= kIncludeDepth)
            return Fail("includes at most " + std::to_string(kIncludeDepth) + " deep", "deeper");
        if (!ReadWalk(name, words.size() == 4 ? words[3] : std::string(), stack, out)) return false;
    }
    stack.pop_back();
    return true;
}

// Reads the whole walk before anything starts, so a bad include fails before the first step. Then
// come the seed, Start, the steps until one fails, the checks over the whole run, End, the reports
// and the verdict. Returns 0 for a walk that passed and 1 otherwise.
int Walk::RunFile(const std::string& path) {
    std::ostream& out = options_.log ? *options_.log : std::cout;
    if (!std::ifstream(path)) {
        out << "walk failed " << path << ":0: open: expected a walk file, got none\n";
        return 1;
    }
    std::vector<WalkLine> lines;
    std::vector<std::string> stack;
    where_ = path + ":0";
    step_ = "read";
    failure_.clear();
    // Normalised as the includes are, or a file that includes the outermost one would not be
    // recognised as a cycle.
    bool ok = ReadWalk(std::filesystem::path(path).lexically_normal().string(), "", stack, lines);
    // A first step `seed N` sets the seed before the start.
    size_t first = 0;
    while (first < lines.size() && Words(StripComment(lines[first].text)).empty()) ++first;
    // The list's size means no seed line, an index the step loop never meets.
    size_t seedLine = lines.size();
    if (ok && first < lines.size()) {
        const std::vector<std::string> words = Words(StripComment(lines[first].text));
        int32_t seed = 0;
        if (words[0] == "seed") {
            seedLine = first;
            if (words.size() != 2 || !ToInt(words[1], &seed) || seed < 0) {
                where_ = lines[first].where;
                step_ = lines[first].text;
                ok = Fail("seed N (0 or more)", lines[first].text);
            } else {
                // Replaces the seed from the options and must happen before Start. The line is
                // then skipped in the step loop, as its work is done. Includes are already in
                // place, so it may come from an included file.
                options_.seed = static_cast<uint32_t>(seed);
            }
        }
    }
    if (ok) {
        out << "seed " << options_.seed << "\n";
        where_ = path + ":0";
        step_ = "start";
        drawFrames_ = !options_.noRaster;
        ok = Start();
    }
    // Without raster, a step is drawn when a shot takes its last frame: the
    // shot comes after it with nothing between that could run frames of its own.
    // Without a shots folder no shot takes one.
    std::vector<bool> draw(lines.size(), !options_.noRaster);
    // Walks backwards, carrying the need for a picture from a shot to the step before it. For
    // `wait`, `click`, `expect`, `shot`, the last three are marked and `wait` is not: `click` is
    // marked first and only then clears the need. Blank lines carry it on. A verb that runs no
    // frames belongs in the exceptions below, or a shot after it would lose its picture.
    if (options_.noRaster) {
        bool need = false;
        for (size_t i = lines.size(); i-- > 0;) {
            const std::vector<std::string> words = Words(StripComment(lines[i].text));
            const std::string verb = words.empty() ? std::string() : words[0];
            if (verb == "shot" && !options_.shotsDir.empty()) need = true;
            draw[i] = need;
            if (!verb.empty() && verb != "shot" && verb != "expect" && verb != "label" && verb != "settle-limit")
                need = false;
        }
    }
    for (size_t i = 0; ok && i < lines.size(); ++i) {
        drawFrames_ = draw[i];
        if (i != seedLine) ok = Step(lines[i].text, lines[i].where);
    }
    drawFrames_ = true;
    // Taken before End below, since the verdict printed after it names the level the walk finished
    // on.
    const std::string level = running_ ? LevelText() : "level=none chapter=0";
    // From here each check runs only while the walk still passes, so failure_ keeps the first
    // reason: misses, then zones, pictures, probes and sight.
    if (ok) {
        TakeMisses();
        ok = !MissFails();
    }
    if (ok && !silentZones_.empty()) {
        failure_ = std::to_string(silentZones_.size()) + (silentZones_.size() == 1 ? " zone" : " zones") +
                   " answered nothing, the first " + silentZones_.front();
        ok = false;
    }
    // A captioned picture is clicked as a zone is: one that answers nothing fails as a zone does.
    if (ok && !silentPictures_.empty()) {
        failure_ = std::to_string(silentPictures_.size()) + (silentPictures_.size() == 1 ? " picture" : " pictures") +
                   " answered nothing, the first " + silentPictures_.front();
        ok = false;
    }
    if (ok && !probeFailures_.empty()) {
        failure_ = std::to_string(probeFailures_.size()) + (probeFailures_.size() == 1 ? " probe" : " probes") +
                   " could not check, the first " + probeFailures_.front();
        ok = false;
    }
    if (ok && !sightFailures_.empty()) {
        // Played on past them (keep-going): the walk still fails.
        failure_ = std::to_string(sightFailures_.size()) + " steps failed by sight, the first " + sightFailures_.front();
        ok = false;
    }
    // The verdict is the last line: the exit's own lines are kept, not printed.
    std::ostream* log = options_.log;
    // `out` was bound to its stream at the top, so clearing the pointer during End does not
    // redirect the lines printed below.
    options_.log = nullptr;
    if (running_) End();
    options_.log = log;
    if (options_.answers) {
        char cost[96];
        std::snprintf(cost, sizeof cost, "; the copies' CPU %.1f s, the walk's forking %.2f s",
                      static_cast<double>(answerCounts_.childCpuNs) / 1e9,
                      static_cast<double>(answerCounts_.forkNs) / 1e9);
        // Printed for failed walks too. The "answered nothing" figure adds zones and pictures,
        // with the pictures given again in brackets: 3 zones and 2 pictures print as 5 (2
        // pictures).
        out << "answers probed " << answerCounts_.probed << " (" << answerCounts_.heldProbed << " with an item held, "
            << answerCounts_.pictures << " on pictures): " << answerCounts_.ownLines << " own lines, "
            << answerCounts_.genericLines << " the game's lines, " << answerCounts_.acts << " acts, "
            << silentZones_.size() + silentPictures_.size() << " answered nothing (" << silentPictures_.size()
            << " pictures), " << probeFailures_.size() << " could not probe, " << answerCounts_.unprobed
            << " not probed (a note)" << cost << "\n";
    }
    if (options_.report) {
        for (const std::string& line : FrameReportLines()) out << line << "\n";
        for (const std::string& line : ReportLines()) out << line << "\n";
    }
    if (ok) {
        out << "walk ok " << level << " misses=" << misses_.size() << "\n";
    } else {
        // All the collected lists are printed, not just the one that set failure_. The misses come
        // after the `walk failed` line.
        for (const std::string& line : sightFailures_) out << "sight " << line << "\n";
        for (const std::string& line : silentZones_) out << "answers " << line << "\n";
        for (const std::string& line : silentPictures_) out << "answers " << line << "\n";
        for (const std::string& line : probeFailures_) out << "answers " << line << "\n";
        out << "walk failed " << failure_ << "\n";
        for (const std::string& miss : misses_) out << "miss " << miss << "\n";
    }
    return ok ? 0 : 1;
}

std::vector<std::string> Walk::ReportLines() const {
    const std::string none = "level=none chapter=0 frame=0";
    char rss[64], slowest[64];
    // Dividing by 2^20 turns 157286400 into 150.0; the next line turns nanoseconds into
    // milliseconds, 16700000 into 16.7. Both texts end in a space, ready for the place appended
    // below.
    std::snprintf(rss, sizeof rss, "report peak-rss %.1f ", static_cast<double>(peakResident_) / (1 << 20));
    std::snprintf(slowest, sizeof slowest, "report slowest-frame %.1f ", static_cast<double>(slowestNs_) / 1e6);
    return {rss + (peakAt_.empty() ? none : peakAt_), slowest + (slowestAt_.empty() ? none : slowestAt_)};
}

std::vector<std::string> Walk::FrameReportLines() const {
    // Starts from a copy of the chapter lines, then adds the heaviest frames and the heaviest
    // played ones, each in its list's own order.
    std::vector<std::string> lines = chapterLines_;
    for (const HeavyFrame& heavy : heaviest_) {
        char cpu[64];
        std::snprintf(cpu, sizeof cpu, "report cpu-frame %.1f ", static_cast<double>(heavy.cpuNs) / 1e6);
        lines.push_back(cpu + heavy.at + (heavy.loading ? " loading" : ""));
    }
    for (const HeavyFrame& heavy : heaviestPlayed_) {
        char cpu[64];
        std::snprintf(cpu, sizeof cpu, "report cpu-frame-played %.1f ", static_cast<double>(heavy.cpuNs) / 1e6);
        lines.push_back(cpu + heavy.at);
    }
    return lines;
}

}  // namespace walk
