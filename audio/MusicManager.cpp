/*
 * Plays one music track at a time from Ogg Vorbis streams, blending the old track into the new one
 * when it changes. Play looks the name up, decodes the first quarter of the other slot's ring and
 * starts it silent; Update, run by the thread that Start makes, then decodes the later parts and
 * sets the loudness of both slots. They share the slots, timers and volume under lock_, so a
 * decode in one holds up the other. Where the track table's or the duck values' lock is needed
 * too, it is taken inside lock_.
 */
#include "audio/MusicManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "audio/AudioHooks.h"
#include "audio/Decode.h"
#include "audio/SoundManager.h"
#include "core/Log.h"
#include "core/Misses.h"
#include "platform/dsound/DSound.h"

using platform::dsound::Buffer;
using namespace platform::dsound;

namespace {
// Read only by Start, so clearing it does not end a thread that already runs.
std::atomic<bool> g_threadStarts{true};
// How long the destructor waits for the music thread: it ends within a step,
// so only a hang reaches this.
constexpr uint32_t kJoinMs = 600000;
}  // namespace

// One side of the cross-fade. part runs from 0 to 3; after a refill it is the part that follows
// the one being played. The slot owns its reference to buffer, which is null when there is nothing
// to play.
struct MusicManager::StreamSlot {
    int32_t part = 0;  // the part last refilled
    bool loop = true;
    int32_t dry = 0;  // refills that found no more data, up to 2
    Buffer* buffer = nullptr;
    audio::OggStream decoder;
    float trackVolume = 1.0f;
};

MusicManager::MusicManager() {
    SoundManager::Instance();
    slots_[0] = std::make_unique<StreamSlot>();
    slots_[1] = std::make_unique<StreamSlot>();
}

// The thread is ended before lock_ is taken: Update needs that lock, so waiting for the thread
// while holding it would hang.
MusicManager::~MusicManager() {
    if (thread_) {
        thread_->Terminate(kJoinMs);
        thread_.reset();
    }
    sliderMoved_.Disconnect();
    platform::CsLock hold(lock_);
    for (auto& slot : slots_) {
        slot->decoder.Close();
        if (slot->buffer) slot->buffer->Release();
        slot->buffer = nullptr;
    }
}

void MusicManager::SetThreadStarts(bool starts) { g_threadStarts = starts; }

// Returns true even when no sound device could be opened; Play then returns -1. startMutex_ keeps
// two callers from both finding thread_ empty.
bool MusicManager::Start() {
    sliderMoved_.Connect(GetSignal(SIGNAL_SLIDER_MOVED), &MusicManager::OnSliderMoved, this);
    SoundManager::Instance()->Init();
    std::lock_guard<std::mutex> once(startMutex_);
    if (!thread_ && g_threadStarts) {
        // Each step counts as 0.02 s whatever time really passed, so fades and ducking stretch
        // when a step comes late.
        thread_ = platform::Thread::Start(
            [this](const platform::StopToken& stop) -> uint32_t {
                while (stop.SleepFor(20)) Update(0.02f);
                return 0;
            },
            "music");
    }
    return true;
}

bool MusicManager::AddTrack(const std::string& name, const MUSIC_DESCRIPTOR& track) {
    platform::CsLock table(trackLock_);
    return tracks_.emplace(name, track).second;
}

bool MusicManager::HasTrack(const std::string& name) {
    platform::CsLock table(trackLock_);
    return tracks_.count(name) != 0;
}

bool MusicManager::FindTrack(const std::string& name, MUSIC_DESCRIPTOR* out) {
    platform::CsLock table(trackLock_);
    auto it = tracks_.find(name);
    if (it == tracks_.end()) return false;
    *out = it->second;
    return true;
}

std::vector<std::string> MusicManager::TrackNames() {
    std::vector<std::string> names;
    platform::CsLock table(trackLock_);
    names.reserve(tracks_.size());
    for (const auto& entry : tracks_) names.push_back(entry.first);
    return names;
}

