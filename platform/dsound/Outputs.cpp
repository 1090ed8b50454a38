/*
 * Forwards registration and lookups to one shared BackendRows table of OutputBackend rows; the
 * name list takes the default row as an argument, so that name can lead.
 */
#include "platform/dsound/Outputs.h"

#include <utility>

#include "platform/base/Rows.h"

namespace platform::dsound {

using Outputs = BackendRows<OutputBackend>;

void RegisterOutputBackend(OutputBackend backend) { Outputs::Add(std::move(backend)); }

const OutputBackend* FindOutputBackend(std::string_view name) { return Outputs::Find(name); }

const OutputBackend* DefaultOutputBackend() { return Outputs::Default(); }

std::vector<std::string> OutputBackendNames() { return Outputs::Names(DefaultOutputBackend()); }

}  // namespace platform::dsound
