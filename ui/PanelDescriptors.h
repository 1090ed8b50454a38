// Records panels and their controls are built from. Placeholder with the
// fields the application shell and the built-in actions read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PANEL_DESCRIPTOR {
    virtual ~PANEL_DESCRIPTOR() = default;
    const char* name = nullptr;
    int32_t createHandler = -1;
    int32_t destroyHandler = -1;
    int32_t animCompleteHandler = -1;
};

struct CONTROL_DESCRIPTOR {
    virtual ~CONTROL_DESCRIPTOR() = default;
    const char* name = nullptr;
    int32_t controlType = 0;
    int32_t sort = 0;
};

struct BUTTON_DESCRIPTOR : CONTROL_DESCRIPTOR {
    // Action indexes of the functor table, in execution order, and the
    // parameter of each (empty: none).
    std::vector<int32_t> actions;
    std::vector<std::string> params;
    bool hasActions = false;

    void AddAction(int32_t index, const char* param) {
        hasActions = true;
        actions.push_back(index);
        params.push_back(param ? param : "");
    }
    int32_t ActionCount() const { return static_cast<int32_t>(actions.size()); }
    int32_t ActionIndex(int32_t i) const { return actions[static_cast<size_t>(i)]; }
    const char* ActionParam(int32_t i) const {
        const std::string& p = params[static_cast<size_t>(i)];
        return p.empty() ? nullptr : p.c_str();
    }
};
