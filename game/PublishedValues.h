// Values a scene or minigame publishes about its state for tools and tests to
// read (a board's pieces in place, a dial's digit): read-only from outside,
// computed when asked. A publisher registers a reader once (a static
// registration beside its code); a reader that has nothing to say now (its
// level is not the current one) answers false. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace published {

// False: no value now.
using Reader = std::function<bool(int32_t* value)>;

// A second reader of the same name replaces the first.
void Publish(const std::string& name, Reader reader);
// False when the name is unknown or its reader has no value now.
bool Read(const std::string& name, int32_t* value);
bool IsKnown(const std::string& name);

}  // namespace published
