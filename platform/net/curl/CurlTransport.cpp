#include "platform/net/curl/CurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/net/Transports.h"
#include "platform/sys/Thread.h"

namespace platform::inet {

namespace {

// Each transport holds a reference to curl's global state (curl counts
// them), so tests without Init work and a transfer still running at exit
// keeps it. A library whose global init is thread safe is set up by the
// first transport only: a run that never goes on line never loads the TLS
// library's tables (some MiB of resident pages). An older one must be set up
// before any thread may use it, so from platform::Init to Shutdown.
bool g_globalInit = false;

bool InitIsThreadSafe() {
#ifdef CURL_VERSION_THREADSAFE
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_THREADSAFE) != 0;
#else
    return false;
#endif
}

void GlobalInit() {
    if (InitIsThreadSafe()) return;
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    g_globalInit = code == CURLE_OK;
    if (!g_globalInit) std::fprintf(stderr, "inet: curl_global_init: %s\n", curl_easy_strerror(code));
}

void GlobalCleanup() {
    if (g_globalInit) curl_global_cleanup();
    g_globalInit = false;
}

const bool g_hooked = (AddLayerHooks(&GlobalInit, &GlobalCleanup), true);

// The default transport of builds with curl.
std::unique_ptr<ITransport> MakeCurlTransport() { return std::make_unique<CurlTransport>(); }
const bool g_registered = (RegisterTransport({"curl", true, &MakeCurlTransport}), true);

// What one transfer gathers, and why it stopped early.
struct Transfer {
    std::string body;
    size_t headerBytes = 0;
    bool bodyTooLong = false;
    bool headersTooLong = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer.body.size() + bytes > kMaxReplyBytes) {
        transfer.bodyTooLong = true;
        return 0;  // curl ends the transfer with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char*, size_t size, size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer.headerBytes += bytes;
    if (transfer.headerBytes > CurlTransport::kMaxHeaderBytes) {
        transfer.headersTooLong = true;
        return 0;
    }
    return bytes;
}

bool IsLoopbackHost(std::string host) {
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost" || host == "localhost.") return true;
    if (host.rfind("127.", 0) != 0) return false;
    return std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The caller's header lines, then "Expect:" so that curl never sends
// "Expect: 100-continue" and waits for an answer to it before the body.
curl_slist* MakeHeaderList(const std::string& headers) {
    curl_slist* list = nullptr;
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) end = headers.size();
        if (end > start) list = curl_slist_append(list, headers.substr(start, end - start).c_str());
        start = end + 2;
    }
    return curl_slist_append(list, "Expect:");
}

}  // namespace

struct CurlTransport::Running {
    struct Entry {
        const std::atomic<bool>* cancel;
        CURLM* multi;
    };
    CriticalSection lock{kRankInet, "curl exchanges"};
    std::vector<Entry> entries;
};

CurlTransport::CurlTransport() : running_(std::make_unique<Running>()) {
    (void)g_hooked;
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlTransport::~CurlTransport() { curl_global_cleanup(); }

void CurlTransport::SetTimeoutsForTest(uint32_t connectMs, uint32_t totalMs) {
    connectMs_ = connectMs;
    totalMs_ = totalMs;
}

void CurlTransport::Wake(const std::atomic<bool>& cancel) {
    CsLock lock(running_->lock);
    for (const Running::Entry& entry : running_->entries)
        if (entry.cancel == &cancel) curl_multi_wakeup(entry.multi);
}

HttpReply CurlTransport::Exchange(const HttpRequest& request, const std::atomic<bool>& cancel) {
    HttpReply reply;
    std::string host;
    if (!IsValidHost(request.host, &host, nullptr) || !IsValidPath(request.path) ||
        (request.verb != "GET" && request.verb != "POST")) {
        std::fprintf(stderr, "inet: refused a request that is not host, path and GET or POST\n");
        return reply;
    }
    const std::string url = "http://" + host + (request.port != 80 ? ":" + std::to_string(request.port) : "") +
                            request.path;

    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = MakeHeaderList(request.headers);
    Transfer transfer;
    if (!easy || !multi || !headers) {
        std::fprintf(stderr, "inet: curl could not be set up\n");
        curl_slist_free_all(headers);
        if (multi) curl_multi_cleanup(multi);
        if (easy) curl_easy_cleanup(easy);
        return reply;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.agent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (request.verb == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // Plain http only, also where a redirect points (never file: or others).
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs_.load()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(totalMs_.load()));
    // A proxy from the environment would never reach a server on this machine.
    if (IsLoopbackHost(host)) curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_multi_add_handle(multi, easy);

    {
        CsLock lock(running_->lock);
        running_->entries.push_back({&cancel, multi});
    }
    // The flag is read after the entry is listed: a cancel before that is
    // seen here, one after it wakes the poll.
    bool cancelled = false;
    bool multiFailed = false;
    for (;;) {
        if (cancel) {
            cancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            multiFailed = true;
            break;
        }
        if (!running) break;
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            multiFailed = true;
            break;
        }
    }
    {
        CsLock lock(running_->lock);
        auto& entries = running_->entries;
        entries.erase(std::find_if(entries.begin(), entries.end(),
                                   [&](const Running::Entry& e) { return e.cancel == &cancel && e.multi == multi; }));
    }

    CURLcode result = CURLE_OK;
    bool finished = false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result = message->data.result;
            finished = true;
        }
    }
    if (cancelled) {
        std::fprintf(stderr, "inet: %s: cancelled\n", url.c_str());
    } else if (multiFailed || !finished) {
        std::fprintf(stderr, "inet: %s: the transfer could not be driven\n", url.c_str());
    } else if (transfer.bodyTooLong || result == CURLE_FILESIZE_EXCEEDED) {
        std::fprintf(stderr, "inet: %s: the reply is over %zu bytes\n", url.c_str(), kMaxReplyBytes);
    } else if (transfer.headersTooLong) {
        std::fprintf(stderr, "inet: %s: the reply headers are over %zu bytes\n", url.c_str(), kMaxHeaderBytes);
    } else if (result != CURLE_OK) {
        std::fprintf(stderr, "inet: %s: %s\n", url.c_str(), curl_easy_strerror(result));
    } else {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        reply.ok = true;
        reply.status = static_cast<int>(status);
        reply.body = std::move(transfer.body);
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return reply;
}

}  // namespace platform::inet
