/*
 * Exchanges score tables with an HTTP server on background threads, while the main thread reads
 * the results without waiting. Request cancels earlier chains, gathers the upload and starts a
 * worker, which posts its codes one after another. Worker and client share the connection object,
 * whose lock guards the tables and the error and done flags; the busy count and the pending copy
 * number are atomics. Update, polled by the application's frame, hands results to the profile
 * store and raises the signal for a finished chain. Configure must come before Request, since the
 * connection does not exist until then.
 */
#include "player/OnlineScores.h"

#include <cstring>

#include "core/Log.h"
#include "core/Signal.h"
#include "app/Application.h"
#include "platform/net/Inet.h"
#include "player/OnlineWininet.h"
#include "player/Profile.h"

namespace inet = platform::inet;

namespace {
// The application's frame polls the client, once it exists.
struct InstallOnlinePoll {
    // Runs during static initialisation, so SetOnlinePoll must already work before main starts.
    InstallOnlinePoll() {
        SetOnlinePoll([] {
            if (OnlineScores::Exists()) OnlineScores::Instance()->Update();
        });
    }
} s_installOnlinePoll;

const char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0b; Windows NT 5.0; .NET CLR 1.0.2914)";
const char kContentType[] = "Content-Type: application/x-www-form-urlencoded";
constexpr uint32_t kReadPiece = 1023;

// Periods index the tables directly, so kTableCount itself is already out of range.
bool ValidPeriod(int32_t period) { return period >= 0 && period < OnlineWininet::kTableCount; }

// Without a profile store every mode number shares the name "Mode"; a mode without a name becomes
// the empty key, as a null mode does in the methods that take text.
std::string ModeName(int32_t mode) {
    if (!Profile::Exists()) return "Mode";
    const char* name = Profile::Instance()->GetModeName(mode);
    return name ? name : "";
}

// The sender as the profile store has it now (main thread).
OnlineSender CurrentSender() {
    OnlineSender sender;
    if (Application* app = Application::Get()) sender.application = app->GetName();
    sender.copyNumber = Profile::GetCopyNumber();
    if (!Profile::Exists()) return sender;
    Profile* profile = Profile::Instance();
    if (const char16_t* name = profile->GetCurrentName()) sender.name = name;
    sender.id = profile->GetCurrentId();
    const char* version = nullptr;
    if (const char* addOn = profile->GetAddOnName(&version)) {
        sender.hasAddOn = true;
        sender.addOn = addOn;
        sender.addOnVersion = version ? version : "";
    }
    return sender;
}

}  // namespace

// One chain of requests: what its worker needs, held by the worker itself.
struct OnlineScores::Chain {
    // Shared ownership lets Close drop the client's reference while a worker is still running on
    // the same connection.
    std::shared_ptr<OnlineWininet> connection;
    // Belongs to the client rather than to the connection, so a number received before Close or
    // Configure still reaches Update.
    std::shared_ptr<std::atomic<int32_t>> pendingCopy;
    // A copy taken on the main thread in Request, so the worker never has to touch the profile
    // store.
    OnlineSender sender;
    std::vector<int32_t> codes;
    // Under the connection's lock: set once the chain may write nothing more;
    // the session of the running request, which a cancel aborts.
    bool cancelled = false;
    inet::Handle session = nullptr;

    // Sets the flag and aborts the session under one lock, so the worker cannot register a new
    // session in between. It does not wait for the thread to end.
    void Cancel() {
        platform::CsLock hold(connection->GetLock());
        cancelled = true;
        if (session) inet::Cancel(session);
    }
    bool IsCancelled() {
        platform::CsLock hold(connection->GetLock());
        return cancelled;
    }
    uint32_t Run(const platform::StopToken& stop);
    void RunRequest(int32_t code);
    // One HTTP exchange; false when no complete reply came (or a cancel).
    bool Exchange(const std::string& body, std::string* reply, int* status);
};

// Pairs a thread with the chain it runs, so the client can cancel it. The thread's function holds
// its own reference to the chain.
struct OnlineScores::Worker {
    std::shared_ptr<Chain> chain;
    std::unique_ptr<platform::Thread> thread;
};

