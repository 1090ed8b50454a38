// The panel manager opens, lists and closes the user-interface panels. A panel
// is a PaneObject (ui/PaneObject.h) built from a named PANEL_DESCRIPTOR
// (ui/PanelDescriptors.h): a tree of controls under one pane that hangs from
// the scene root. The manager owns the panel descriptors, the button styles,
// the localisation table and the AnimState groups that couple the transitions
// of several panels; it keeps weak references to the live panels, runs their
// per-frame step, chooses and starts their open and close transitions, makes
// modal panels block the panels beneath them, restores the music when a modal
// panel closes, and raises signal 0 when a panel has been built. It is also
// the file mapper 'PNLS'.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/FileMap.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Singleton.h"
#include "ui/Localisation.h"

class CustomData;
class PaneObject;
class TransformNode;
struct BUTTON_STYLE;
struct CONTROL_DESCRIPTOR;
struct PANEL_DESCRIPTOR;

// One named panel of the registry.
struct PanelRegistryEntry {
    std::unique_ptr<PANEL_DESCRIPTOR> descriptor;  // null until built or loaded
    uint32_t offset = kFileMapNull;                // file-map record; null for definition files
    bool loaded = false;
};

class PanelManager : public Singleton<PanelManager>, public IFileMapper {
public:
    PanelManager();
    // Releases every listed live panel, then frees the descriptors and styles.
    ~PanelManager() override;

    // ---- opening and finding panels ----
    // A listed panel of exactly this name that is not closing, else CreatePanel.
    PaneObject* AddPanel(const char* name, CustomData* owner);
    // A new instance on top of the open panels; null when no descriptor has the name.
    PaneObject* CreatePanel(const char* name, CustomData* owner);
    // A new instance that closes every other panel; null when no descriptor has the name.
    PaneObject* NewPanel(const char* name, CustomData* owner);
    // The first listed panel, not closing, whose name matches the pattern.
    PaneObject* FindPanel(const char* pattern) const;
    // Every listed panel whose name matches, closing ones included, in list order.
    std::vector<PaneObject*> FindPanels(const char* pattern) const;
    std::vector<ref<PaneObject>> FindPanelRefs(const char* pattern) const;
    // The panel's controls; with null, those of every listed panel that is not closing.
    void ResetControls(PaneObject* panel);
    // The per-frame step of every listed panel, then dead references go.
    void Update();
    // A start-up logo for the image of that name; with both times negative the
    // name is a panel's and NewPanel opens it.
    PaneObject* ShowLogo(const char* name, float totalTime, float holdTime, int32_t rotation, float scale);

    // Null for a null or unknown name; a registered file-map entry is read on
    // first use (a record that does not read back gives null and a log line).
    virtual PANEL_DESCRIPTOR* GetPanelDescriptor(const char* name);
    // The texture names the panel's models show (pictures, animation frames,
    // morph grids), each once; empty for an unknown panel.
    // Particle systems are left out.
    std::vector<std::string> GetPanelPictures(const char* name);
    // Name, descriptor, position, exposure, layer, controls and drag area.
    virtual bool BuildPanel(PaneObject* pane, PANEL_DESCRIPTOR* descriptor);

    // ---- button styles ----
    BUTTON_STYLE* FindButtonStyle(const char* name) const;
    // A new empty style under the name; null when the name is null or taken.
    BUTTON_STYLE* CreateButtonStyle(const char* name);
    const char* GetButtonStyleName(const BUTTON_STYLE* style) const;

    // '0'-'9', 'a'-'z', 'A'-'Z' and '_', or a character of the "ID_ALPHABET" text.
    bool IsNameChar(char16_t character);

    // ---- called by PaneObject ----
    void OnPanelClosing(PaneObject* pane);
    void StartCloseTransition(PaneObject* pane);
    void MarkOpened(PaneObject* pane);
    void MarkClosing(PaneObject* pane);
    void ForgetClosing(PaneObject* pane);

    // ---- called by the definition loaders ----
    // Registers a descriptor read from a definition file under the name,
    // replacing an earlier entry; the descriptor takes the pooled name.
    PANEL_DESCRIPTOR* RegisterDescriptor(const char* name, std::unique_ptr<PANEL_DESCRIPTOR> descriptor);
    void BeginAnimState();
    void EndAnimState();
    void AddOpenState(const char* pattern, int32_t number);
    void AddCloseState(const char* pattern, int32_t number);
    void AddAbsentState(const char* pattern);
    // A copy of the text that lives as long as the manager (null stays null).
    const char* Intern(const char* text);

