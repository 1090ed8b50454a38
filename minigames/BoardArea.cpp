#include "minigames/BoardArea.h"

#include <algorithm>
#include <cmath>

#include "game/qhApplication.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"

namespace boards {

namespace {

bool Finite(const math::vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool Ordered(const math::rect& r) {
    return Finite(r.min) && Finite(r.max) && r.min.x <= r.max.x && r.min.y <= r.max.y;
}

}  // namespace

math::rect BoardArea(PaneObject* panel) {
    math::rect screen(0.0f, 0.0f, 800.0f, 600.0f);
    if (qhApplication::Exists()) {
        const qhApplication* app = qhApplication::Instance();
        screen = math::rect(0.0f, 0.0f, static_cast<float>(app->GetWidth()), static_cast<float>(app->GetHeight()));
    }
    math::rect picture = screen;
    if (Model* back = panel ? panel->FindChild<Model>("bg_back") : nullptr) {
        const math::rect& bounds = back->GetWorldBounds();
        if (Ordered(bounds)) picture = bounds;
    }
    // Only what is on the screen can be reached; a picture wholly off it
    // leaves an empty area, where no piece lies.
    return math::rect(std::max(picture.min.x, screen.min.x), std::max(picture.min.y, screen.min.y),
                      std::min(picture.max.x, screen.max.x), std::min(picture.max.y, screen.max.y));
}

bool LiesOnBoard(Model* piece, const math::rect& area) {
    if (!piece) return false;
    math::rect bounds = piece->GetWorldBounds();
    if (!Ordered(bounds)) {
        // A piece drawing nothing stands for its position.
        const math::vector2 at = piece->GetWorldPosition();
        if (!Finite(at)) return false;
        bounds = math::rect(at, at);
    }
    // Strictly: a piece that only touches the area's edge shows nothing in it.
    return bounds.max.x > area.min.x && bounds.min.x < area.max.x && bounds.max.y > area.min.y &&
           bounds.min.y < area.max.y;
}

}  // namespace boards
