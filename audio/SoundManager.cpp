/*
 * Loads sound effects, plays them through the sound device's buffers and keeps the streamed ones
 * supplied. AddSound makes one buffer per instance, or for a streamed sound leaves that to play
 * time, and files the record in sounds_. Play finds the record, PlayLocked picks a free instance,
 * and the handle it returns leads later calls back to that instance. Update refills the streams
 * and frees those that have ended. lock_ guards the play state and tableLock_ the table; where
 * both are held, lock_ is taken first.
 */
#include "audio/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/AudioHooks.h"
#include "audio/Decode.h"
#include "audio/MusicManager.h"
#include "core/File.h"
#include "core/Loading.h"
#include "core/Log.h"
#include "core/Misses.h"
#include "platform/dsound/DSound.h"

using platform::dsound::Buffer;
using platform::dsound::Device;
using namespace platform::dsound;

SOUND_DESCRIPTOR::SOUND_DESCRIPTOR() = default;

// Destroying the decoders needs OggStream's full definition, which Decode.h supplies in this file.
SOUND_DESCRIPTOR::~SOUND_DESCRIPTOR() = default;

// Makes one entry per instance, with the same clamp as AddSound, so that index i means the same
// instance in dry, parts, decoders and instances. A count of 0 still gives one entry.
void SOUND_DESCRIPTOR::MakeStreamState() {
    const size_t n = static_cast<size_t>(std::clamp(instanceCount, 1, kMaxInstances));
    dry.assign(n, 0);
    parts.assign(n, 0);
    decoders.clear();
    for (size_t i = 0; i < n; ++i) decoders.push_back(std::make_unique<audio::OggStream>());
}

void SOUND_DESCRIPTOR::DropStreamState() {
    dry.clear();
    parts.clear();
    decoders.clear();
    file.clear();
}

// Ignores case, so a map ordered by this treats "Click" and "click" as one key.
bool SoundManager::NameLess::operator()(const std::string& a, const std::string& b) const {
    return SafeStrICmp(a.c_str(), b.c_str()) < 0;
}

SoundManager::SoundManager() { random_.SeedWithTime(); }

// The wait must come before tableLock_ is taken, since AddSound needs that lock to finish. Buffers
// are released before the device that made them.
SoundManager::~SoundManager() {
    // Loading threads may still be adding definitions.
    WaitForLoadingThreads();
    sliderCommitted_.Disconnect();
    {
        platform::CsLock table(tableLock_);
        for (auto& [name, sound] : sounds_) ReleaseBuffers(sound.get());
        sounds_.clear();
    }
    if (Device* device = device_.exchange(nullptr)) device->Release();
}

// The first check costs no lock once a device exists; the second catches a thread that waited
// while another one made it. A failed attempt is logged once, but later calls try again.
bool SoundManager::Init() {
    if (GetDevice()) return true;
    std::lock_guard<std::mutex> once(initMutex_);
    if (GetDevice()) return true;
    Device* device = nullptr;
    bool ok = platform::Succeeded(platform::dsound::Create(nullptr, &device, nullptr)) && device;
    // Without a renderer there is no window to cooperate with.
    if (ok) {
        if (platform::win::WindowHandle window = audio::GameWindow())
            ok = platform::Succeeded(device->SetCooperativeLevel(window, DSSCL_PRIORITY));
        if (!ok) device->Release();
    }
    if (!ok) {
        if (!reportedNoDevice_) {
            LogPrintf("no sound device");
            // Why, as the sound library said it (its first lines).
            for (const std::string& line : platform::dsound::TakeLibraryErrors())
                LogPrintf("sound library: %s", line.c_str());
        }
        reportedNoDevice_ = true;
        return false;
    }
    // Published only after the cooperative level is set, so a thread that sees the device sees it
    // ready for use.
    device_.store(device, std::memory_order_release);
    sliderCommitted_.Connect(GetSignal(SIGNAL_SLIDER_VALUE_SET), &SoundManager::OnSliderCommitted, this);
    return true;
}

// Leaves the handles alone and sets each buffer to null, so a second call releases nothing twice.
void SoundManager::ReleaseBuffers(SOUND_DESCRIPTOR* sound) {
    for (auto& decoder : sound->decoders) decoder->Close();
    for (SoundInstance& instance : sound->instances) {
        if (instance.buffer) instance.buffer->Release();
        instance.buffer = nullptr;
    }
}

