// The panel manager. Placeholder: it opens a pane only for the names a test
// allows, and records its calls; panels grow here with the user interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "ui/Localisation.h"

class PaneObject;
class CustomData;

class PanelManager : public Singleton<PanelManager> {
public:
    PanelManager();
    virtual ~PanelManager();

    PaneObject* AddPanel(const char* name, CustomData* owner);
    PaneObject* NewPanel(const char* name, CustomData* owner);
    void Update();
    // An open pane of that name (the latest), or null.
    PaneObject* FindPanel(const char* name) const;

    // Placeholder controls: names AddPanel/NewPanel may open, and closing.
    void AllowPanel(const char* name) { allowed_.push_back(name); }
    void ClosePanel(const char* name);

    // The localisation table (ui/Localisation.h), filled from one or more
    // files; later files replace the texts of keys already present. A null
    // path cannot be read.
    bool LoadLocalisation(const char* path);
    const char16_t* GetLocalisation(const char* key);
    bool HasLocalisation(const char* key) const;
    void SetLocalisation(const char* key, const char16_t* text);

private:
    Localisation localisation_;
    std::vector<std::string> allowed_;
    std::vector<std::unique_ptr<PaneObject>> open_;
};