int32_t MusicManager::Play(const char* name) {
    if (audio::IsTracing()) audio::Trace(std::string("PlayMusic ") + (name ? name : ""));
    platform::dsound::Device* device = SoundManager::Instance()->GetDevice();
    if (!device || !name) return -1;
    platform::CsLock hold(lock_);
    if (!enabled_) return -1;
    MUSIC_DESCRIPTOR track;
    const bool known = FindTrack(name, &track);
    // A file path is a video's own soundtrack, which a clip may well lack.
    if (!known && !std::strchr(name, '/')) misses::Note("track", name);
    if (!known || SafeStrICmp(name, lastRequested_.c_str()) == 0) return -1;
    // Stored before decoding, so a track whose file fails is not tried again until a different
    // name has been asked for.
    lastRequested_ = name;
    currentSlot_ = 1 - currentSlot_;
    fadeTimer_ = fadeTime_.load();
    StreamSlot& slot = *slots_[currentSlot_];
    // The slot's old buffer serves again when the new track has its shape;
    // when the first part cannot be decoded the slot is left without one, and
    // the cross-fade only fades the other slot out.
    slot.buffer = audio::DecodeOggBuffer(device, track.path.c_str(), &slot.decoder, slot.buffer, 4 * kPartBytes, 4);
    if (!slot.buffer) slot.decoder.Close();
    // The decode above filled part 0, a quarter of 4 * 44100 = 176400 bytes. Playback starts there
    // at the lowest volume, and Update then fills part 1 and raises the volume.
    slot.part = 0;
    if (slot.buffer) {
        slot.buffer->SetCurrentPosition(0);
        slot.buffer->SetVolume(DSBVOLUME_MIN);
        slot.buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
    slot.trackVolume = track.volume;
    current_ = name;
    slot.loop = track.loop;
    slot.dry = 0;
    return slot.buffer ? platform::HandleTable::IdOf(slot.buffer) : -1;
}

void MusicManager::PlayWithCallback(const char* name, void (*fn)(void*)) {
    SetFunction(fn);
    Play(name);
}

void MusicManager::SetSlotVolume(StreamSlot& slot, float volume) {
    if (slot.buffer) slot.buffer->SetVolume(VolumeToAttenuation(volume));
}

// During a cross-fade only the value is stored; the next Update works it into both slots.
void MusicManager::SetVolume(float volume) {
    platform::CsLock hold(lock_);
    volume_ = volume;
    if (fadeTimer_ <= 0.0f) SetSlotVolume(*slots_[currentSlot_], volume);
}

void MusicManager::SetFadeTime(float seconds) { fadeTime_.store(seconds); }

float MusicManager::GetFadeTime() { return fadeTime_.load(); }

void MusicManager::Duck(float seconds, float factor) {
    platform::CsLock hold(duckLock_);
    duckTimer_ = std::max(duckTimer_, seconds);
    duckFactor_ = std::min(duckFactor_, factor);
}

float MusicManager::GetDuckTime() {
    platform::CsLock hold(duckLock_);
    return duckTimer_;
}

float MusicManager::GetDuckFactor() {
    platform::CsLock hold(duckLock_);
    return duckFactor_;
}

// Stops the buffers but not the timers: while music is enabled Update goes on counting them, and
// RefillSlot passes over stopped buffers.
void MusicManager::PauseLocked() {
    for (auto& slot : slots_)
        if (slot->buffer) slot->buffer->Stop();
}

void MusicManager::ResumeLocked() {
    if (!enabled_) return;
    StreamSlot& current = *slots_[currentSlot_];
    if (current.buffer) {
        current.buffer->SetVolume(VolumeToAttenuation(volume_));
        current.buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
    if (Buffer* other = slots_[1 - currentSlot_]->buffer) other->Stop();
}

void MusicManager::Pause() {
    if (audio::IsTracing()) audio::Trace("MusicManager::Pause");
    platform::CsLock hold(lock_);
    PauseLocked();
}

void MusicManager::Resume() {
    if (audio::IsTracing()) audio::Trace("MusicManager::Resume");
    platform::CsLock hold(lock_);
    ResumeLocked();
}

// Resume takes lock_ again on the same thread, so the lock has to be re-entrant; Disable relies on
// the same with Pause.
void MusicManager::Enable() {
    platform::CsLock hold(lock_);
    const bool was = enabled_;
    enabled_ = true;
    if (!was) Resume();
}

void MusicManager::Disable() {
    platform::CsLock hold(lock_);
    const bool was = enabled_;
    enabled_ = false;
    if (was) Pause();
}

bool MusicManager::IsEnabled() {
    platform::CsLock hold(lock_);
    return enabled_;
}

bool MusicManager::TakeTrackEnded() {
    platform::CsLock hold(lock_);
    const bool ended = trackEnded_;
    trackEnded_ = false;
    return ended;
}

void MusicManager::SetTrackEnded() {
    platform::CsLock hold(lock_);
    trackEnded_ = true;
}

void MusicManager::OnSliderMoved(const void* control) {
    audio::ControlReading reading;
    if (!audio::ReadControl(control, &reading)) return;
    if (StrStartsWith(reading.name, "mus") && reading.horizontalSlider) SetVolume(reading.value);
}

// Keeps the ring one part ahead of playback. A cursor at 100000 lies in part 2 (100000 / 44100),
// so part 3 is due; from part 3 the count wraps to 0. Comparing with slot.part keeps later steps
// from decoding into the same part again, which would skip music.
void MusicManager::RefillSlot(StreamSlot& slot) {
    Buffer* buffer = slot.buffer;
    uint32_t status = 0;
    if (platform::Failed(buffer->GetStatus(&status))) return;
    if ((status & DSBSTATUS_BUFFERLOST) && platform::Failed(buffer->Restore())) return;
    if (!(status & DSBSTATUS_PLAYING)) return;
    uint32_t cursor = 0;
    if (platform::Failed(buffer->GetCurrentPosition(&cursor, nullptr))) return;
    int32_t next = static_cast<int32_t>(cursor / kPartBytes) + 1;
    if (next == 4) next = 0;
    if (next == slot.part) return;
    const int64_t decoded =
        audio::RefillPart(buffer, static_cast<uint32_t>(next) * kPartBytes, kPartBytes, &slot.decoder, slot.loop);
    // Nothing was written, so part stays as it was and the next step tries again.
    if (decoded < 0) return;
    // A track that does not loop goes on as silence; two empty refills end it, once.
    if (!slot.loop && decoded == 0 && slot.dry < 2) {
        ++slot.dry;
        if (slot.dry == 2) trackEnded_ = true;
    }
    slot.part = next;
}

void MusicManager::Update(float dt) {
    platform::CsLock hold(lock_);
    if (!enabled_) return;
    for (auto& slot : slots_)
        if (slot->buffer) RefillSlot(*slot);

    StreamSlot& current = *slots_[currentSlot_];
    StreamSlot& other = *slots_[1 - currentSlot_];
    float duck = 1.0f;
    {
        platform::CsLock values(duckLock_);
        duck = duckFactor_;
    }
    if (fadeTimer_ > 0.0f) {
        fadeTimer_ -= dt;
        // b is the share of the fade still to come. One second into a 3 s fade b is 2/3: with
        // volume_ 0.75, track volumes of 1 and no ducking, the new track gets 0.25 and the old one
        // 0.5.
        const float b = fadeTimer_ / fadeTime_.load();
        if (b <= 0.0f) {
            SetSlotVolume(current, volume_ * current.trackVolume * duck);
            if (other.buffer) other.buffer->Stop();
        } else {
            SetSlotVolume(current, (1.0f - b) * volume_ * current.trackVolume * duck);
            SetSlotVolume(other, duck * other.trackVolume * volume_ * b);
        }
    }

    bool ducking = false, restored = false;
    {
        platform::CsLock values(duckLock_);
        // The timer rests below zero when nothing ducks. The step that takes it below zero resets
        // the factor and sets the volume once more without it; otherwise the music would stay
        // lowered.
        if (duckTimer_ >= 0.0f) {
            ducking = true;
            duckTimer_ -= dt;
            duck = duckFactor_;
            if (duckTimer_ < 0.0f) {
                duckFactor_ = 1.0f;
                restored = true;
            }
        }
    }
    if (ducking && fadeTimer_ < 0.0f) SetSlotVolume(current, volume_ * current.trackVolume * (restored ? 1.0f : duck));
}

int32_t PlayMusic(const char* name, float) { return MusicManager::Instance()->Play(name); }
