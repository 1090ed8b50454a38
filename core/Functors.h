// Named callbacks: data files name behaviour (button actions, panel handlers,
// morph classes), code registers it once by name. Panel and button
// definitions keep table indexes; the file map keeps name hashes.
//
// The tables know the panels, controls and morph controls only by name: what
// reads buttons and panels sits above this library. Init runs the set-up the
// user interface installs (ui/PanelActions.h): it connects signals 2, 0, 1
// and 7 to the tables and registers the built-in actions and morph classes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "core/Singleton.h"

class Functors;
class MorphControl;
class PanelControl;
class PaneObject;

using ActionFunction = void (*)(PanelControl* control);
using PanelFunction = void (*)(PaneObject* pane);
using MorphFactory = MorphControl* (*)(uint32_t data);

// What Functors::Init runs; without one installed it does nothing.
using FunctorsSetUp = void (*)(Functors* functors);
void SetFunctorsSetUp(FunctorsSetUp setUp);

class Functors : public Singleton<Functors> {
public:
    Functors();
    virtual ~Functors();

    // Runs the installed set-up: it connects to signals 2, 0, 1 and 7, then
    // registers the built-in actions (their indexes 0 to 11 are fixed) and the
    // morph classes.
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
    // Run the panel handler at index with the pane; nothing for an index out of range.
    void RunPanelCreate(int32_t index, PaneObject* pane) const;
    void RunPanelDestroy(int32_t index, PaneObject* pane) const;
    void RunPanelAnimComplete(int32_t index, PaneObject* pane) const;

    // The connections of the set-up to signals 2 (button clicked), 0 (panel
    // created), 1 (panel destroyed) and 7 (animation complete); the registry's
    // destructor disconnects them.
    Signal& GetClickedConnection() { return clicked_; }
    Signal& GetCreatedConnection() { return created_; }
    Signal& GetDestroyedConnection() { return destroyed_; }
    Signal& GetAnimCompleteConnection() { return animComplete_; }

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
    static void RunPanelFunction(const Table<PanelFunction>& table, int32_t index, PaneObject* pane);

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
