#include "player/OnlineScores.h"

#include <cstring>

#include "core/Log.h"
#include "core/Signal.h"
#include "core/app/Application.h"
#include "player/OnlineWininet.h"
#include "player/Profile.h"

namespace {
// The application's frame polls the client, once it exists.
struct InstallOnlinePoll {
    InstallOnlinePoll() {
        SetOnlinePoll([] {
            if (OnlineScores::Exists()) OnlineScores::Instance()->Update();
        });
    }
} s_installOnlinePoll;


bool ValidPeriod(int32_t period) { return period >= 0 && period < OnlineWininet::kTableCount; }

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

// One chain of requests (its worker arrives with the HTTP layer).
struct OnlineScores::Chain {
    void Cancel() {}
};

struct OnlineScores::Worker {
    std::shared_ptr<Chain> chain;
    std::unique_ptr<platform::Thread> thread;
};

OnlineScores::OnlineScores() : pendingCopy_(std::make_shared<std::atomic<int32_t>>(0)) {}

OnlineScores::~OnlineScores() {
    CancelChains();
    for (auto& worker : workers_) worker->thread->Terminate(2000);
}

void OnlineScores::CancelChains() {
    for (auto& worker : workers_) worker->chain->Cancel();
}

void OnlineScores::PruneWorkers() {
    for (size_t i = 0; i < workers_.size();) {
        if (!workers_[i]->thread->Running()) {
            workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool OnlineScores::Configure(const char* host, const char* path, const char* portal) {
    Close();
    connection_ = std::make_shared<OnlineWininet>(host ? host : "", path ? path : "", portal ? portal : "");
    if (!connection_->IsUsable()) LogPrintf("online: the score server's address is empty or malformed\n");
    return connection_->IsUsable();
}

bool OnlineScores::IsConfigured() const { return connection_ != nullptr; }

void OnlineScores::Close() {
    CancelChains();
    connection_.reset();
    PruneWorkers();
}

bool OnlineScores::Request(int32_t period) {
    if (!connection_) return false;
    if (period < kOnlineAll || period > kOnlineChain) {
        LogPrintf("online: no request for the period %i\n", period);
        return false;
    }
    PruneWorkers();
    CancelChains();
    const bool chained = period == kOnlineChain;
    {
        platform::CsLock hold(connection_->GetLock());
        connection_->tables[0].clear();
        connection_->error = false;
        connection_->done = false;
    }
    if (Profile::Exists()) Profile::Instance()->ExportScores(this);
    if (!connection_->IsUsable()) {
        platform::CsLock hold(connection_->GetLock());
        connection_->error = true;
        connection_->done = chained;
        return false;
    }

    (void)CurrentSender;
    return false;
}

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
    const int32_t stored = found->second[static_cast<size_t>(5 + period)];
    return stored > 0 ? stored - 1 : -1;
}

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
        const int32_t copy = pendingCopy_->exchange(0);
        if (copy > 0) Profile::Instance()->SetCopyNumber(copy);
    }
    bool raise = false;
    if (connection_) {
        platform::CsLock hold(connection_->GetLock());
        raise = connection_->done;
        connection_->done = false;
    }
    // Outside the lock: the screen's handler reads the client again.
    if (raise && SignalManager::Exists()) {
        if (Signal* signal = GetSignal(SIGNAL_ONLINE_SCORES)) signal->Emit(int32_t{1});
    }
}

bool OnlineScores::HasError() const {
    if (!connection_) return false;
    platform::CsLock hold(connection_->GetLock());
    return connection_->error;
}

bool OnlineScores::IsDone() const {
    if (!connection_) return false;
    platform::CsLock hold(connection_->GetLock());
    return connection_->done;
}

bool OnlineScores::IsBusy() const { return connection_ && connection_->busy.load() > 0; }

void OnlineScores::SetBirthmark(const char* text) {
    if (!text || !connection_) return;
    platform::CsLock hold(connection_->GetLock());
    connection_->birthmark = text;
}
