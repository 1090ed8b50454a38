// The sound device, buffer creation and the one output the mixer plays to.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/dsound/Internal.h"
#include "platform/base/Rows.h"
#include "platform/dsound/Outputs.h"
#include "platform/sys/Diag.h"

namespace platform::dsound {

const Guid IID_SoundDevice = {0x2B6E93D3, 0x5C0A, 0x4F27, {0x8E, 0x14, 0x61, 0xA9, 0x03, 0xD7, 0x4C, 0x55}};
const Guid IID_SoundDevice8 = {0x2B6E93D4, 0x5C0A, 0x4F27, {0x8E, 0x14, 0x61, 0xA9, 0x03, 0xD7, 0x4C, 0x55}};

namespace {

// The mutex guards all the fields and is held while an output opens or closes. It is not
// recursive: code that holds it must not call SetOutputFactory, CurrentOutput or Create.
struct OutputLayer {
    std::mutex mutex;
    std::function<std::unique_ptr<IAudioOutput>()> factory;
    std::unique_ptr<IAudioOutput> output;  // open and started
    std::string wavPath;                   // QH_AUDIO_WAV, when the chosen output writes it
    const OutputBackend* started = nullptr;  // the row whose start ran (stopped at Shutdown)
};

OutputLayer& Layer() {
    // Never deleted, so calls made during static destruction still find it.
    static OutputLayer* layer = new OutputLayer;
    return *layer;
}

// Has a mutex of its own, apart from the layer's: a library can report errors while Create holds
// the layer mutex around Open, and noting them must not block.
struct LibraryErrors {
    std::mutex mutex;
    size_t noted = 0;  // every line so far, kept or not
    std::vector<std::string> kept;
};

LibraryErrors& Errors() {
    static LibraryErrors* errors = new LibraryErrors;
    return *errors;
}

// Under the layer mutex.
void CloseOutputLocked(OutputLayer& l) {
    if (!l.output) return;
    // Close comes first, so that the output has stopped pulling from the mixer before it is
    // destroyed.
    l.output->Close();
    l.output.reset();
}

}  // namespace

// The checks run in order and the first failure is the one described. Block align comes last
// because its expected value needs valid channels and bits: 2 channels of 16 bits make 4.
// avgBytesPerSec and cbSize are not looked at.
std::string FormatProblem(const WaveFormat& f) {
    char text[96];
    if (f.formatTag != WAVE_FORMAT_PCM) {
        std::snprintf(text, sizeof text, "format tag %u (only PCM, %u, plays)", f.formatTag, WAVE_FORMAT_PCM);
    } else if (f.channels < 1 || f.channels > 2) {
        std::snprintf(text, sizeof text, "%u channels (1 or 2 play)", f.channels);
    } else if (f.bitsPerSample != 8 && f.bitsPerSample != 16) {
        std::snprintf(text, sizeof text, "%u bits a sample (8 or 16 play)", f.bitsPerSample);
    } else if (f.samplesPerSec < DSBFREQUENCY_MIN || f.samplesPerSec > DSBFREQUENCY_MAX) {
        std::snprintf(text, sizeof text, "%u Hz (%u to %u play)", f.samplesPerSec, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX);
    } else if (f.blockAlign != f.channels * f.bitsPerSample / 8) {
        std::snprintf(text, sizeof text, "block align %u (channels x bits / 8 is %u)", f.blockAlign,
                      f.channels * f.bitsPerSample / 8u);
    } else {
        return std::string();
    }
    return text;
}

Result Device::QueryInterface(const Guid& iid, void** out) {
    if (out && (iid == IID_SoundDevice || iid == IID_SoundDevice8)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return Unknown::QueryInterface(iid, out);
}

Result Device::SetCooperativeLevel(win::WindowHandle, uint32_t) { return S_OK; }

Result Device::CreateSoundBuffer(const BufferDesc* desc, Buffer** out, Unknown* outer) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (!desc || !desc->format) return DSERR_INVALIDPARAM;
    const WaveFormat& f = *desc->format;
    if (!FormatProblem(f).empty()) return DSERR_BADFORMAT;
    // At least one whole frame: the cursor calls in Buffer take frames - 1 and a remainder by
    // frames, which need a count above zero.
    if (desc->bufferBytes < f.blockAlign || desc->bufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    std::shared_ptr<detail::Voice> voice;
    try {
        voice = std::make_shared<detail::Voice>();
        voice->format = f;
        // Only the 18-byte record is copied, so it must not announce extra bytes after it.
        voice->format.cbSize = 0;
        voice->bytes = desc->bufferBytes;
        // Rounds down: 10 bytes of 4-byte frames make 2 frames. The last 2 bytes can be locked but
        // are not played.
        voice->frames = desc->bufferBytes / f.blockAlign;
        // Silence: 8-bit samples are centred on 128.
        voice->data.assign(desc->bufferBytes, f.bitsPerSample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *out = new Buffer(std::move(voice), desc->flags);
    return S_OK;
}

Result Create(const Guid*, Device** out, Unknown* outer) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    OutputLayer& l = Layer();
    // Held through the whole opening, so two threads creating their first devices cannot open two
    // outputs.
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!l.output) {
        if (!l.factory) return DSERR_NODRIVER;
        std::unique_ptr<IAudioOutput> output = l.factory();
        uint32_t rate = IAudioOutput::kWishedRate;
        // A failed output is destroyed on return and l.output stays null, which is what lets a
        // later creation try again.
        if (!output || !output->Open(rate)) return DSERR_NODRIVER;
        // The mixer divides by the output rate, so zero must not reach SetRate.
        if (rate == 0) {
            output->Close();
            return DSERR_NODRIVER;
        }
        // The rate is set before Start, since the output may pull frames at once and they must be
        // resampled to its real rate.
        Mixer::Instance().SetRate(rate);
        output->Start(Mixer::Instance());
        l.output = std::move(output);
    }
    *out = new Device;
    return S_OK;
}

void SetOutputFactory(std::function<std::unique_ptr<IAudioOutput>()> factory) {
    OutputLayer& l = Layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    // Devices and buffers made earlier stay valid, but their cursors stand still until a later
    // Create opens an output from the new factory.
    CloseOutputLocked(l);
    l.factory = std::move(factory);
}

IAudioOutput* CurrentOutput() {
    OutputLayer& l = Layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    // The layer keeps ownership: the pointer is good only until SetOutputFactory or Shutdown
    // closes the output.
    return l.output.get();
}

namespace {

// The row QH_AUDIO asks for; unset or unknown (with a line): the default.
const OutputBackend* ChosenOutput() {
    const char* asked = std::getenv("QH_AUDIO");
    // An empty value counts as unset and gets no message.
    if (!asked || !*asked) return DefaultOutputBackend();
    if (const OutputBackend* row = FindOutputBackend(asked)) return row;
    std::fprintf(stderr, "QH_AUDIO: unknown output '%s' (%s); using the default\n", asked,
                 NamesJoined(OutputBackendNames()).c_str());
    return DefaultOutputBackend();
}

// The line for a capture path given to an output that does not write one.
void ReportUnusedCapture() {
    for (const std::string& name : OutputBackendNames()) {
        const OutputBackend* row = FindOutputBackend(name);
        if (row->writesCapture) {
            std::fprintf(stderr, "QH_AUDIO_WAV: only the %s output (QH_AUDIO=%s) writes a capture\n",
                         row->name.c_str(), row->name.c_str());
            return;
        }
    }
    std::fprintf(stderr, "QH_AUDIO_WAV: this build has no output that writes a capture\n");
}

}  // namespace

void NoteLibraryError(const std::string& line) {
    // Written before the lock is taken, so the debug output runs outside the mutex.
    DebugOutput((line + "\n").c_str());
    LibraryErrors& e = Errors();
    std::lock_guard<std::mutex> lock(e.mutex);
    // noted goes on counting after the lines are taken, so the limit holds for the whole process:
    // with five kept and taken, a sixth is not kept.
    if (e.noted++ < kKeptLibraryErrors) e.kept.push_back(line);
}

std::vector<std::string> TakeLibraryErrors() {
    LibraryErrors& e = Errors();
    std::lock_guard<std::mutex> lock(e.mutex);
    return std::exchange(e.kept, {});
}

void InitFromEnvironment() {
    OutputLayer& l = Layer();
    const char* wav = std::getenv("QH_AUDIO_WAV");
    const std::string wavPath = wav ? wav : "";
    const OutputBackend* row = ChosenOutput();
    if (!row) {
        std::fprintf(stderr, "audio: this build has no default output; no sound\n");
        // SetOutputFactory takes the layer mutex itself, so it must run before the lock below.
        SetOutputFactory(nullptr);
        std::lock_guard<std::mutex> lock(l.mutex);
        l.wavPath.clear();
        l.started = nullptr;
        return;
    }
    const std::string capture = row->writesCapture ? wavPath : std::string();
    if (!wavPath.empty() && !row->writesCapture) ReportUnusedCapture();
    // What the output needs starts here, on the main thread, whatever the
    // video backend; the device itself opens with the first sound device. One
    // that cannot start still gets its factory: its outputs do not open, so no
    // device is made.
    bool started = true;
    if (row->start) {
        std::string error;
        started = row->start(&error);
        if (!started) {
            std::fprintf(stderr, "audio: %s could not start (%s); no sound\n", row->label.c_str(),
                         error.c_str());
        }
    }
    // The factory runs later, inside Create, so it holds its own copy of the path.
    SetOutputFactory([row, capture] { return row->make(capture); });
    std::lock_guard<std::mutex> lock(l.mutex);
    l.wavPath = capture;
    // Remembered only when the start succeeded or none was needed, so Shutdown does not stop
    // something that never started.
    l.started = started ? row : nullptr;
}

void Shutdown() {
    OutputLayer& l = Layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    // Must come before the close, which empties l.output and would make a written capture look
    // like one never opened.
    if (!l.output && !l.wavPath.empty())
        std::fprintf(stderr, "QH_AUDIO_WAV: no sound device was opened; %s not written\n", l.wavPath.c_str());
    CloseOutputLocked(l);
    l.factory = nullptr;
    l.wavPath.clear();
    // Runs after the output has closed, so what the row started is still there during Close. With
    // started and factory cleared, a second Shutdown finds nothing to do, and Create fails until a
    // new factory is set.
    if (l.started && l.started->stop) l.started->stop();
    l.started = nullptr;
}

}  // namespace platform::dsound
