#include "platform/net/Inet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/net/Transports.h"
#include "platform/sys/Thread.h"

namespace platform::inet {

namespace {

enum class Kind { Session, Connection, Request };

// A handle is a number that is never reused, not an address: a stale or
// foreign handle (a worker closing its request while the main thread cancels
// it) finds nothing instead of freed memory.
struct Object {
    Kind kind = Kind::Session;
    uintptr_t parent = 0;
    std::string agent;  // session
    std::string host;   // connection
    uint16_t port = 80;
    std::string verb, path;  // request
    // Set by Cancel or CloseHandle on this object or one above it; a new
    // child starts with its parent's state. The running exchange reads it.
    std::atomic<bool> cancelled{false};
    // The request's exchange (under the handle lock).
    bool sending = false;
    std::shared_ptr<ITransport> transport;  // the one the running exchange uses
    bool replied = false;
    int status = 0;
    std::string body;
    size_t readPos = 0;
};

// Fails every exchange: the transport of a build whose table has no default.
class NoTransport : public ITransport {
public:
    HttpReply Exchange(const HttpRequest&, const std::atomic<bool>&) override {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true)) std::fprintf(stderr, "inet: this build has no HTTP transport\n");
        return {};
    }
};

struct Registry {
    CriticalSection lock{kRankInet, "inet handles"};
    std::map<uintptr_t, std::shared_ptr<Object>> objects;
    uintptr_t nextId = 1;
    std::shared_ptr<ITransport> transport;  // null until the first exchange: the default then
};

// Never destroyed: a worker left running at exit may still close its handles.
Registry& GetRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

std::shared_ptr<ITransport> DefaultTransport() {
    if (std::unique_ptr<ITransport> transport = MakeDefaultTransport()) return transport;
    return std::make_shared<NoTransport>();
}

uintptr_t IdOf(Handle handle) { return reinterpret_cast<uintptr_t>(handle); }
Handle HandleOf(uintptr_t id) { return reinterpret_cast<Handle>(id); }

// Under the lock: the object of a handle when it is of that kind.
std::shared_ptr<Object> Find(Registry& registry, Handle handle, Kind kind) {
    auto it = registry.objects.find(IdOf(handle));
    if (it == registry.objects.end() || it->second->kind != kind) return nullptr;
    return it->second;
}

// Under the lock: a new object below parent (0 for a session).
Handle Add(Registry& registry, std::shared_ptr<Object> object, uintptr_t parent) {
    object->parent = parent;
    if (parent) object->cancelled = registry.objects.at(parent)->cancelled.load();
    const uintptr_t id = registry.nextId++;
    registry.objects.emplace(id, std::move(object));
    return HandleOf(id);
}

// Under the lock: the ids of the object and of every object below it.
std::vector<uintptr_t> Subtree(const Registry& registry, uintptr_t root) {
    std::vector<uintptr_t> ids;
    for (const auto& [id, object] : registry.objects) {
        uintptr_t at = id;
        const Object* walk = object.get();
        while (at != root && walk && walk->parent) {
            at = walk->parent;
            auto up = registry.objects.find(at);
            walk = up == registry.objects.end() ? nullptr : up->second.get();
        }
        if (at == root) ids.push_back(id);
    }
    return ids;
}

struct Wakeup {
    std::shared_ptr<ITransport> transport;
    std::shared_ptr<Object> object;  // keeps the flag alive for the call
};

// Under the lock: cancels the objects; the running exchanges among them are
// returned, to be woken outside the lock.
std::vector<Wakeup> CancelObjects(Registry& registry, const std::vector<uintptr_t>& ids) {
    std::vector<Wakeup> wake;
    for (uintptr_t id : ids) {
        const std::shared_ptr<Object>& object = registry.objects.at(id);
        object->cancelled = true;
        if (object->sending && object->transport) wake.push_back({object->transport, object});
    }
    return wake;
}

void WakeAll(const std::vector<Wakeup>& wake) {
    for (const Wakeup& w : wake) w.transport->Wake(w.object->cancelled);
}

bool IsPrintableAscii(char c) { return c >= 0x21 && c <= 0x7E; }

