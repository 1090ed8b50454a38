/*
 * Shows one image as a timed sequence driven by a clock that Update advances by the real frame
 * time. Setup builds the button that draws the image and SetTimes places the phase limits; Update
 * then picks the phase from the clock, sets the opacity and lets the button take input only during
 * the hold. A click comes back through the button's logo pointer and moves the same clock.
 */
#include "ui/LogoObject.h"

#include <utility>

#include "core/Timer.h"
#include "gfx/Gfx.h"
#include "gfx/ModelDescriptor.h"
#include "ui/PanelHost.h"

namespace {
constexpr float kQuarterTurn = 3.14159265f / 2.0f;
}  // namespace

bool PanelControlButtonLogo::ProcessMouse() { return ProcessClickMode(); }

bool PanelControlButtonLogo::Click() {
    if (logo_) logo_->SkipToHoldEnd();
    return true;
}

LogoObject::LogoObject() = default;

LogoObject::~LogoObject() {
    // The button's model refers to the description this object owns: it goes first.
    delete button_;
    button_ = nullptr;
}

void LogoObject::Setup(const char* imageName, int32_t rotation, float scale) {
    image_ = imageName ? imageName : "";
    int32_t width = 0, height = 0;
    if (IPanelHost* host = GetPanelHost()) {
        width = host->GetWidth();
        height = host->GetHeight();
    } else if (Gfx::Exists()) {
        Gfx::Instance()->GetScreenSize(&width, &height);
    }
    // A quarter turn exchanges the sides: for a 1280 x 720 screen the sprite is built as 720 x
    // 1280.
    if (rotation != 0) std::swap(width, height);

    model_ = std::make_unique<MODEL_DESCRIPTOR>();
    SPRITE_DESCRIPTOR sprite;
    sprite.w = width;
    sprite.h = height;
    sprite.texture = image_.c_str();
    model_->sprites.push_back(sprite);

    delete button_;
    button_ = new PanelControlButtonLogo(this);
    button_->SetParent(this, false);
    button_->BuildWithLayer(model_.get(), 0);
    button_->SetColor(0x00FFFFFFu, 0);
    button_->SetScale(math::vector2(scale, scale));
    if (rotation == -1 || rotation == 1) {
        const math::vector2 size = Gfx::GetImageFileSize(image_.c_str());
        if (rotation == -1) {
            button_->SetRotation(-kQuarterTurn);
            button_->SetPosition(math::vector2(0.0f, scale * size.x));
        } else {
            button_->SetRotation(kQuarterTurn);
            button_->SetPosition(math::vector2(scale * size.y, 0.0f));
        }
    }
}

void LogoObject::SetTimes(float total, float hold) {
    // The time outside the hold is split evenly: total 2.5 and hold 1.5 give a fade-in up to 0.5
    // and a hold up to 2.0.
    fadeInEnd_ = (total - hold) / 2.0f;
    holdEnd_ = hold + (total - hold) / 2.0f;
    totalTime_ = total;
}

void LogoObject::SetAlpha(float alpha) {
    if (!button_) return;
    const float level = alpha * 255.0f;
    // Clamped before the cast, since converting a negative or too large float to an unsigned
    // integer is undefined. An alpha of 0.5 gives 127.5, cut to 127 (0x7F).
    const uint32_t a = level > 0.0f ? (level < 255.0f ? static_cast<uint32_t>(level) : 255u) : 0u;
    button_->SetColor(a << 24 | 0xFFFFFFu, 0);
}

void LogoObject::Update() {
    clock_ += Timer::Instance()->GetRealDelta();
    // The logo's button is shown while it fades in and out too, taking no
    // input then: the hold's first frame takes a tap as any later one does,
    // and a press begun before the logo showed stays held.
    if (clock_ < fadeInEnd_) {
        if (button_) button_->StepWithoutInput();
        SetAlpha(clock_ / fadeInEnd_);
    } else if (clock_ < holdEnd_) {
        // A click in here sets the clock to the hold's end; this frame still draws at full opacity
        // and the next Update starts the fade-out.
        if (button_) button_->ProcessMouse();
        SetAlpha(1.0f);
    } else if (clock_ < totalTime_) {
        if (button_) button_->StepWithoutInput();
        SetAlpha(1.0f - (clock_ - holdEnd_) / (totalTime_ - holdEnd_));
    } else {
        // NextLogo may already release this logo, so the reference is asked before Release touches
        // it.
        ref<LogoObject> self(this);
        if (IPanelHost* host = GetPanelHost()) host->NextLogo();
        if (self.IsValid()) Release();
    }
}
