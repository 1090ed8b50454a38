/*
 * Keeps the transport rows in one BackendRows table and makes a new transport by calling the found
 * row's make function, giving null when no row is found.
 */
#include "platform/net/Transports.h"

#include <utility>

#include "platform/base/Rows.h"

namespace platform::inet {

using Transports = BackendRows<TransportBackend>;

void RegisterTransport(TransportBackend backend) { Transports::Add(std::move(backend)); }

std::unique_ptr<ITransport> MakeTransport(std::string_view name) {
    const TransportBackend* row = Transports::Find(name);
    return row ? row->make() : nullptr;
}

std::unique_ptr<ITransport> MakeDefaultTransport() {
    const TransportBackend* row = Transports::Default();
    return row ? row->make() : nullptr;
}

}  // namespace platform::inet
