// The profile store: the list of players and the current player's data, kept
// in a "Profiles" folder under the user's data folder as "common.dat"
// (settings, counters, the player names, the game's shared block and the
// local score tables) and one "<hash>.prf" per player (its id, the variable
// store and the game's per-player block). The game supplies the two data
// classes through factories (ProfileCommon, ProfileUnique).
//
// Every file is replaced atomically (player/Saver.h). A file that exists but
// fails to load (cut, wrong tag, impossible count, missing magic, another
// version) is logged as "can't load profile:<path>" and copied to
// "<path>.bad" before the store goes on as it would without it; a failed save
// is logged as "can't save profile:<path>" and answers false.
//
// Main thread only (the online client hands its copy number over).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Singleton.h"
#include "player/ProfileCommon.h"
#include "player/ProfileUnique.h"
#include "player/Saver.h"

class PanelControl;

class Profile : public Saver, public Singleton<Profile> {
public:
    using CommonFactory = ProfileCommon* (*)();
    using UniqueFactory = ProfileUnique* (*)();

    // Select, Add and Delete results.
    enum : int32_t {
        RESULT_OK = 0,
        RESULT_EXISTS = 1,    // Add of a name already listed: that player was selected
        RESULT_RELOADED = 2,  // Delete of the current player: the next one is current
        RESULT_FAILED = 4,    // out of range, or the player file did not load
        RESULT_EMPTY = 7,     // Delete of the last player: none is current
    };

    Profile();
    ~Profile() override;

    // ---- set-up (the game's start-up, in this order) ----
    static void SetVersion(int32_t version) { s_version = version; }
    static int32_t GetVersion() { return s_version; }
    void SetCommonFactory(CommonFactory factory) { commonFactory_ = factory; }
    void SetUniqueFactory(UniqueFactory factory) { uniqueFactory_ = factory; }
    // The folder: the application's data folder + "\\Profiles" (made with its
    // parent when missing), or the fallback unchanged without an
    // application. Then the common object is made and initialised; its result,
    // false without a common factory.
    bool Init(const char* dataTag, const char* fallbackFolder);
    // "common.dat", then the current player's file; true when both loaded and
    // a player is current, else no player is current.
    bool Load();
    // Both files of the current player; true only when both were written.
    bool Save();

    // ---- files ----
    std::string GetCommonPath() const { return folder_ + "/common.dat"; }
    std::string GetProfilePath(int32_t index) const;
    const std::string& GetFolder() const { return folder_; }
    bool LoadCommon();
    bool SaveCommon();
    // Loads the player file of the first name with this hash into a fresh
    // per-player object (which holds its Init state after any failure). The
    // current index is not changed.
    bool LoadUnique(uint32_t hash);
    // The per-player object into the file of the player it belongs to (see
    // GetLoadedName), which need not be the current one; false when no player
    // is current, the owner is not listed any more, or the file cannot be
    // written.
    bool SaveUnique();
    // The name of the player whose state the per-player object holds; null
    // when it holds nobody's. A row picked on the list makes another player
    // current before anything is loaded: until the pick is confirmed the
    // state stays the previous player's, and it is never written into the
    // picked player's file.
    const char16_t* GetLoadedName() const { return loaded_ ? loadedName_.c_str() : nullptr; }

    // Reads "common.dat" from this object's open read stream and closes it:
    // false, nothing changed, when its version is not the data version;
    // otherwise the values are taken as read (damage shows in HasError) and
    // the current index is checked against the names. No pruning.
    bool ReadCommon();
    // Reads a player file from the stream into the object: id, reserved,
    // Init, variables, the object's block. True when all of it was read.
    static bool ReadPlayerFile(Saver& stream, ProfileUnique& unique, ProfileCommon* common);

    // The hash of a name's UTF-16LE bytes; its "%x" form names the player file.
    static uint32_t HashName(const std::u16string& name);
    static std::string HashStem(uint32_t hash);

