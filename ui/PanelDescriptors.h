// The plain records panels are built from: one PANEL_DESCRIPTOR per panel with
// its open and close transitions (PANELANIM_DESCRIPTOR) and a tree of control
// records (CONTROL_DESCRIPTOR and its button, editor and slider extensions),
// plus the shared button styles (BUTTON_STYLE). The panel definition loaders
// (ui/PanelLoad.h) fill them from definition files; the panel manager's 'PNLS'
// file-map section rebuilds them lazily. Every record writes itself and reads
// itself back field by field in the same order.
//
// Texts are never owned by a record: they point into the panel manager's
// string pool (definition files) or the file map's string table, both of which
// outlive every record. A record owns its sub-records: a control its next
// sibling, its first child and its text; a panel its first control.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/FileMap.h"
#include "core/Math.h"
#include "gfx/ModelDescriptor.h"

struct PanelRegistryEntry;

// Control types ("type" of a "PanelControl" element).
enum ControlType : int32_t {
    CONTROL_PLAIN = 0,
    CONTROL_BUTTON = 1,
    CONTROL_CHECKBOX = 2,
    CONTROL_EDITBOX = 3,
    CONTROL_PROGRESS = 4,
    CONTROL_SLIDERHOR = 5,
    CONTROL_PARTICLE = 6,
    CONTROL_PANEL = 7,
};

// One open or close transition of a panel; written inline in its panel's record.
struct PANELANIM_DESCRIPTOR : public IFileMapperObject {
    static constexpr uint32_t kEncodedSize = 20;

    const char* panel = nullptr;  // pattern naming another panel; null: the record without pattern
    const char* name = nullptr;   // the animation
    int32_t duration = 0;         // milliseconds; below 1: the animation's own
    float enable = 0.0f;          // fraction of the duration during which an opened pane ignores input
    float delay = 0.0f;           // milliseconds before the animation starts

    void Save(IFileMapperSaver* saver) override;
    bool Load(IFileMapperLoader* loader) override;
};

// One node of a panel's control tree.
struct CONTROL_DESCRIPTOR : public IFileMapperObject {
    CONTROL_DESCRIPTOR() = default;
    CONTROL_DESCRIPTOR(const CONTROL_DESCRIPTOR&) = delete;
    CONTROL_DESCRIPTOR& operator=(const CONTROL_DESCRIPTOR&) = delete;
    ~CONTROL_DESCRIPTOR() override;

    const char* name = nullptr;
    math::vector2 position;
    math::vector2 scale{1.0f, 1.0f};
    float rotation = 0.0f;            // radians
    const char* modelName = nullptr;  // "mdl_idx"; a particle control's particle system
    CONTROL_DESCRIPTOR* next = nullptr;
    CONTROL_DESCRIPTOR* firstChild = nullptr;
    int32_t controlType = CONTROL_PLAIN;
    TEXT_DESCRIPTOR* text = nullptr;
    bool absolute = true;  // the position is a world position
    bool showChilds = false;
    bool hide = false;
    const char* animation = nullptr;
    float time = 0.0f;  // seconds; 0: the animation's own duration
    float offset = 0.0f;
    float delay = 0.0f;  // seconds
    uint32_t flags = 0;
    int32_t data = 0;
    int32_t sort = 0;

    // The type first, then the extension's part, the common part and the
    // records of the next sibling, the first child and the text.
    void Save(IFileMapperSaver* saver) final;
    // Called after the class value (the control type, already stored) has
    // been read. False when the record or a sub-record does not read back.
    bool Load(IFileMapperLoader* loader) final;
    // Frees the text, the first child and the next sibling (whole chains).
    virtual void FreeData();

protected:
    virtual void SaveExtension(IFileMapperSaver* saver) { (void)saver; }
    virtual bool LoadExtension(IFileMapperLoader* loader) {
        (void)loader;
        return true;
    }
};

struct BUTTON_STYLE;

// Buttons and check boxes (types 1 and 2).
struct BUTTON_DESCRIPTOR : public CONTROL_DESCRIPTOR {
    // Functor action indexes in execution order, with the parameter of each
    // (null: none); empty when the control has no action.
    std::vector<int32_t> actions;
    std::vector<const char*> params;
    // Shortcut key codes (virtual-key numbers); empty when none.
    std::vector<uint8_t> keys;
    bool silence = false;  // plays neither "btn_over" nor "btn_press"
    bool press = false;    // fires when the mouse button goes down over it
    BUTTON_STYLE* style = nullptr;