// Reads the file once and builds a separate buffer from it for each instance, so that copies of a
// sound can overlap. Without a device a sound that is not streamed is refused, because no buffer
// can be made, while a streamed one is still filed. A name already in the table returns true,
// though the new record is dropped.
bool SoundManager::AddSound(std::unique_ptr<SOUND_DESCRIPTOR> record, const char* name, const char* path) {
    if (!record) return false;
    const char* where = path ? path : "";
    FileBuffer bytes(where);
    if (!bytes.IsLoaded()) {
        LogPrintf("Can't load sound file:%s", where);
        return false;
    }
    if (record->instanceCount > SOUND_DESCRIPTOR::kMaxInstances)
        LogPrintf("Sound multi capped:%s %d -> %d", name ? name : "", record->instanceCount,
                  SOUND_DESCRIPTOR::kMaxInstances);
    const size_t count =
        static_cast<size_t>(std::clamp(record->instanceCount, 1, SOUND_DESCRIPTOR::kMaxInstances));
    record->instanceCount = static_cast<int32_t>(count);
    record->instances.assign(count, SoundInstance{nullptr, record->IsStreamed()});
    // -1 means never played; HandleOf gives out the number at the first play.
    record->handles.assign(count, -1);
    record->name = name ? name : "";
    Device* device = GetDevice();
    // Why the bytes made no buffer, as WAV and as Ogg Vorbis: the log names
    // the one the file's first bytes claim to be.
    std::string wavWhy;
    std::string oggWhy;
    for (size_t i = 0; i < count; ++i) {
        SoundInstance& instance = record->instances[i];
        if (Buffer* wav = audio::MakeWavBuffer(device, bytes.GetData(), bytes.GetSize(), &wavWhy)) {
            // A WAV file is never streamed.
            record->DropStreamState();
            for (SoundInstance& each : record->instances) each.streamSlot = false;
            instance.buffer = wav;
            wav->GetFrequency(&record->baseFrequency);
        } else if (record->IsStreamed()) {
            // Stream buffers are made when the instance plays.
            record->parts[i] = 0;
            record->dry[i] = 0;
        } else {
            instance.buffer = audio::DecodeOggWhole(device, where, &oggWhy);
            if (i == 0 && instance.buffer) instance.buffer->GetFrequency(&record->baseFrequency);
        }
    }
    // One missing buffer refuses the whole sound, and the buffers already made for its other
    // instances are released with it.
    if (!record->IsStreamed()) {
        for (const SoundInstance& instance : record->instances) {
            if (instance.buffer) continue;
            LogPrintf("Can't load sound buffer:%s", where);
            const bool riff = bytes.GetSize() >= 4 && std::memcmp(bytes.GetData(), "RIFF", 4) == 0;
            // The condition is riff || oggWhy.empty(), so the WAV reason also serves when the Ogg
            // reader gave none.
            const std::string& why = riff || oggWhy.empty() ? wavWhy : oggWhy;
            LogPrintf("sound refused:%s: %s", where, why.empty() ? "no buffer was made" : why.c_str());
            ReleaseBuffers(record.get());
            return false;
        }
    }
    const std::string key = record->name;
    // Taken only now, so that slow decoding on one loading thread does not block lookups or other
    // loaders.
    platform::CsLock table(tableLock_);
    if (sounds_.count(key)) {
        ReleaseBuffers(record.get());  // the first definition stays
        return true;
    }
    sounds_.emplace(key, std::move(record));
    return true;
}

// The pointer is used after the lock is dropped. That holds because records are owned through
// unique_ptr and are erased only in the destructor.
SOUND_DESCRIPTOR* SoundManager::Find(const char* name) {
    if (!name) return nullptr;
    platform::CsLock table(tableLock_);
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : it->second.get();
}

// Copies the pointers so that callers can walk the sounds without holding tableLock_, even while
// they call Play, which takes it again in Find.
std::vector<SOUND_DESCRIPTOR*> SoundManager::AllSounds() {
    std::vector<SOUND_DESCRIPTOR*> all;
    platform::CsLock table(tableLock_);
    all.reserve(sounds_.size());
    for (auto& [name, sound] : sounds_) all.push_back(sound.get());
    return all;
}

