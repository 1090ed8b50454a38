// The player files' readers, one target per kind (QH_FUZZ_PLAYER_KIND):
//   0 stream  the tagged value stream as qhprofile prints it: an accepted
//             stream prints to text that writes back to the same bytes
//   1 common  "common.dat" through the qhCommon factory: read from the bytes
//             (ReadCommon), or (last byte odd) written as the file and loaded
//             by Profile::Load, then saved
//   2 prf     a ".prf" player file into a qhUnique (Profile::ReadPlayerFile);
//             a file read whole saves to bytes that read back to the same save
//   3 boards  one stored minigame board's records (last byte picks the
//             board): loaded, saved, cleared; the save reads back to itself
//             and holds at most boards::kMostRecords records
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "game/StoredBoards.h"
#include "game/qhCommon.h"
#include "game/qhUnique.h"
#include "minigames/BoardRecords.h"
#include "player/Profile.h"
#include "player/Saver.h"
#include "tests/fuzz/Harness.h"
#include "tools/qhprofile/ProfileText.h"

#ifndef QH_FUZZ_PLAYER_KIND
#error "QH_FUZZ_PLAYER_KIND picks the reader"
#endif

namespace {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "player: %s\n", what);
    std::abort();
}

void ClearBoards() {
    size_t count = 0;
    const StoredBoard* boards = GetStoredBoards(count);
    for (size_t i = 0; i < count; ++i) boards[i].clear();
}

// Everything the player files keep outside the store, as before any file.
struct PlayerState {
    PlayerState() {
        Profile::ResetStoredValues();
        Profile::SetVersion(22);
        ClearBoards();
    }
    ~PlayerState() {
        ClearBoards();
        Profile::ResetStoredValues();
    }
};

void Stream(const Bytes& bytes) {
    std::string text;
    size_t errorAt = 0;
    if (!profiletext::ToText(bytes, text, errorAt)) {
        if (errorAt > bytes.size()) Fail("an error offset past the end");
        return;
    }
    fuzz::Accept();
    Bytes again;
    std::string error;
    if (!profiletext::FromText(text, again, error)) Fail(("the printed text does not write: " + error).c_str());
    if (again != bytes) Fail("the printed text writes other bytes");
}

Profile* MakeStore() {
    std::error_code ec;
    std::filesystem::create_directories(fuzz::Folder() + "/Profiles", ec);
    Profile* profile = Profile::Instance();
    profile->SetCommonFactory(&qhCommon::Create);
    profile->SetUniqueFactory(&qhUnique::Create);
    profile->Init("somedata", (fuzz::Folder() + "/Profiles").c_str());
    return profile;
}

void Common(const Bytes& bytes, uint8_t mode) {
    Profile* profile = MakeStore();
    if (mode & 1) {
        fuzz::WriteInput("Profiles/common.dat", bytes.data(), bytes.size());
        if (profile->LoadCommon() && !profile->HasError()) fuzz::Accept();
        profile->Load();
        profile->SaveCommon();
    } else {
        profile->OpenReadBytes(bytes);
        if (profile->ReadCommon() && !profile->HasError()) fuzz::Accept();
        for (int32_t i = 0; i < profile->GetCount(); ++i) profile->GetName(i);
        profile->GetCommonPath();
    }
}

Bytes SavePlayer(ProfileUnique& unique) {
    Saver out;
    out.OpenWriteMemory();
    out.WriteInt(unique.GetId());
    out.WriteInt(0);
    unique.SaveVariables(out);
    unique.Save(out);
    out.Close();
    return out.GetBytes();
}

void Prf(const Bytes& bytes) {
    Profile* profile = MakeStore();
    std::unique_ptr<ProfileUnique> unique(qhUnique::Create());
    Saver in;
    in.OpenReadBytes(bytes);
    const bool ok = Profile::ReadPlayerFile(in, *unique, profile->GetCommon());
    in.Close();
    if (!ok) return;
    fuzz::Accept();
    const Bytes saved = SavePlayer(*unique);
    std::unique_ptr<ProfileUnique> again(qhUnique::Create());
    Saver back;
    back.OpenReadBytes(saved);
    if (!Profile::ReadPlayerFile(back, *again, profile->GetCommon())) Fail("a saved player file does not read back");
    if (SavePlayer(*again) != saved) Fail("a saved player file reads back to another save");
}

Bytes SaveBoard(const StoredBoard& board) {
    Saver out;
    out.OpenWriteMemory();
    board.save(out);
    out.Close();
    return out.GetBytes();
}

void Boards(const Bytes& bytes, uint8_t mode) {
    size_t count = 0;
    const StoredBoard* boards = GetStoredBoards(count);
    if (count == 0) Fail("no stored boards");
    const StoredBoard& board = boards[mode % count];
    Saver in;
    in.OpenReadBytes(bytes);
    board.load(in);
    const bool ok = !in.HasError();
    in.Close();
    const Bytes saved = SaveBoard(board);
    board.clear();
    if (!ok) return;
    fuzz::Accept();
    // A load keeps no more records than any board holds (the lamps store
    // bare ints, no count).
    if (std::string(board.name) != "Lamps") {
        Saver count;
        count.OpenReadBytes(saved);
        int32_t records = 0;
        if (!count.ReadInt(records) || records < 0 || static_cast<size_t>(records) > boards::kMostRecords)
            Fail("a loaded board keeps more records than any board holds");
    }
    Saver back;
    back.OpenReadBytes(saved);
    board.load(back);
    if (back.HasError()) Fail("a saved board does not read back");
    if (SaveBoard(board) != saved) Fail("a saved board reads back to another save");
    board.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    PlayerState state;
    const uint8_t mode = QH_FUZZ_PLAYER_KIND == 0 || QH_FUZZ_PLAYER_KIND == 2 ? 0 : fuzz::TakeLastByte(data, size);
    const Bytes bytes(data, data + size);
    switch (QH_FUZZ_PLAYER_KIND) {
        case 0: Stream(bytes); break;
        case 1: Common(bytes, mode); break;
        case 2: Prf(bytes); break;
        default: Boards(bytes, mode); break;
    }
    return 0;
}