uint32_t OnlineScores::Chain::Run(const platform::StopToken& stop) {
    for (const int32_t code : codes) {
        // Looks for a stop between requests; one that is already running is interrupted through
        // its session instead.
        if (stop.StopRequested() || IsCancelled()) break;
        RunRequest(code);
    }
    {
        platform::CsLock hold(connection->GetLock());
        // A chain ends with done, whatever its steps gave; a single request
        // sets none.
        if (!cancelled && !stop.StopRequested() && (codes.back() & OnlineWininet::kChainBit)) connection->done = true;
    }
    // Balances the increment in Request, for cancelled chains too. It follows the done flag, so a
    // finished chain has set done before it stops counting as busy.
    --connection->busy;
    return 0;
}

// Works in three steps: copy the input under the lock, talk to the server without it, then apply
// the result under the lock again. The main thread can thus read scores during a slow exchange.
void OnlineScores::Chain::RunRequest(int32_t code) {
    // The period sits in the low four bits: a code ending in 0011 gives 3, whatever is set above
    // them.
    const int32_t period = code & 0x0F;
    OnlineTable upload;
    std::string birthmark;
    int32_t betta = 0;
    const char* extracts = OnlineWininet::PeriodName(period);
    {
        platform::CsLock hold(connection->GetLock());
        if (cancelled) return;
        connection->requestCode = code;
        std::snprintf(connection->periodName, sizeof connection->periodName, "%s", extracts);
        upload = connection->tables[0];
        birthmark = connection->birthmark;
        betta = connection->betta;
    }

    const std::string body = OnlineWininet::BuildRequest(sender, extracts, birthmark, betta, upload);
    std::string reply;
    int status = 0;
    const bool sent = Exchange(body, &reply, &status);
    // A 404 arrives with sent true and still counts as failed. When nothing was sent the status
    // stays 0, which selects the other log message below.
    const bool failed = !sent || status != 200;
    // Only a complete reply with the status 200 is read.
    const OnlineReply verdict = failed ? OnlineReply{} : OnlineWininet::ParseReply(reply, sender.application);

    platform::CsLock hold(connection->GetLock());
    // A cancel may have come during the exchange; its reply, error and copy number are then all
    // dropped, so an old chain cannot disturb a newer request.
    if (cancelled) return;
    if (failed) {
        connection->error = true;
        if (status != 0) {
            LogPrintf("online: the %s reply has the status %i: not read\n", extracts, status);
        } else {
            LogPrintf("online: the %s request failed\n", extracts);
        }
    }
    // A reply the client does not take says why, once per request.
    if (!verdict.refusal.empty()) LogPrintf("online: reply refused: %s", verdict.refusal.c_str());
    if (verdict.kind != OnlineReply::kIgnored && ValidPeriod(period)) connection->tables[period].clear();
    if (verdict.copyNumber > 0) {
        // Stores the number only if none is waiting: with 0 pending a 7 is kept, and a 9 that
        // comes before Update has taken the 7 is ignored. The call overwrites this variable on a
        // mismatch, hence the local.
        int32_t none = 0;
        pendingCopy->compare_exchange_strong(none, verdict.copyNumber);
    }
}

// Opens a session of its own for each request and publishes it, so that Cancel can abort a blocked
// call from the main thread.
bool OnlineScores::Chain::Exchange(const std::string& body, std::string* reply, int* status) {
    inet::Handle opened = inet::Open(kUserAgent);
    if (!opened) return false;
    {
        platform::CsLock hold(connection->GetLock());
        // A cancel that came before this point found no session to abort, so the flag is tested
        // under the same lock that publishes the handle.
        if (cancelled) {
            inet::CloseHandle(opened);
            return false;
        }
        session = opened;
    }
    bool sent = false;
    inet::Handle link = inet::Connect(opened, connection->GetHost().c_str(), 80);
    // Each step needs the handle of the one before; a null falls through to the cleanup, which
    // closes only what was opened.
    inet::Handle request = link ? inet::OpenRequest(link, "POST", connection->GetPath().c_str()) : nullptr;
    if (request && inet::SendRequest(request, kContentType, static_cast<uint32_t>(std::strlen(kContentType)),
                                     body.data(), static_cast<uint32_t>(body.size()))) {
        sent = true;
        char piece[kReadPiece];
        uint32_t read = 0;
        while (inet::ReadFile(request, piece, kReadPiece, &read) && read > 0) {
            reply->append(piece, read);
            // Tested after appending, so a reply can pass the limit by at most one piece.
            if (reply->size() > inet::kMaxReplyBytes) break;
        }
        *status = inet::QueryStatus(request);
    }
    {
        // The session is withdrawn before its handle is closed, otherwise Cancel could act on a
        // closed handle.
        platform::CsLock hold(connection->GetLock());
        session = nullptr;
    }
    if (request) inet::CloseHandle(request);
    if (link) inet::CloseHandle(link);
    inet::CloseHandle(opened);
    return sent;
}

