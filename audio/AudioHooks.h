// The audio library's seams: what it asks of the libraries above it (the game
// window, a control's name and slider value), filled in by them, and the
// trace through which tests see the calls the engine makes into it.
#pragma once

#include <string>

#include "platform/win/Window.h"

namespace audio {

// The game window, for the sound device's cooperative level; null while there
// is no renderer (the level is then not set). The application installs it.
using WindowSource = platform::win::WindowHandle (*)();
void SetWindowSource(WindowSource source);
platform::win::WindowHandle GameWindow();

// What the slider listeners read of the control a slider signal carries.
struct ControlReading {
    const char* name = nullptr;     // the control's name (may be null)
    bool horizontalSlider = false;  // a horizontal slider, whose value follows
    float value = 0.0f;
};
// The user-interface library installs the reader; without one nothing is read.
using ControlReader = bool (*)(const void* control, ControlReading* out);
void SetControlReader(ControlReader reader);
bool ReadControl(const void* control, ControlReading* out);

// Test trace (null in the game): every call of the engine's audio interface
// in fixed words: "PlaySoundEffect <name> <volume asked, %.3f> #<handle>",
// "SoundManager::Stop #<handle>", "SoundManager::Update", "SoundManager::Pause",
// "SoundManager::Resume", "MusicManager::Pause", "MusicManager::Resume",
// "PlayMusic <name>".
using CallTrace = void (*)(const std::string& call);
void SetCallTrace(CallTrace trace);
bool IsTracing();
void Trace(const std::string& call);

}  // namespace audio
