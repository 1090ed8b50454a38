// The game window as the sound device's cooperative level takes it: the
// renderer's, or none while there is no renderer.
#include "audio/AudioHooks.h"
#include "gfx/Gfx.h"

namespace {

platform::win::WindowHandle RendererWindow() { return Gfx::Exists() ? Gfx::GetWindowHandle() : nullptr; }

struct InstallWindowSource {
    InstallWindowSource() { audio::SetWindowSource(&RendererWindow); }
} s_installWindowSource;

}  // namespace
