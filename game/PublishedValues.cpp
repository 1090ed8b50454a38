/*
 * Keeps named reader functions in one map and runs the matching one at each Read.
 */
#include "game/PublishedValues.h"

#include <map>

namespace published {
namespace {
// Built on first use, so a registration that runs before main finds it ready.
std::map<std::string, Reader>& Readers() {
    static std::map<std::string, Reader> readers;
    return readers;
}
}  // namespace

void Publish(const std::string& name, Reader reader) { Readers()[name] = std::move(reader); }

bool Read(const std::string& name, int32_t* value) {
    auto it = Readers().find(name);
    return it != Readers().end() && it->second && it->second(value);
}

bool IsKnown(const std::string& name) { return Readers().count(name) != 0; }

}  // namespace published