// Header lines "Name: value", CRLF between them (a trailing CRLF and empty
// lines are allowed): no control character may reach the request head.
bool AreValidHeaders(std::string_view headers) {
    size_t start = 0;
    while (start <= headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string_view::npos) end = headers.size();
        const std::string_view line = headers.substr(start, end - start);
        if (!line.empty()) {
            const size_t colon = line.find(':');
            if (colon == 0 || colon == std::string_view::npos) return false;
            for (size_t i = 0; i < colon; ++i)
                if (!IsPrintableAscii(line[i])) return false;
            for (size_t i = colon + 1; i < line.size(); ++i)
                if (!IsPrintableAscii(line[i]) && line[i] != ' ' && line[i] != '\t') return false;
        }
        start = end + 2;
    }
    return true;
}

bool IsValidAgent(std::string_view agent) {
    for (char c : agent)
        if (!IsPrintableAscii(c) && c != ' ') return false;
    return true;
}

// A refused text as a log line shows it: cut, control characters as '?'.
std::string ForLog(const char* text) {
    std::string shown(text ? text : "");
    if (shown.size() > 64) shown = shown.substr(0, 64) + "...";
    for (char& c : shown)
        if (!IsPrintableAscii(c) && c != ' ') c = '?';
    return shown;
}

bool IsValidVerb(std::string_view verb) { return verb == "GET" || verb == "POST"; }

}  // namespace

bool IsValidHost(std::string_view hostWithPort, std::string* host, uint16_t* port) {
    const size_t colon = hostWithPort.find(':');
    const std::string_view name = hostWithPort.substr(0, colon);
    if (name.empty() || name.size() > 253) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-';
        if (!ok) return false;
    }
    uint32_t number = 0;
    if (colon != std::string_view::npos) {
        const std::string_view digits = hostWithPort.substr(colon + 1);
        if (digits.empty() || digits.size() > 5) return false;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            number = number * 10 + static_cast<uint32_t>(c - '0');
        }
        if (number < 1 || number > 65535) return false;
    }
    if (host) *host = std::string(name);
    if (port && colon != std::string_view::npos) *port = static_cast<uint16_t>(number);
    return true;
}

bool IsValidPath(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    for (char c : path)
        if (!IsPrintableAscii(c) || c == '#') return false;
    return true;
}

HttpReply FakeTransport::Exchange(const HttpRequest& request, const std::atomic<bool>& cancel) {
    if (cancel) return {};
    HttpReply reply = answer_(request);
    // A cancel during the answer wins, as it would over a transfer in progress.
    if (cancel) return {};
    return reply;
}

void SetTransport(std::unique_ptr<ITransport> transport) {
    Registry& registry = GetRegistry();
    CsLock lock(registry.lock);
    registry.transport = std::move(transport);
}

Handle Open(const char* agent) {
    const std::string_view text = agent ? agent : "";
    if (!IsValidAgent(text)) {
        std::fprintf(stderr, "inet: refused a user agent with control characters\n");
        return nullptr;
    }
    auto object = std::make_shared<Object>();
    object->kind = Kind::Session;
    object->agent = std::string(text);
    Registry& registry = GetRegistry();
    CsLock lock(registry.lock);
    return Add(registry, std::move(object), 0);
}

Handle Connect(Handle session, const char* host, uint16_t port) {
    auto object = std::make_shared<Object>();
    object->kind = Kind::Connection;
    object->port = port ? port : 80;
    if (!host || !IsValidHost(host, &object->host, &object->port)) {
        std::fprintf(stderr, "inet: refused the host '%s'\n", ForLog(host).c_str());
        return nullptr;
    }
    Registry& registry = GetRegistry();
    CsLock lock(registry.lock);
    if (!Find(registry, session, Kind::Session)) return nullptr;
    return Add(registry, std::move(object), IdOf(session));
}