const SOUND_DESCRIPTOR* SoundManager::FindSound(const char* name) { return Find(name); }

std::vector<std::string> SoundManager::SoundNames() {
    std::vector<std::string> names;
    platform::CsLock table(tableLock_);
    names.reserve(sounds_.size());
    for (const auto& entry : sounds_) names.push_back(entry.first);
    return names;
}

// A handle is the position in slots_ plus one, so the first is 1 and 0 is never given out. It
// belongs to the instance, not to one playback: playing the same instance again returns the same
// number, and an old copy of the handle then controls the new playback. Call with lock_ held.
int32_t SoundManager::HandleOf(SOUND_DESCRIPTOR* sound, size_t index) {
    int32_t& handle = sound->handles[index];
    if (handle == -1) {
        slots_.push_back(Slot{sound, index});
        handle = static_cast<int32_t>(slots_.size());
    }
    return handle;
}

// Handle 3 gives slots_[2]. Testing for values below 1 first keeps a negative handle from turning
// into a huge index in the cast. Use the result only while lock_ is held.
const SoundManager::Slot* SoundManager::SlotOf(int32_t handle) const {
    if (handle < 1 || static_cast<size_t>(handle) > slots_.size()) return nullptr;
    return &slots_[static_cast<size_t>(handle) - 1];
}

// A result does not mean there is a buffer: a streamed instance keeps its handle after its buffer
// is released, so callers test both.
SoundInstance* SoundManager::InstanceOf(int32_t handle) {
    const Slot* slot = SlotOf(handle);
    return slot ? &slot->sound->instances[slot->index] : nullptr;
}

void SoundManager::RemoveFromLoopList(int32_t handle) {
    loops_.erase(std::remove(loops_.begin(), loops_.end(), handle), loops_.end());
}

int32_t SoundManager::Play(const char* name, float volume) {
    int32_t handle = -1;
    SOUND_DESCRIPTOR* sound = Find(name);
    if (!sound && name) misses::Note("sound", name);
    if (Device* device = GetDevice()) {
        if (sound) {
            platform::CsLock hold(lock_);
            if (enabled_) handle = PlayLocked(device, sound, volume);
        }
    }
    if (audio::IsTracing()) {
        char amount[64];
        std::snprintf(amount, sizeof amount, "%.3f", static_cast<double>(volume));
        audio::Trace(std::string("PlaySoundEffect ") + (name ? name : "") + " " + amount + " #" +
                     std::to_string(handle));
    }
    return handle;
}

