// The output without a sound card: mixing on demand (tests) or on the platform
// clock (headless runs), with an optional WAV capture.
#include <algorithm>
#include <cstdio>
#include <future>
#include <mutex>

#include "platform/dsound/DSound.h"
#include "platform/dsound/Outputs.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Thread.h"

namespace platform::dsound {

namespace {

// Output frames in ns nanoseconds of clock (48 per millisecond), without overflow.
uint64_t FramesIn(int64_t ns) {
    if (ns <= 0) return 0;
    const uint64_t t = static_cast<uint64_t>(ns);
    return t / 1000000 * (NullOutput::kRate / 1000) + t % 1000000 * (NullOutput::kRate / 1000) / 1000000;
}

// QH_AUDIO=null: mixing on the platform clock; the only output that writes
// QH_AUDIO_WAV's capture.
const bool g_registered = (RegisterOutputBackend({"null", "the null output", false, true, nullptr, nullptr,
                                                  [](const std::string& capture) -> std::unique_ptr<IAudioOutput> {
                                                      return std::make_unique<NullOutput>(NullOutput::Clocked,
                                                                                          capture);
                                                  }}),
                           true);

}  // namespace

struct NullOutput::State {
    Mode mode = Manual;
    std::string wavPath;
    bool keep = false;  // keep the capture (Clocked with a WAV path)

    mutable std::mutex mutex;  // the fields below; the mixer's mutex is taken inside it
    Mixer* mixer = nullptr;
    bool started = false;
    uint64_t framesMixed = 0;
    std::vector<int16_t> capture;
    int64_t originNs = 0;

    // Mixes frames into *out (null: dropped), in the mixer's blocks.
    void MixLocked(uint64_t frames, std::vector<int16_t>* out) {
        int16_t scratch[2 * Mixer::kBlockFrames];
        while (frames > 0) {
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames, Mixer::kBlockFrames));
            if (out) {
                const size_t at = out->size();
                out->resize(at + 2 * static_cast<size_t>(n));
                mixer->Render(out->data() + at, n);
            } else {
                mixer->Render(scratch, n);
            }
            framesMixed += n;
            frames -= n;
        }
    }

    // Clocked: mixes up to the clock's present.
    void CatchUp() {
        std::lock_guard<std::mutex> lock(mutex);
        if (!mixer) return;
        const uint64_t due = FramesIn(PerformanceCounter() - originNs);
        if (due > framesMixed) MixLocked(due - framesMixed, keep ? &capture : nullptr);
    }
};

NullOutput::NullOutput(Mode mode, std::string wavPath) : state_(std::make_shared<State>()) {
    state_->mode = mode;
    state_->keep = mode == Clocked && !wavPath.empty();
    state_->wavPath = std::move(wavPath);
}

NullOutput::~NullOutput() { Close(); }

bool NullOutput::Open(uint32_t& rate) {
    rate = kRate;
    return true;
}

void NullOutput::Start(Mixer& mixer) {
    State& s = *state_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.started) return;
        s.mixer = &mixer;
        s.started = true;
        if (s.mode == Manual) return;
        // Under a virtual clock the capture follows the clock from 0 (nothing
        // could play before the output opened: silence); on the real clock it
        // starts now.
        s.originNs = GetClockSource() ? 0 : PerformanceCounter();
        const uint64_t before = FramesIn(PerformanceCounter() - s.originNs);
        s.framesMixed = before;
        if (s.keep) s.capture.assign(2 * before, 0);
    }
    auto started = std::make_shared<std::promise<std::thread::id>>();
    std::future<std::thread::id> id = started->get_future();
    worker_ = Thread::Start(
        [state = state_, started](const StopToken& stop) -> uint32_t {
            started->set_value(std::this_thread::get_id());
            for (;;) {
                // Wake at each 10 ms mark of the clock since the origin.
                const int64_t elapsedMs = std::max<int64_t>(0, PerformanceCounter() - state->originNs) / 1000000;
                if (!stop.SleepFor(static_cast<uint32_t>(10 - elapsedMs % 10))) return 0;
                state->CatchUp();
            }
        },
        "audio");
    // On a virtual clock the worker must be asleep before the caller's next
    // advance, or that advance would pass without its turn.
    if (auto* fake = dynamic_cast<FakeClock*>(GetClockSource())) fake->WaitUntilAsleep(id.get());
}

void NullOutput::Close() {
    if (worker_) {
        worker_->Terminate();
        worker_.reset();
    }
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.started) return;
    s.started = false;
    s.mixer = nullptr;
    if (!s.keep) return;
    std::string error;
    if (!WriteWav16(s.wavPath, kRate, 2, s.capture, &error)) std::fprintf(stderr, "QH_AUDIO_WAV: %s\n", error.c_str());
}

uint32_t NullOutput::Pump(uint32_t frames, std::vector<int16_t>* capture) {
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.mode != Manual || !s.mixer) return 0;
    s.MixLocked(frames, capture);
    return frames;
}

uint64_t NullOutput::FramesMixed() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->framesMixed;
}

std::vector<int16_t> NullOutput::Captured() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->capture;
}

}  // namespace platform::dsound
