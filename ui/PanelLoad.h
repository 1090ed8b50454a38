// Loaders of panel definition files: "Panels" holds "Panel" elements, each a
// tree of "PanelControl" elements with their "Action", "Shortcut" and "Text"
// children and a "Transitions" element of "FadeIn" and "FadeOut" records;
// "Styles" holds button styles ("Style" with "Normal", "Active", "Pressed",
// "Disabled"); "AnimStates" holds AnimState groups ("AnimState" with
// "OpenState", "CloseState", "AbsentState"). The records go to the panel
// manager (ui/PanelManager.h).
//
// A child hands itself to its parent in its Begin. Elements without the
// parent they need are ignored, as are a "Panel" without "name", a "Shortcut"
// without "val", states under a refused style, and "Action" or "Shortcut"
// under a control that is neither a button nor a check box. A "Panel" outside
// "Panels" names the panel to open once loading ends. Texts the records keep
// are pooled by the panel manager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Loader.h"
#include "ui/PanelDescriptors.h"

class PanelsLoad : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override {}
};

class PanelLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    // A control becomes the head of the panel's control chain.
    void AddChild(ILoadable* child) override;
    PANEL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }

private:
    PANEL_DESCRIPTOR* descriptor_ = nullptr;  // registered with the panel manager
};

class TransitionsLoad : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override {}
    // Hands the collected records to the panel (a kind without records stays).
    void End(ILoadable* parent) override;
    std::vector<PANELANIM_DESCRIPTOR>& FadeIns() { return fadeIn_; }
    std::vector<PANELANIM_DESCRIPTOR>& FadeOuts() { return fadeOut_; }

private:
    std::vector<PANELANIM_DESCRIPTOR> fadeIn_;
    std::vector<PANELANIM_DESCRIPTOR> fadeOut_;
};

class FadeInLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;

protected:
    virtual bool IsFadeOut() const { return false; }
};

class FadeOutLoad : public FadeInLoad {
protected:
    bool IsFadeOut() const override { return true; }
};

class PanelControlLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void AddChild(ILoadable* child) override;
    // Stores the actions (closing ones last) and the shortcut keys.
    void End(ILoadable* parent) override;

    CONTROL_DESCRIPTOR* GetDescriptor() const { return descriptor_; }
    // The parent takes the record; until then the loader owns it.
    CONTROL_DESCRIPTOR* Adopt() {
        static_cast<void>(owned_.release());
        return descriptor_;
    }

private:
    CONTROL_DESCRIPTOR* descriptor_ = nullptr;
    std::unique_ptr<CONTROL_DESCRIPTOR> owned_;
    std::vector<int32_t> actions_;
    std::vector<uint8_t> keys_;
    std::vector<const char*> params_;
};

class ActionLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    const std::string& GetName() const { return name_; }
    const std::string& GetParam() const { return param_; }

private:
    std::string name_;
    std::string param_;
};

class ShortcutLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    uint8_t GetKey() const { return key_; }
    // "ESC" 27, "ENTER" 13 (exact case); any other text its first byte.
    static uint8_t KeyOf(const char* val);

private:
    uint8_t key_ = 0;
};

class TextLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    TEXT_DESCRIPTOR* Adopt() { return owned_.release(); }

private:
    std::unique_ptr<TEXT_DESCRIPTOR> owned_;
};

class StylesLoad : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override {}
};

class StyleLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    BUTTON_STYLE* GetStyle() const { return style_; }

private:
    BUTTON_STYLE* style_ = nullptr;
};

class NormalLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    virtual int32_t StateIndex() const { return BUTTON_STYLE::NORMAL; }
};

class ActiveLoad : public NormalLoad {
public:
    int32_t StateIndex() const override { return BUTTON_STYLE::ACTIVE; }
};

class PressedLoad : public NormalLoad {
public:
    int32_t StateIndex() const override { return BUTTON_STYLE::PRESSED; }
};

class DisabledLoad : public NormalLoad {
public:
    int32_t StateIndex() const override { return BUTTON_STYLE::DISABLED; }
};

class AnimStatesLoad : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override {}
};

class AnimStateLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
    void End(ILoadable* parent) override;
};

class OpenStateLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

class CloseStateLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};

class AbsentStateLoad : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override;
};