// Needs lock_ held. A streamed instance is free when it has no buffer, while any other is free
// when its buffer is not playing. chosen starts one past the end, and still being there after the
// loop means that nothing was free.
int32_t SoundManager::PlayLocked(Device* device, SOUND_DESCRIPTOR* sound, float volume) {
    const bool streamed = sound->IsStreamed();
    size_t chosen = sound->instances.size();
    for (size_t i = 0; i < sound->instances.size(); ++i) {
        SoundInstance& instance = sound->instances[i];
        if (streamed) {
            if (instance.buffer) continue;  // busy
            audio::OggStream& stream = *sound->decoders[i];
            instance.buffer = audio::DecodeOggBuffer(device, sound->file.c_str(), &stream, nullptr,
                                                     4 * kStreamPartBytes, 4);
            if (!instance.buffer) {
                // Nothing to play: the instance stays free, nothing is ducked.
                stream.Close();
                return -1;
            }
            sound->parts[i] = 0;
            sound->dry[i] = 0;
            chosen = i;
            break;
        }
        uint32_t status = 0;
        if (!instance.buffer || platform::Failed(instance.buffer->GetStatus(&status))) continue;
        if (status & DSBSTATUS_PLAYING) continue;
        chosen = i;
        break;
    }
    if (chosen == sound->instances.size()) return -1;  // every instance busy

    const int32_t handle = HandleOf(sound, chosen);
    Buffer* buffer = sound->instances[chosen].buffer;
    // A negative volume asks for the sound's own; 0 is a real value and plays silently.
    const float v = volume >= 0.0f ? volume : sound->volume;
    const int32_t attenuation = VolumeToAttenuation(v * volume_);
    // A stopped buffer keeps its position, so without this a reused instance would go on from
    // where it was stopped.
    buffer->SetCurrentPosition(0);
    buffer->SetVolume(active_ ? attenuation : DSBVOLUME_MIN);
    // Resume sets this volume, so a sound started while inactive becomes audible if it is still
    // playing then.
    if (!active_) muted_.emplace_back(handle, attenuation);
    // A streamed buffer is a ring and has to wrap even when the sound plays once; Update ends such
    // a sound when its data runs out.
    const bool loops = streamed || sound->looped;
    // While inactive, looping and streamed sounds wait for Resume.
    if (active_ || !loops) buffer->Play(0, 0, loops ? DSBPLAY_LOOPING : 0u);
    if (sound->pitch != 0.0f) {
        const float r = random_.NextFloat();
        // pitch is the largest relative change either way. With pitch 0.1 and r = 0.75 the factor
        // is 1 + 0.1 * 2 * 0.25 = 1.05, which takes 22050 Hz to 23152.
        const double factor = 1.0 + static_cast<double>(sound->pitch) * 2.0 * (static_cast<double>(r) - 0.5);
        const double hz = std::clamp(static_cast<double>(sound->baseFrequency) * factor,
                                     static_cast<double>(DSBFREQUENCY_MIN), static_cast<double>(DSBFREQUENCY_MAX));
        // Ogg buffers have no frequency control: the call fails and changes nothing.
        buffer->SetFrequency(static_cast<uint32_t>(hz));
    }
    if (sound->musicTime > 0.0f && MusicManager::Exists()) MusicManager::Instance()->Duck(sound->musicTime, sound->musicVolume);
    if (loops && std::find(loops_.begin(), loops_.end(), handle) == loops_.end()) loops_.push_back(handle);
    return handle;
}

// A streamed instance gives up its buffer, which marks it free for PlayLocked; its decoder stays
// open until the next play reopens it or ReleaseBuffers closes it. Other sounds keep their buffer
// for reuse.
void SoundManager::Stop(int32_t handle) {
    if (audio::IsTracing()) audio::Trace("SoundManager::Stop #" + std::to_string(handle));
    if (!GetDevice() || handle == -1) return;
    platform::CsLock hold(lock_);
    if (SoundInstance* instance = InstanceOf(handle); instance && instance->buffer) {
        instance->buffer->Stop();
        if (instance->streamSlot) {
            instance->buffer->Release();
            instance->buffer = nullptr;
        }
    }
    RemoveFromLoopList(handle);
}

// Looping and streamed sounds stop where they are. One-shot sounds run on muted, so that they end
// at their usual time, and their volume is kept in muted_ for Resume.
void SoundManager::Pause() {
    if (audio::IsTracing()) audio::Trace("SoundManager::Pause");
    if (!GetDevice()) return;
    platform::CsLock hold(lock_);
    for (int32_t handle : loops_)
        if (SoundInstance* instance = InstanceOf(handle); instance && instance->buffer) instance->buffer->Stop();
    for (SOUND_DESCRIPTOR* sound : AllSounds()) {
        for (size_t i = 0; i < sound->instances.size(); ++i) {
            Buffer* buffer = sound->instances[i].buffer;
            const int32_t handle = sound->handles[i];
            if (!buffer || handle == -1) continue;
            if (std::find(loops_.begin(), loops_.end(), handle) != loops_.end()) continue;
            uint32_t status = 0;
            // The match is exact because a looping buffer carries a further status bit; those are
            // handled through loops_.
            if (platform::Failed(buffer->GetStatus(&status)) || status != DSBSTATUS_PLAYING) continue;
            int32_t attenuation = 0;
            buffer->GetVolume(&attenuation);
            buffer->SetVolume(DSBVOLUME_MIN);
            muted_.emplace_back(handle, attenuation);
        }
    }
    active_ = false;
}

