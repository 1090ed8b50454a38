#include "platform/net/Transports.h"

#include <utility>
#include <vector>

namespace platform::inet {

namespace {

// Filled before main by the transports' static registrations: a
// function-local list, so the order of static initialisation between files
// does not matter.
std::vector<TransportBackend>& Rows() {
    static auto* rows = new std::vector<TransportBackend>;
    return *rows;
}

}  // namespace

void RegisterTransport(TransportBackend backend) {
    for (TransportBackend& row : Rows()) {
        if (row.name == backend.name) {
            row = std::move(backend);
            return;
        }
    }
    Rows().push_back(std::move(backend));
}

std::unique_ptr<ITransport> MakeTransport(std::string_view name) {
    for (const TransportBackend& row : Rows())
        if (row.name == name) return row.make();
    return nullptr;
}

std::unique_ptr<ITransport> MakeDefaultTransport() {
    for (const TransportBackend& row : Rows())
        if (row.isDefault) return row.make();
    return nullptr;
}

}  // namespace platform::inet
