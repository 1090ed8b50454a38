#include "ui/PanelManager.h"

#include <algorithm>

#include "core/Signal.h"
#include "core/StandIn.h"
#include "scene/PaneObject.h"

PanelManager::PanelManager() = default;

PanelManager::~PanelManager() = default;

PaneObject* PanelManager::AddPanel(const char* name, CustomData*) {
    const std::string n = name ? name : "";
    StandInRecord("PanelManager::AddPanel " + n);
    if (std::find(allowed_.begin(), allowed_.end(), n) == allowed_.end()) return nullptr;
    open_.push_back(std::make_unique<PaneObject>(n.c_str()));
    PaneObject* pane = open_.back().get();
    GetSignal(SIGNAL_PANEL_CREATED)->Emit(pane);
    return pane;
}

PaneObject* PanelManager::NewPanel(const char* name, CustomData* owner) {
    StandInRecord(std::string("PanelManager::NewPanel ") + (name ? name : ""));
    open_.clear();
    return AddPanel(name, owner);
}

void PanelManager::Update() { StandInRecord("PanelManager::Update"); }

PaneObject* PanelManager::FindPanel(const char* name) const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if (name && std::string((*it)->GetName()) == name) return it->get();
    return nullptr;
}

void PanelManager::ClosePanel(const char* name) {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (name && std::string((*it)->GetName()) == name) {
            open_.erase(it);
            return;
        }
    }
}

bool PanelManager::LoadLocalisation(const char* path) { return path && localisation_.Load(path); }

const char16_t* PanelManager::GetLocalisation(const char* key) { return localisation_.Get(key); }

bool PanelManager::HasLocalisation(const char* key) const { return localisation_.Has(key); }

void PanelManager::SetLocalisation(const char* key, const char16_t* text) { localisation_.Set(key, text); }