void SoundManager::Resume() {
    if (audio::IsTracing()) audio::Trace("SoundManager::Resume");
    if (!GetDevice()) return;
    platform::CsLock hold(lock_);
    // Loops start before the volumes are restored: a loop first played while inactive has an entry
    // in muted_, and that entry is skipped unless its buffer is already playing. One-shot sounds
    // that ended meanwhile are skipped too.
    for (int32_t handle : loops_)
        if (SoundInstance* instance = InstanceOf(handle); instance && instance->buffer)
            instance->buffer->Play(0, 0, DSBPLAY_LOOPING);
    for (const auto& [handle, attenuation] : muted_) {
        SoundInstance* instance = InstanceOf(handle);
        uint32_t status = 0;
        if (!instance || !instance->buffer || platform::Failed(instance->buffer->GetStatus(&status))) continue;
        if (status & DSBSTATUS_PLAYING) instance->buffer->SetVolume(attenuation);
    }
    muted_.clear();
    active_ = true;
}

void SoundManager::Enable() {
    Resume();
    platform::CsLock hold(lock_);
    enabled_ = true;
}

// Sounds already running are paused or muted as in Pause; from then on Play returns -1. The switch
// is stored even when there is no device and Pause does nothing.
void SoundManager::Disable() {
    Pause();
    platform::CsLock hold(lock_);
    enabled_ = false;
}

bool SoundManager::IsEnabled() const {
    // Taking the lock changes it, hence the cast in a const method.
    platform::CsLock hold(const_cast<platform::CriticalSection&>(lock_));
    return enabled_;
}

bool SoundManager::IsActive() {
    platform::CsLock hold(lock_);
    return active_;
}

void SoundManager::Update(float) {
    if (audio::IsTracing()) audio::Trace("SoundManager::Update");
    if (!GetDevice()) return;
    platform::CsLock hold(lock_);
    for (SOUND_DESCRIPTOR* sound : AllSounds()) {
        if (!sound->IsStreamed()) continue;
        for (size_t i = 0; i < sound->instances.size(); ++i) {
            SoundInstance& instance = sound->instances[i];
            Buffer* buffer = instance.buffer;
            if (!buffer) continue;
            uint32_t status = 0;
            if (platform::Failed(buffer->GetStatus(&status))) continue;
            if ((status & DSBSTATUS_BUFFERLOST) && platform::Failed(buffer->Restore())) continue;
            if (!(status & DSBSTATUS_PLAYING)) continue;
            uint32_t cursor = 0;
            if (platform::Failed(buffer->GetCurrentPosition(&cursor, nullptr))) continue;
            int32_t next = static_cast<int32_t>(cursor / kStreamPartBytes) + 1;
            if (next == 4) next = 0;
            // This test has to come before the one on dry. When dry reaches 2 the last samples may
            // still be playing, and the release must wait until the cursor has moved on to the
            // next part.
            if (next == sound->parts[i]) continue;
            if (sound->dry[i] >= 2) {
                // Two parts past the data: the stream is over.
                RemoveFromLoopList(sound->handles[i]);
                buffer->Release();
                instance.buffer = nullptr;
                sound->decoders[i]->Close();
                continue;
            }
            const int64_t decoded = audio::RefillPart(buffer, static_cast<uint32_t>(next) * kStreamPartBytes,
                                                      kStreamPartBytes, sound->decoders[i].get(), sound->looped);
            if (decoded < 0) continue;
            // A partly filled part counts as well. If the data ends inside part 2, that refill
            // makes dry 1 and the silent part 3 makes it 2; the buffer is released when the cursor
            // enters part 3, after part 2 has been heard.
            if (!sound->looped && decoded < kStreamPartBytes) ++sound->dry[i];
            sound->parts[i] = next;
        }
    }
}

void SoundManager::OnSliderCommitted(const void* control) {
    audio::ControlReading reading;
    if (!audio::ReadControl(control, &reading) || !StrStartsWith(reading.name, "snd")) return;
    // Read into locals: GCC 12 in Release takes the store straight from reading,
    // followed by the inlined Play, for a dangling pointer (-Wdangling-pointer).
    const bool horizontal = reading.horizontalSlider;
    const float value = reading.value;
    // Set before the sound below is played, so the player hears it at the new volume.
    if (horizontal) volume_ = value;
    Play("default", -1.0f);
}

void SoundManager::PlayByKey(char key) {
    // Key 0 marks a sound without a key.
    if (key == 0) return;
    for (SOUND_DESCRIPTOR* sound : AllSounds())
        if (sound->key == key) Play(sound->name.c_str(), -1.0f);
}