    // ---- localisation table (ui/Localisation.h) ----
    // Fills the table from one or more files; later files replace the texts
    // of keys already present. A null path cannot be read.
    bool LoadLocalisation(const char* path);
    const char16_t* GetLocalisation(const char* key);
    bool HasLocalisation(const char* key) const;
    void SetLocalisation(const char* key, const char16_t* text);

    // ---- the file mapper 'PNLS' ----
    uint32_t GetTypeId() override { return kFileMapPanels; }
    uint32_t GetGroupCount() override { return 3; }
    uint32_t GetObjectCount(uint32_t group) override;
    void GetObjectName(const char*& name, uint32_t group, uint32_t index) override;
    IFileMapperObject* GetObject(uint32_t group, uint32_t index) override;
    void ReleaseTemporaries() override;
    void RegisterObject(uint32_t group, const char* name, uint32_t offset) override;
    void FinishLoading(IFileMapperLoader* loader) override;
    // The record at the offset, by its class value. Null for the null offset,
    // a class value that names no record ("PNLS: bad record class %u"), an
    // offset already on the current load path or nested deeper than
    // kMaxLoadDepth, and a record that does not read back.
    IFileMapperObject* LoadObject(IFileMapperLoader* loader, uint32_t offset) override;
    static constexpr size_t kMaxLoadDepth = 256;

    // ---- building ----
    // The bounds the controls of the panel being built grow (world space).
    static math::rect& BuildBounds();
    // Builds the control chain under parent (null: the scene root); false when
    // nothing could be built for the head, whose siblings and children are
    // then not built either ("can't build control:%s (type %i)"). A particle
    // control (type 6) is an effect of the particle system its model name
    // names, at its position; its children hang from the scene root.
    static bool BuildControlTree(CONTROL_DESCRIPTOR* descriptor, TransformNode* parent, bool fadeable);

    // The track names pushed by panels that named music (the shared music stack).
    static std::vector<std::string>& MusicStack();

    const std::map<std::string, PanelRegistryEntry>& GetRegistry() const { return descriptors_; }
    size_t GetPanelCount() const { return panels_.size(); }

private:
    struct AnimStateEntry {
        std::string pattern;
        int32_t number = -1;
        ref<PaneObject> matched;
    };
    struct AnimStateGroup {
        std::vector<AnimStateEntry> openStates;
        std::vector<AnimStateEntry> closeStates;
        std::vector<AnimStateEntry> absentStates;
    };
    struct WatchValue {
        int32_t kind = 0;  // 1 text, 2 int, 3 float
        std::string text;
        int32_t i = 0;
        float f = 0.0f;
    };
    class LocaleMapper;

    PaneObject* MakePane(PANEL_DESCRIPTOR* descriptor, const char* name, CustomData* owner);
    void StartOpenTransition(PaneObject* pane, bool closeOthers);
    bool ApplyAnimState();
    AnimStateGroup* FindAnimState();
    static bool MatchStates(std::vector<AnimStateEntry>& entries, std::vector<ref<PaneObject>>& panels);
    bool MatchAbsent(const std::vector<AnimStateEntry>& entries) const;
    PanelRegistryEntry* EntryAt(uint32_t index);
    BUTTON_STYLE* StyleAt(uint32_t index) const;

    std::map<std::string, PanelRegistryEntry> descriptors_;
    std::vector<ref<PaneObject>> panels_;
    Localisation localisation_;
    std::map<std::string, std::unique_ptr<BUTTON_STYLE>> styles_;
    std::map<std::string, WatchValue> watches_;  // nothing adds watches yet
    std::vector<ref<PaneObject>> opened_;
    std::vector<ref<PaneObject>> closing_;
    std::deque<AnimStateGroup> animStates_;  // a deque: the group being loaded stays put
    AnimStateGroup* loadingGroup_ = nullptr;

    // Definition-file texts, alive as long as the manager.
    std::set<std::string> pool_;
    // Descriptors replaced by a later definition of the same name: a pane
    // built from one may still be open.
    std::vector<std::unique_ptr<PANEL_DESCRIPTOR>> replaced_;
    // File-map reading: styles named in the directory, the "locales" record
    // and the load path of the record being read.
    std::vector<std::pair<std::string, uint32_t>> pendingStyles_;
    std::unique_ptr<LocaleMapper> localeMapper_;
    std::vector<uint32_t> loadPath_;
    bool loadLogged_ = false;
};
