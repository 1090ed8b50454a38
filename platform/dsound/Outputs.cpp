#include "platform/dsound/Outputs.h"

#include <algorithm>
#include <utility>

#include "platform/base/Rows.h"

namespace platform::dsound {

using Outputs = BackendRows<OutputBackend>;

void RegisterOutputBackend(OutputBackend backend) { Outputs::Add(std::move(backend)); }

const OutputBackend* FindOutputBackend(std::string_view name) { return Outputs::Find(name); }

const OutputBackend* DefaultOutputBackend() {
    for (const OutputBackend* row : Outputs::All())
        if (row->isDefault) return row;
    return nullptr;
}

std::vector<std::string> OutputBackendNames() {
    std::vector<std::string> names;
    for (const OutputBackend* row : Outputs::All())
        if (!row->isDefault) names.push_back(row->name);
    std::sort(names.begin(), names.end());
    if (const OutputBackend* fallback = DefaultOutputBackend()) names.insert(names.begin(), fallback->name);
    return names;
}

}  // namespace platform::dsound