Handle OpenRequest(Handle connection, const char* verb, const char* path) {
    if (!verb || !IsValidVerb(verb)) {
        std::fprintf(stderr, "inet: refused the verb '%s'\n", ForLog(verb).c_str());
        return nullptr;
    }
    if (!path || !IsValidPath(path)) {
        std::fprintf(stderr, "inet: refused the request path '%s'\n", ForLog(path).c_str());
        return nullptr;
    }
    auto object = std::make_shared<Object>();
    object->kind = Kind::Request;
    object->verb = verb;
    object->path = path;
    Registry& registry = GetRegistry();
    CsLock lock(registry.lock);
    if (!Find(registry, connection, Kind::Connection)) return nullptr;
    return Add(registry, std::move(object), IdOf(connection));
}

bool SendRequest(Handle request, const char* headers, uint32_t headersLength, const void* body,
                 uint32_t bodyLength) {
    if ((headersLength && !headers) || (bodyLength && !body)) return false;
    HttpRequest outgoing;
    outgoing.headers.assign(headers ? headers : "", headersLength);
    outgoing.body.assign(body ? static_cast<const char*>(body) : "", bodyLength);
    if (!AreValidHeaders(outgoing.headers)) {
        std::fprintf(stderr, "inet: refused header lines with control characters\n");
        return false;
    }
    Registry& registry = GetRegistry();
    std::shared_ptr<Object> object;
    std::shared_ptr<ITransport> transport;
    {
        CsLock lock(registry.lock);
        object = Find(registry, request, Kind::Request);
        if (!object || object->sending) return false;
        const std::shared_ptr<Object> connection = registry.objects.at(object->parent);
        const std::shared_ptr<Object> session = registry.objects.at(connection->parent);
        outgoing.host = connection->host;
        outgoing.port = connection->port;
        outgoing.verb = object->verb;
        outgoing.path = object->path;
        outgoing.agent = session->agent;
        object->replied = false;
        object->status = 0;
        object->body.clear();
        object->readPos = 0;
        if (object->cancelled) return false;
        if (!registry.transport) registry.transport = DefaultTransport();
        transport = registry.transport;
        object->sending = true;
        object->transport = transport;
    }
    HttpReply reply = transport->Exchange(outgoing, object->cancelled);
    CsLock lock(registry.lock);
    object->sending = false;
    object->transport.reset();
    if (object->cancelled || !reply.ok) return false;
    if (reply.body.size() > kMaxReplyBytes) {
        std::fprintf(stderr, "inet: a reply body over %zu bytes was refused\n", kMaxReplyBytes);
        return false;
    }
    object->replied = true;
    object->status = reply.status;
    object->body = std::move(reply.body);
    return true;
}

int QueryStatus(Handle request) {
    Registry& registry = GetRegistry();
    CsLock lock(registry.lock);
    const std::shared_ptr<Object> object = Find(registry, request, Kind::Request);
    return object && object->replied ? object->status : 0;
}

bool ReadFile(Handle request, void* buffer, uint32_t size, uint32_t* read) {
    if (read) *read = 0;
    if (!read || (size && !buffer)) return false;
    Registry& registry = GetRegistry();
    CsLock lock(registry.lock);
    const std::shared_ptr<Object> object = Find(registry, request, Kind::Request);
    if (!object || !object->replied) return false;
    const size_t count = std::min<size_t>(size, object->body.size() - object->readPos);
    if (count) std::memcpy(buffer, object->body.data() + object->readPos, count);
    object->readPos += count;
    *read = static_cast<uint32_t>(count);
    return true;
}

bool CloseHandle(Handle handle) {
    Registry& registry = GetRegistry();
    std::vector<Wakeup> wake;
    {
        CsLock lock(registry.lock);
        if (!registry.objects.count(IdOf(handle))) return false;
        const std::vector<uintptr_t> ids = Subtree(registry, IdOf(handle));
        // A closed request's running exchange ends promptly.
        wake = CancelObjects(registry, ids);
        for (uintptr_t id : ids) registry.objects.erase(id);
    }
    WakeAll(wake);
    return true;
}

void Cancel(Handle handle) {
    Registry& registry = GetRegistry();
    std::vector<Wakeup> wake;
    {
        CsLock lock(registry.lock);
        if (!registry.objects.count(IdOf(handle))) return;
        wake = CancelObjects(registry, Subtree(registry, IdOf(handle)));
    }
    WakeAll(wake);
}

}  // namespace platform::inet
