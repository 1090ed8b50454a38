// Result codes, interface ids, the reference-counted object base and the
// handle table that turns objects into the engine's 32-bit handles.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {

// >= 0 success, < 0 failure. S_OK and S_FALSE keep their usual meaning; the
// failure values are our own.
using Result = int32_t;
constexpr Result S_OK = 0;
constexpr Result S_FALSE = 1;
constexpr Result E_FAIL = -1;
constexpr Result E_NOTIMPL = -2;
constexpr Result E_NOINTERFACE = -3;
constexpr Result E_POINTER = -4;
constexpr Result E_INVALIDARG = -5;
constexpr Result E_OUTOFMEMORY = -6;

inline bool Succeeded(Result r) { return r >= 0; }
inline bool Failed(Result r) { return r < 0; }

// An interface id.
struct Guid {
    uint32_t d1 = 0;
    uint16_t d2 = 0, d3 = 0;
    uint8_t d4[8] = {};
};
bool operator==(const Guid& a, const Guid& b);
inline bool operator!=(const Guid& a, const Guid& b) { return !(a == b); }

// The id every object answers in QueryInterface.
extern const Guid IID_Unknown;

// Base of textures, surfaces, buffers, devices and the renderer's own
// reference-counted objects. Created with one reference; Release deletes the
// object at zero. The count is atomic: loading threads release textures too.
class Unknown {
public:
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    // IID_Unknown answers the object itself with one more reference; any other
    // id gives E_NOINTERFACE and a null out. Derived classes add their ids.
    virtual Result QueryInterface(const Guid& iid, void** out);
    virtual uint32_t AddRef();
    virtual uint32_t Release();  // the remaining count; deletes the object at 0

protected:
    Unknown() = default;
    virtual ~Unknown();  // frees the object's handle id, if it has one

    uint32_t RefCount() const { return refs_.load(std::memory_order_acquire); }

private:
    friend class HandleTable;
    std::atomic<uint32_t> refs_{1};
    std::atomic<int32_t> handleId_{0};
};

// 32-bit handles for objects (texture, mesh and music handles): ids from 1,
// never 0 or -1, never reused within a run. A released object's id reads as
// unknown. Thread-safe.
class HandleTable {
public:
    static constexpr int32_t kNone = -1;

    // The object's id, given on first request; kNone for null.
    static int32_t IdOf(Unknown* object);
    // The object for an id (no reference added); null for kNone, an unknown id
    // or the id of an object that is gone.
    static Unknown* Lookup(int32_t id);
    // How many objects hold an id now (the soak watches it for growth).
    static size_t LiveCount();

private:
    friend class Unknown;
    static void Forget(int32_t id);
};

}  // namespace platform
