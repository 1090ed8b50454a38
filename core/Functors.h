// Named callbacks: data files name behaviour (button actions, panel handlers,
// morph classes), code registers it once by name. Panel and button
// definitions keep table indexes; the file map keeps name hashes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Signal.h"
#include "core/Singleton.h"
#include "scene/MorphControl.h"

class PanelControl;
class PaneObject;
class TransformNode;

using ActionFunction = void (*)(PanelControl* control);
using PanelFunction = void (*)(PaneObject* pane);

class Functors : public Singleton<Functors> {
public:
    Functors();
    virtual ~Functors();

    // Connects to signals 2, 0, 1 and 7, then registers the built-in actions
    // (their indexes 0 to 11 are fixed) and the morph classes.
    void Init();

    void AddAction(const char* name, ActionFunction fn);
    int32_t FindAction(const char* name) const;
    void AddPanelCreate(const char* name, PanelFunction fn);
    int32_t FindPanelCreate(const char* name) const;
    void AddPanelDestroy(const char* name, PanelFunction fn);
    int32_t FindPanelDestroy(const char* name) const;
    void AddPanelAnimComplete(const char* name, PanelFunction fn);
    int32_t FindPanelAnimComplete(const char* name) const;

    int32_t GetActionKey(int32_t index) const;
    int32_t FindActionByKey(int32_t key) const;
    int32_t GetPanelCreateKey(int32_t index) const;
    int32_t FindPanelCreateByKey(int32_t key) const;
    int32_t GetPanelDestroyKey(int32_t index) const;
    int32_t FindPanelDestroyByKey(int32_t key) const;
    int32_t GetPanelAnimCompleteKey(int32_t index) const;
    int32_t FindPanelAnimCompleteByKey(int32_t key) const;
    const char* GetActionName(int32_t index) const;

    void AddMorphClass(const char* name, MorphFactory factory);
    void AddMorphData(const char* name, uint32_t value);
    MorphControl* CreateMorphClass(const char* className, const char* dataName) const;

    // Runs the action at index with the control (tests and the game).
    void RunAction(int32_t index, PanelControl* control) const;

private:
    template <class F>
    struct Entry {
        const char* name;  // the registrant's text, kept alive by it
        F function;
        int32_t key;
    };
    template <class F>
    struct Table {
        std::vector<Entry<F>> entries;
        const char* existMessage;
        const char* notFoundMessage;
    };
    template <class F>
    static void Add(Table<F>& table, const char* name, F fn);
    template <class F>
    static int32_t Find(const Table<F>& table, const char* name);
    template <class F>
    static int32_t KeyOf(const Table<F>& table, int32_t index);
    template <class F>
    static int32_t FindByKey(const Table<F>& table, int32_t key);

    void OnButtonClicked(PanelControl* control);
    void OnPanelCreated(PaneObject* pane);
    void OnPanelDestroyed(PaneObject* pane);
    void OnPanelAnimComplete(ref<TransformNode> node);

    Signal clicked_, created_, destroyed_, animComplete_;
    Table<ActionFunction> actions_{{}, "Functor action exist:%s", "Functor action:%s not found"};
    Table<PanelFunction> panelCreate_{{}, "Functor panel_create exist:%s", "Functor panel_create:%s not found"};
    Table<PanelFunction> panelDestroy_{{}, "Functor panel_destroy exist:%s", "Functor panel_destroy:%s not found"};
    Table<PanelFunction> panelAnimComplete_{
        {}, "Functor panel_animcomplete exist:%s", "Functor panel_animcomplete:%s not found"};
    struct MorphClass {
        std::string name;
        MorphFactory factory;
    };
    struct MorphData {
        std::string name;
        uint32_t value;
    };
    std::vector<MorphClass> morphClasses_;
    std::vector<MorphData> morphData_;
};

// Built-in actions (indexes 0 to 11).
void ActionClose(PanelControl* control);
void ActionAddPanel(PanelControl* control);
void ActionNewPanel(PanelControl* control);
void ActionPause(PanelControl* control);
void ActionResume(PanelControl* control);
void ActionForceResume(PanelControl* control);
void ActionFadeIn(PanelControl* control);
void ActionFadeOut(PanelControl* control);
// ActionExit is declared with the application.
void ActionFullscreen(PanelControl* control);
void ActionTutClose(PanelControl* control);
void ActionTutClick(PanelControl* control);
