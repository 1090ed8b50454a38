/*
 * Counts references to objects and gives them integer ids. IdOf stores a new number both in the
 * object and in a map behind one mutex, and Lookup goes from the number back to the object. The
 * Release that brings the count to zero takes the id out of the map first and deletes the object
 * afterwards.
 */
#include "platform/base/Com.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform {

const Guid IID_Unknown = {0x6A3C1F20, 0x41D7, 0x4E05, {0x9B, 0x31, 0x52, 0x0E, 0xC4, 0x7A, 0x11, 0x93}};

bool operator==(const Guid& a, const Guid& b) {
    return a.d1 == b.d1 && a.d2 == b.d2 && a.d3 == b.d3 && std::memcmp(a.d4, b.d4, sizeof a.d4) == 0;
}

Result Unknown::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_Unknown) {
        AddRef();
        *out = this;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

uint32_t Unknown::AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Unknown::Release() {
    // fetch_sub returns the count before the subtraction, so the last holder reads 1 and left
    // becomes 0. The acquire-release order makes the other threads' earlier writes visible before
    // the delete.
    uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        // Forget the id before the object is torn down, so Lookup never answers a half-destroyed object.
        int32_t id = handleId_.exchange(0, std::memory_order_acq_rel);
        if (id > 0) HandleTable::Forget(id);
        delete this;
    }
    return left;
}

Unknown::~Unknown() {
    // After a Release to zero the id has already been swapped to 0, so Forget does not run twice.
    int32_t id = handleId_.exchange(0, std::memory_order_acq_rel);
    if (id > 0) HandleTable::Forget(id);
}

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<int32_t, Unknown*> objects;
    int32_t next = 1;
};

Table& GetTable() {
    static Table* table = new Table;  // outlives every static object that may still release handles
    return *table;
}

}  // namespace

int32_t HandleTable::IdOf(Unknown* object) {
    if (!object) return kNone;
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Read under the mutex, so two threads asking about the same object at once get the same id.
    int32_t id = object->handleId_.load(std::memory_order_acquire);
    if (id > 0) return id;
    if (t.next == INT32_MAX) return kNone;  // ids are never reused: after 2^31 - 2 of them there are none
    id = t.next++;
    t.objects[id] = object;
    object->handleId_.store(id, std::memory_order_release);
    return id;
}

Unknown* HandleTable::Lookup(int32_t id) {
    if (id <= 0) return nullptr;
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(id);
    return it == t.objects.end() ? nullptr : it->second;
}

size_t HandleTable::LiveCount() {
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.objects.size();
}

void HandleTable::Forget(int32_t id) {
    Table& t = GetTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.objects.erase(id);
}

}  // namespace platform