OnlineScores::OnlineScores() : pendingCopy_(std::make_shared<std::atomic<int32_t>>(0)) {}

OnlineScores::~OnlineScores() {
    // Cancelling every chain first lets them all wind down while the threads are ended one by one.
    CancelChains();
    for (auto& worker : workers_) worker->thread->Terminate(2000);
}

void OnlineScores::CancelChains() {
    for (auto& worker : workers_) worker->chain->Cancel();
}

// Drops only workers whose thread has ended. After an erase the next worker moves into slot i, so
// the index stays where it is.
void OnlineScores::PruneWorkers() {
    for (size_t i = 0; i < workers_.size();) {
        if (!workers_[i]->thread->Running()) {
            workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Starts with a fresh connection, so earlier tables, flags and birthmark are gone. An unusable
// address still leaves a connection in place: IsConfigured is then true, and Request reports the
// error.
bool OnlineScores::Configure(const char* host, const char* path, const char* portal) {
    Close();
    connection_ = std::make_shared<OnlineWininet>(host ? host : "", path ? path : "", portal ? portal : "");
    if (!connection_->IsUsable()) LogPrintf("online: the score server's address is empty or malformed\n");
    return connection_->IsUsable();
}

bool OnlineScores::IsConfigured() const { return connection_ != nullptr; }

// Does not wait: a worker still winding down stays in the list until a later prune.
void OnlineScores::Close() {
    CancelChains();
    connection_.reset();
    PruneWorkers();
}

// True means only that the worker was started; the outcome shows later through HasError, and for a
// chain through IsDone or the signal.
bool OnlineScores::Request(int32_t period) {
    if (!connection_) return false;
    if (period < kOnlineAll || period > kOnlineChain) {
        LogPrintf("online: no request for the period %i\n", period);
        return false;
    }
    PruneWorkers();
    // Must come before the flags are reset, or an older chain could still set error or done for
    // the new request.
    CancelChains();
    const bool chained = period == kOnlineChain;
    {
        platform::CsLock hold(connection_->GetLock());
        connection_->tables[0].clear();
        connection_->error = false;
        connection_->done = false;
    }
    // Called without the lock, because methods the store can reach through this pointer, such as
    // AddEntry, take it themselves.
    if (Profile::Exists()) Profile::Instance()->ExportScores(this);
    if (!connection_->IsUsable()) {
        platform::CsLock hold(connection_->GetLock());
        connection_->error = true;
        // A chain that cannot start still ends with done, so a listener waiting for the signal is
        // not left hanging.
        connection_->done = chained;
        return false;
    }

    auto chain = std::make_shared<Chain>();
    chain->connection = connection_;
    chain->pendingCopy = pendingCopy_;
    chain->sender = CurrentSender();
    if (chained) {
        // Runs from kOnlineDay down to kOnlineAll. Run looks at the mark on the last code to
        // decide whether to set done.
        for (int32_t p = kOnlineDay; p >= kOnlineAll; --p) chain->codes.push_back(p | OnlineWininet::kChainBit);
    } else {
        chain->codes.push_back(period);
    }
    // Counted before the thread starts, since a quick worker could otherwise lower the count first
    // and make it negative.
    ++connection_->busy;
    auto worker = std::make_unique<Worker>();
    worker->chain = chain;
    worker->thread = platform::Thread::Start([chain](const platform::StopToken& stop) { return chain->Run(stop); },
                                             "online");
    if (!worker->thread) {
        // No worker will run to take this back, so it is undone here.
        --connection_->busy;
        platform::CsLock hold(connection_->GetLock());
        connection_->error = true;
        connection_->done = chained;
        return false;
    }
    workers_.push_back(std::move(worker));
    return true;
}

// The first entry of a mode creates its list. Entries keep the order of the calls, and duplicates
// are not merged.
void OnlineScores::AddEntry(int32_t period, const char* mode, const std::u16string& name, int32_t score, int32_t id) {
    if (!connection_ || !ValidPeriod(period)) return;
    platform::CsLock hold(connection_->GetLock());
    connection_->tables[period][mode ? mode : ""].push_back(OnlineEntry{name, score, id});
}

int32_t OnlineScores::GetEntryCount(int32_t period, const char* mode) const {
    if (!connection_ || !ValidPeriod(period)) return 0;
    platform::CsLock hold(connection_->GetLock());
    const OnlineTable& table = connection_->tables[period];
    const auto found = table.find(mode ? mode : "");
    return found == table.end() ? 0 : static_cast<int32_t>(found->second.size());
}

// Clears the outputs before any check, so a false return leaves an empty name and zeros. A worker
// may empty the table after GetEntryCount was read, so callers must expect false even for an index
// below that count.
bool OnlineScores::GetEntry(int32_t period, const char* mode, int32_t index, std::u16string* name, int32_t* score,
                            int32_t* id) const {
    if (name) name->clear();
    if (score) *score = 0;
    if (id) *id = 0;
    if (!connection_ || !ValidPeriod(period) || index < 0) return false;
    platform::CsLock hold(connection_->GetLock());
    const OnlineTable& table = connection_->tables[period];
    const auto found = table.find(mode ? mode : "");
    if (found == table.end() || static_cast<size_t>(index) >= found->second.size()) return false;
    const OnlineEntry& entry = found->second[static_cast<size_t>(index)];
    if (name) *name = entry.name;
    if (score) *score = entry.score;
    if (id) *id = entry.id;
    return true;
}

int32_t OnlineScores::GetPlayerPlace(int32_t period, const char* mode) const {
    if (!connection_ || !ValidPeriod(period)) return -1;
    platform::CsLock hold(connection_->GetLock());
    const auto found = connection_->places.find(mode ? mode : "");
    if (found == connection_->places.end()) return -1;
    // Places are stored counting from 1, with 0 for none: period 2 reads slot 7, where a stored 3
    // returns 2 and a stored 0 returns -1.
    const int32_t stored = found->second[static_cast<size_t>(5 + period)];
    return stored > 0 ? stored - 1 : -1;
}

// The temporary name lives until the inner call returns, so passing its c_str() is valid here and
// in the overloads below.
void OnlineScores::AddEntry(int32_t period, int32_t mode, const std::u16string& name, int32_t score, int32_t id) {
    AddEntry(period, ModeName(mode).c_str(), name, score, id);
}

int32_t OnlineScores::GetEntryCount(int32_t period, int32_t mode) const {
    return GetEntryCount(period, ModeName(mode).c_str());
}

bool OnlineScores::GetEntry(int32_t period, int32_t mode, int32_t index, std::u16string* name, int32_t* score,
                            int32_t* id) const {
    return GetEntry(period, ModeName(mode).c_str(), index, name, score, id);
}

int32_t OnlineScores::GetPlayerPlace(int32_t period, int32_t mode) const {
    return GetPlayerPlace(period, ModeName(mode).c_str());
}

void OnlineScores::Update() {
    if (Profile::Exists()) {
        // Taken only while a profile store exists; until then the number stays pending.
        const int32_t copy = pendingCopy_->exchange(0);
        if (copy > 0) Profile::Instance()->SetCopyNumber(copy);
    }
    bool raise = false;
    if (connection_) {
        platform::CsLock hold(connection_->GetLock());
        // Read and reset under one lock, so a finished chain raises the signal no more than once.
        raise = connection_->done;
        connection_->done = false;
    }
    // Outside the lock: the screen's handler reads the client again.
    if (raise && SignalManager::Exists()) {
        if (Signal* signal = GetSignal(SIGNAL_ONLINE_SCORES)) signal->Emit(int32_t{1});
    }
}

// Stays set until the next Request clears it or Configure replaces the connection.
bool OnlineScores::HasError() const {
    if (!connection_) return false;
    platform::CsLock hold(connection_->GetLock());
    return connection_->error;
}

// True only from the end of a chain until the next Update or Request, which resets the flag.
bool OnlineScores::IsDone() const {
    if (!connection_) return false;
    platform::CsLock hold(connection_->GetLock());
    return connection_->done;
}

// Counts cancelled chains that are still winding down, but only those of the current connection;
// after Close it is false at once.
bool OnlineScores::IsBusy() const { return connection_ && connection_->busy.load() > 0; }

// Each request reads the text as it begins, so a change reaches only those not yet started.
// Without a connection the call has no effect, so it belongs after Configure.
void OnlineScores::SetBirthmark(const char* text) {
    if (!text || !connection_) return;
    platform::CsLock hold(connection_->GetLock());
    connection_->birthmark = text;
}