    // An empty parameter is stored as null. The text must outlive the record.
    void AddAction(int32_t index, const char* param);
    bool HasActions() const { return !actions.empty(); }
    int32_t ActionCount() const { return static_cast<int32_t>(actions.size()); }
    int32_t ActionIndex(int32_t i) const { return actions[static_cast<size_t>(i)]; }
    const char* ActionParam(int32_t i) const { return params[static_cast<size_t>(i)]; }
    bool HasKeys() const { return !keys.empty(); }

    void FreeData() override;

protected:
    void SaveExtension(IFileMapperSaver* saver) override;
    bool LoadExtension(IFileMapperLoader* loader) override;
};

// Edit boxes (type 3).
struct EDITOR_DESCRIPTOR : public CONTROL_DESCRIPTOR {
    const char* okButton = nullptr;
    const char* cancelButton = nullptr;
    int32_t maxLength = 10;
    char cursor = '|';

protected:
    void SaveExtension(IFileMapperSaver* saver) override;
    bool LoadExtension(IFileMapperLoader* loader) override;
};

// Horizontal sliders (type 5).
struct SLIDER_DESCRIPTOR : public CONTROL_DESCRIPTOR {
    int32_t offset = 0;

protected:
    void SaveExtension(IFileMapperSaver* saver) override;
    bool LoadExtension(IFileMapperLoader* loader) override;
};

// A new record of the class a control type needs: button for 1 and 2, editor
// for 3, slider for 5, plain for every other type; the type is stored.
CONTROL_DESCRIPTOR* NewControlDescriptor(int32_t controlType);

// The look of a button's text in one state.
struct BUTTON_STATE {
    const char* font = nullptr;
    float scale = 1.0f;
    math::vector2 offset;  // added to the text record's offset
    uint32_t color = 0xFFFFFFFFu;
};

struct BUTTON_STYLE : public IFileMapperObject {
    static constexpr uint32_t kClassValue = 0x42545354;  // 'BTST'
    enum : int32_t { NORMAL = 0, ACTIVE = 1, PRESSED = 2, DISABLED = 3, kStates = 4 };

    std::unique_ptr<BUTTON_STATE> states[kStates];

    BUTTON_STATE* GetState(int32_t slot) const { return slot >= 0 && slot < kStates ? states[slot].get() : nullptr; }
    void Save(IFileMapperSaver* saver) override;
    // Starts after the class value.
    bool Load(IFileMapperLoader* loader) override;
    void FreeData();
};

struct PANEL_DESCRIPTOR : public IFileMapperObject {
    static constexpr uint32_t kClassValue = 0x504E4C5F;  // 'PNL_'

    PANEL_DESCRIPTOR() = default;
    PANEL_DESCRIPTOR(const PANEL_DESCRIPTOR&) = delete;
    PANEL_DESCRIPTOR& operator=(const PANEL_DESCRIPTOR&) = delete;
    ~PANEL_DESCRIPTOR() override;

    const char* name = nullptr;
    bool fadeable = false;
    bool modal = false;
    bool moveable = false;
    std::vector<PANELANIM_DESCRIPTOR> fadeOut;
    std::vector<PANELANIM_DESCRIPTOR> fadeIn;
    float exposure = 0.0f;  // seconds; the "Panel" loader stores -1 for none
    int32_t createHandler = -1;
    int32_t destroyHandler = -1;
    int32_t animCompleteHandler = -1;
    int32_t layer = 0;
    bool dynamic = false;  // stored and saved, read by nothing
    CONTROL_DESCRIPTOR* firstControl = nullptr;
    const char* music = nullptr;
    math::vector2 position;
    std::unique_ptr<POINT_DESCRIPTOR> points;
    PanelRegistryEntry* registryEntry = nullptr;  // records read from the file map; not saved

    uint32_t GetFadeOutCount() const { return static_cast<uint32_t>(fadeOut.size()); }
    uint32_t GetFadeInCount() const { return static_cast<uint32_t>(fadeIn.size()); }

    // A pane built from the record takes and lets go of it: both do nothing.
    void AddRef() {}
    void Release() {}

    // Writes the class value first; Load starts after it.
    void Save(IFileMapperSaver* saver) override;
    bool Load(IFileMapperLoader* loader) override;
    // Frees both transition lists, the control tree and the point set.
    void FreeData();
};