    // ---- players ----
    int32_t GetCount() const { return static_cast<int32_t>(names_.size()); }
    int32_t GetCurrentIndex() const { return current_; }
    const char16_t* GetName(int32_t index) const;
    const char16_t* GetCurrentName() const { return GetName(current_); }
    int32_t GetCurrentId() const;
    int32_t Select(int32_t index);
    int32_t SelectCurrent() { return Select(current_); }
    int32_t Add(const std::u16string& name);
    int32_t Delete(int32_t index);
    int32_t DeleteCurrent() { return Delete(current_); }

    // The current player's object; null when no player is current.
    ProfileUnique* GetCurrentUnique() const { return current_ >= 0 ? unique_.get() : nullptr; }
    ProfileUnique* GetUnique() const { return unique_.get(); }
    ProfileCommon* GetCommon() const { return common_.get(); }

    // ---- values kept in the common file ----
    // Stores n and saves the store once: only a positive n while none is stored.
    void SetCopyNumber(int32_t number);
    static int32_t GetCopyNumber() { return s_copyNumber; }
    static int32_t GetNextId() { return s_nextId; }
    // The reserved int of player i's file (0 when it cannot be read).
    int32_t ReadStoredValue(int32_t index) const;
    struct Pair {
        int32_t key = 0;
        std::u16string text;
    };
    const std::vector<Pair>& GetPairs() const { return pairs_; }

    // Forwarders to the common object.
    bool ExportScores(OnlineScores* online);
    const char* GetModeName(int32_t mode);
    const char* GetAddOnName(const char** version);

    // ---- the current player's variable store (nothing, or -1, without one) ----
    void SetGlobalInt(const char* name, int32_t value);
    int32_t GetGlobalInt(const char* name) const;
    void SetTransientInt(const char* name, int32_t value);
    int32_t GetTransientInt(const char* name) const;
    void SetScene(const char* name);
    void SetSceneInt(const char* name, int32_t value);
    int32_t GetSceneInt(const char* name) const;

    // ---- the profile list panel ----
    void SetListControls(PanelControl* next, PanelControl* previous, int32_t rows);
    void SetRowControl(int32_t row, PanelControl* control);
    void SetListColours(uint32_t current, uint32_t other);
    // With jump, the page of the current player is shown.
    void RefreshList(bool jump);
    void UpdateRow(int32_t row, PanelControl* control);
    // The current index becomes the row's player; nothing is loaded.
    void PickRow(PanelControl* control);
    void SetPage(int32_t page);
    void NextPage() { SetPage(page_ + 1); }
    void PrevPage() { SetPage(page_ - 1); }
    int32_t GetPage() const { return page_; }
    int32_t GetPageCount() const { return pageCount_; }

    // Back to the values before any file was read (tests).
    static void ResetStoredValues();

    // Smallest stored records of "common.dat": a pair, a name.
    static constexpr size_t kPairSize = 2 * Saver::kValueSize;
    static constexpr size_t kNameSize = Saver::kValueSize;

private:
    // Logs the failed load with its reason (the stream's, else why, else
    // the block's refusal) and keeps a copy of the bytes read.
    static void KeepDamaged(const std::string& path, const Saver& stream, const std::string& why);
    void RemoveMissingPlayers();

    static inline int32_t s_version = 1;
    static inline int32_t s_nextId = 1;
    static inline int32_t s_copyNumber = 0;

    CommonFactory commonFactory_ = nullptr;
    UniqueFactory uniqueFactory_ = nullptr;
    std::unique_ptr<ProfileUnique> unique_;
    // Whose state unique_ holds (loaded_ false: nobody's).
    std::u16string loadedName_;
    bool loaded_ = false;
    std::unique_ptr<ProfileCommon> common_;
    std::vector<std::u16string> names_;
    int32_t current_ = -1;
    int32_t page_ = 0;
    int32_t pageCount_ = 0;
    std::string folder_;
    std::vector<Pair> pairs_;
    // Why the last ReadCommon refused a file its stream read whole.
    std::string commonRefusal_;
    int32_t rows_ = 0;
    ref<PanelControl> next_;
    ref<PanelControl> previous_;
    std::vector<ref<PanelControl>> rowControls_;
    uint32_t currentColour_ = 0xFFC00000;
    uint32_t otherColour_ = 0xFF000000;
};
