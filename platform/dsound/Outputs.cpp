#include "platform/dsound/Outputs.h"

#include <algorithm>
#include <utility>

namespace platform::dsound {

namespace {

// Filled before main by the outputs' static registrations: a function-local
// list (the order of static initialisation between files does not matter),
// never destroyed (rows are handed out by address until exit).
std::vector<std::unique_ptr<OutputBackend>>& Rows() {
    static auto* rows = new std::vector<std::unique_ptr<OutputBackend>>;
    return *rows;
}

}  // namespace

void RegisterOutputBackend(OutputBackend backend) {
    auto& rows = Rows();
    for (auto& row : rows) {
        if (row->name == backend.name) {
            *row = std::move(backend);
            return;
        }
    }
    rows.push_back(std::make_unique<OutputBackend>(std::move(backend)));
}

const OutputBackend* FindOutputBackend(std::string_view name) {
    for (const auto& row : Rows())
        if (row->name == name) return row.get();
    return nullptr;
}

const OutputBackend* DefaultOutputBackend() {
    for (const auto& row : Rows())
        if (row->isDefault) return row.get();
    return nullptr;
}

std::vector<std::string> OutputBackendNames() {
    std::vector<std::string> names;
    for (const auto& row : Rows())
        if (!row->isDefault) names.push_back(row->name);
    std::sort(names.begin(), names.end());
    if (const OutputBackend* fallback = DefaultOutputBackend()) names.insert(names.begin(), fallback->name);
    return names;
}

}  // namespace platform::dsound
