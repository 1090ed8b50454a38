#include "game/qhDiary.h"

#include <string>

#include "core/StandIn.h"
#include "player/Saver.h"

qhDiary::qhDiary() : state_(std::make_unique<qhDiaryNS>()) {}

qhDiary::~qhDiary() = default;

void qhDiary::Reset() { state_ = std::make_unique<qhDiaryNS>(); }

void qhDiary::Save(Saver& writer) {
    const qhDiaryNS& s = *state_;
    writer.WriteInt(s.view);
    writer.WriteInt(s.chapter);
    writer.WriteInt(s.cluePage);
    writer.WriteInt(qhDiaryNS::kClueCount);
    for (int32_t clue : s.clues) writer.WriteInt(clue);
    writer.WriteInt(s.storyChapter);
    // Story chapter 0 has no entries to keep.
    for (int c = 1; c < qhDiaryNS::kStoryChapters; ++c) {
        writer.WriteInt(static_cast<int32_t>(s.story[c].size()));
        for (int32_t entry : s.story[c]) writer.WriteInt(entry);
    }
    writer.WriteInt(s.storyPage);
}

void qhDiary::Load(Saver& reader) {
    qhDiaryNS& s = *state_;
    int32_t value;
    if (reader.ReadInt(value)) s.view = value;
    if (reader.ReadInt(value)) s.chapter = value;
    if (reader.ReadInt(value)) s.cluePage = value;
    int32_t clueCount;
    if (reader.ReadInt(clueCount) && clueCount != qhDiaryNS::kClueCount) reader.MarkError();
    for (int32_t& clue : s.clues)
        if (reader.ReadInt(value)) clue = value;
    if (reader.ReadInt(value)) s.storyChapter = value;
    for (int c = 1; c < qhDiaryNS::kStoryChapters; ++c) {
        int32_t count;
        reader.ReadInt(count);
        if (!reader.FitsCount(count, Saver::kValueSize)) break;
        std::vector<int32_t> entries;
        for (int32_t i = 0; i < count; ++i)
            if (reader.ReadInt(value)) entries.push_back(value);
        if (!reader.HasError()) s.story[c] = std::move(entries);
    }
    if (reader.ReadInt(value)) s.storyPage = value;
}

void qhDiary::ActivateClue(int32_t clue) { StandInRecord("qhDiary::ActivateClue " + std::to_string(clue)); }

void qhDiary::DeactivateClue(int32_t clue, bool done) {
    StandInRecord("qhDiary::DeactivateClue " + std::to_string(clue) + (done ? " done" : ""));
}