// False for a loop stopped by Pause, but true for a one-shot sound that runs on muted.
bool SoundManager::IsPlaying(int32_t handle) {
    if (!GetDevice()) return false;
    platform::CsLock hold(lock_);
    SoundInstance* instance = InstanceOf(handle);
    uint32_t status = 0;
    return instance && instance->buffer && platform::Succeeded(instance->buffer->GetStatus(&status)) &&
           (status & DSBSTATUS_PLAYING);
}

// The slider's volume_ is multiplied in at the time of the call, so a later slider move does not
// change this instance. A negative volume means silence here, not the sound's own volume as in
// Play.
void SoundManager::SetInstanceVolume(int32_t handle, float volume) {
    if (!GetDevice()) return;
    platform::CsLock hold(lock_);
    if (SoundInstance* instance = InstanceOf(handle); instance && instance->buffer)
        instance->buffer->SetVolume(VolumeToAttenuation(volume * volume_));
}

void SoundManager::SetInstancePitch(int32_t handle, float factor) {
    if (!GetDevice()) return;
    platform::CsLock hold(lock_);
    const Slot* slot = SlotOf(handle);
    if (!slot) return;
    Buffer* buffer = slot->sound->instances[slot->index].buffer;
    if (!buffer) return;
    // A factor that is no number changes nothing.
    if (std::isnan(factor)) return;
    // Works from the base frequency, not the current one, so repeated calls do not add up: 2.0
    // twice is still one octave up. The clamp also keeps the cast below within range.
    const double hz = std::clamp(static_cast<double>(slot->sound->baseFrequency) * static_cast<double>(factor),
                                 static_cast<double>(DSBFREQUENCY_MIN), static_cast<double>(DSBFREQUENCY_MAX));
    buffer->SetFrequency(static_cast<uint32_t>(hz));
}

// Restarts the same instance with the volume and frequency it last had. Streams are left out
// because their ring holds later parts by now, and going back to the start would need the decoder
// rewound as well.
void SoundManager::Replay(int32_t handle) {
    if (!GetDevice()) return;
    platform::CsLock hold(lock_);
    const Slot* slot = SlotOf(handle);
    if (!slot || slot->sound->IsStreamed()) return;
    Buffer* buffer = slot->sound->instances[slot->index].buffer;
    if (!buffer) return;
    buffer->SetCurrentPosition(0);
    buffer->Play(0, 0, slot->sound->looped ? DSBPLAY_LOOPING : 0u);
    if (slot->sound->looped && std::find(loops_.begin(), loops_.end(), handle) == loops_.end())
        loops_.push_back(handle);
}

// Tells whether the number was ever given out, not whether anything is playing.
bool SoundManager::IsValidHandle(int32_t handle) {
    if (handle == -1) return false;
    platform::CsLock hold(lock_);
    return SlotOf(handle) != nullptr;
}

// No reference is added for the caller, so a stream's pointer is good only until Stop or Update
// releases the buffer.
Buffer* SoundManager::GetInstanceBuffer(int32_t handle) {
    platform::CsLock hold(lock_);
    SoundInstance* instance = InstanceOf(handle);
    return instance ? instance->buffer : nullptr;
}

int32_t PlaySoundEffect(const char* name, float volume) { return SoundManager::Instance()->Play(name, volume); }

// The result is in hundredths of a decibel: 0.5 gives -1003, 0.1 gives -3333, and 1 or more gives
// 0. Anything under about 0.001 reaches the minimum. The first test is written with a negation so
// that a NaN also ends up silent.
int32_t VolumeToAttenuation(float volume) {
    if (!(volume > 0.00001f)) return DSBVOLUME_MIN;
    const double hundredths = 3333.3 * std::log10(static_cast<double>(volume));
    if (hundredths >= 0.0) return 0;
    if (hundredths <= DSBVOLUME_MIN) return DSBVOLUME_MIN;
    return static_cast<int32_t>(hundredths);
}

// Inverts VolumeToAttenuation within its range: -1003 gives about 0.5. The minimum, -10000, comes
// back as about 0.001 and not 0, so do not test the result for zero to detect silence.
float AttenuationToVolume(int32_t attenuation) {
    const float volume = std::pow(10.0f, static_cast<float>(attenuation) / 3333.3f);
    if (!(volume > 0.0f)) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}
