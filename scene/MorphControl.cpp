/*
 * Moves the grid points of a SpriteMorph as a simulated cloth or rope. Attach binds the sprite and
 * runs Init, which copies the grid into points divided by scale_ and links neighbours with
 * distance constraints. Update banks elapsed time, sets accelerations and runs fixed-size steps,
 * after which WriteBack scales the points back into the sprite's grid. The position and
 * acceleration arrays run in parallel, row by row, and constraints refer to points by index. The
 * rope simulates only a centre line and rebuilds both edges from it.
 */
#include "scene/MorphControl.h"

#include "core/Log.h"
#include "core/Mouse.h"
#include "gfx/Gfx.h"
#include "scene/SpriteMorph.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

math::vector3 Vec3(float x, float y) {
    math::vector3 v;
    v.x = x;
    v.y = y;
    return v;
}

float Distance(const math::vector3& a, const math::vector3& b) { return (b - a).Length(); }

// (-d.y, d.x): the direction turned a quarter.
math::vector2 Normal(const math::vector2& d) { return math::vector2(-d.y, d.x); }

}  // namespace

// Returns a new heap object as a raw pointer. Its points are set up by Init, which Attach runs.
MorphControl* CreateClothMC(uint32_t data) { return new ClothMC(data); }
MorphControl* CreateTugMC(uint32_t data) { return new TugMC(data); }

// The sprite must be set before Init, which returns without building any points when sprite_ is
// null.
void MorphControl::Attach(SpriteMorph* sprite) {
    sprite_ = sprite;
    Register();
    Init();
}

// ---- cloth ----

void ClothMC::Allocate(int32_t columns, int32_t rows) {
    // Resets the whole simulation state. It must run before positions are filled in, since Init
    // divides by the scale_ set here, and it invalidates pointers obtained from GetPoint.
    pointColumns_ = columns;
    pointRows_ = rows;
    const size_t n = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    previous_.assign(n, math::vector3());
    current_.assign(n, math::vector3());
    accelerations_.assign(n, math::vector3());
    constraints_.clear();
    damping_ = 0.99f;
    scale_ = kScale;
}

// The rest length is the distance at the time of the call, so both points must already be in their
// starting positions.
void ClothMC::AddConstraint(int32_t a, int32_t b, float weightA, float weightB) {
    constraints_.push_back(Constraint{
        a, b, Distance(current_[static_cast<size_t>(a)], current_[static_cast<size_t>(b)]), weightA, weightB});
}

void ClothMC::Init() {
    if (!sprite_) return;
    // A grid of cells has one more point than cells each way: 4 columns by 3 rows give 5 * 4 = 20
    // points.
    Allocate(sprite_->GetColumns() + 1, sprite_->GetRows() + 1);
    const std::vector<math::vector2>& grid = sprite_->GetPoints();
    for (int32_t r = 0; r < pointRows_; ++r) {
        for (int32_t c = 0; c < pointColumns_; ++c) {
            const size_t i = static_cast<size_t>(r) * static_cast<size_t>(pointColumns_) + static_cast<size_t>(c);
            current_[i] = Vec3(grid[i].x / scale_, grid[i].y / scale_);
            // Equal previous and current positions mean zero velocity, so the cloth starts at
            // rest.
            previous_[i] = current_[i];
            LogPrintf("%i %i %f", c, r, static_cast<double>(current_[i].z));
        }
    }
    // Each pair is joined once, by its left or upper point. Points go in index
    // order from no constraints, so a pair is joined already exactly when the
    // neighbour comes first (searching the list instead made large grids take
    // quadratic time).
    for (int32_t r = 0; r < pointRows_; ++r) {
        for (int32_t c = 0; c < pointColumns_; ++c) {
            const int32_t point = r * pointColumns_ + c;
            for (int32_t direction = 0; direction < 8; direction += 2) {
                const int32_t neighbour = GetNeighbourIndex(c, r, direction);
                if (neighbour < 0 || neighbour < point) continue;
                // A point in the top row gets weight 0 and is not moved by its own constraints,
                // which lets the cloth hang from it. Along the bottom row the right-hand point of
                // each pair has weight 5 and takes 5/6 of the correction.
                AddConstraint(point, neighbour, r == 0 ? 0.0f : 1.0f, r == pointRows_ - 1 ? 5.0f : 1.0f);
            }
        }
    }
    gravity_ = Vec3(0.0f, 9.8f);
}

math::vector3* ClothMC::GetPoint(int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= pointColumns_ || row >= pointRows_) return nullptr;
    return &current_[static_cast<size_t>(row) * static_cast<size_t>(pointColumns_) + static_cast<size_t>(column)];
}

// Directions 0, 2, 4 and 6 are right, up, left and down; -1 means outside the grid. The check is
// on column and row, not the index: with 3 columns, going right from column 2 of row 1 would
// otherwise give 6, the first point of row 2.
int32_t ClothMC::GetNeighbourIndex(int32_t column, int32_t row, int32_t direction) const {
    switch (direction) {
        case 0:
            ++column;
            break;
        case 2:
            --row;
            break;
        case 4:
            --column;
            break;
        case 6:
            ++row;
            break;
        default:
            return 0;
    }
    if (column < 0 || row < 0 || column >= pointColumns_ || row >= pointRows_) return -1;
    return row * pointColumns_ + column;
}

math::vector3* ClothMC::GetNeighbour(int32_t column, int32_t row, int32_t direction) {
    // Odd directions are turned away here because GetNeighbourIndex answers 0 for them, which is
    // also a real point's index.
    if (direction & 1) return nullptr;
    const int32_t i = GetNeighbourIndex(column, row, direction);
    return i < 0 ? nullptr : &current_[static_cast<size_t>(i)];
}

bool ClothMC::HasConstraint(int32_t a, int32_t b) const {
    for (const Constraint& k : constraints_)
        if ((k.a == a && k.b == b) || (k.a == b && k.b == a)) return true;
    return false;
}

void ClothMC::Step() {
    for (size_t i = 0; i < current_.size(); ++i) {
        const math::vector3 saved = current_[i];
        // Verlet integration: velocity is not stored but is the difference between the last two
        // positions, reduced by damping_. The old position is saved first because this line
        // overwrites it.
        current_[i] = current_[i] + damping_ * (current_[i] - previous_[i]) + accelerations_[i] * kStep * kStep;
        previous_[i] = saved;
    }
    // Correcting one pair disturbs its neighbours, so the list is run several times to approach
    // the rest lengths. previous_ is left alone, so each correction also changes the velocity in
    // the next step.
    for (int pass = 0; pass < kPasses; ++pass) {
        for (const Constraint& k : constraints_) {
            math::vector3& a = current_[static_cast<size_t>(k.a)];
            math::vector3& b = current_[static_cast<size_t>(k.b)];
            const math::vector3 delta = b - a;
            const float d = delta.Length();
            // Coinciding points have no direction to be pushed apart in.
            if (d == 0.0f) continue;
            // The error is split by weight. With rest 1, distance 2 and weights 0 and 1, e is 0.5
            // and b moves 1 towards a; with weights 1 and 1, e is 0.25 and each moves 0.5.
            const float e = (d - k.rest) / (d * (k.weightA + k.weightB));
            a += delta * k.weightA * e;
            b -= delta * k.weightB * e;
        }
    }
}

bool ClothMC::Update(float dt) {
    bank_ += dt;
    if (bank_ < kStep) return true;
    // Starts at row 1, so the top row gets no gravity. Rewriting the others on each stepping
    // update also clears an earlier drag pull from them.
    for (int32_t r = 1; r < pointRows_; ++r) {
        for (int32_t c = 0; c < pointColumns_; ++c) {
            math::vector3& a = accelerations_[static_cast<size_t>(r * pointColumns_ + c)];
            a.x = gravity_.x;
            a.y = gravity_.y;
        }
    }
    const bool hasDragPoint = dragPoint_ >= 0 && static_cast<size_t>(dragPoint_) < current_.size();
    if (hasDragPoint && sprite_ && Mouse::Instance()->IsButtonDown(0)) {
        const math::vector3& p = current_[static_cast<size_t>(dragPoint_)];
        // The point goes back to grid units and through the world matrix so that it can be
        // compared with the mouse position.
        const math::vector2 anchor = math::vector2(p.x * scale_, p.y * scale_).Transform(sprite_->GetWorldMatrix());
        Gfx* gfx = Gfx::Instance();
        gfx->DrawCross(anchor, kWhite, 10);
        const math::vector2 mouse = Mouse::Instance()->GetPosition();
        const math::vector2 pull = mouse - anchor;
        gfx->AddLine(anchor, mouse, kWhite);
        // The pull replaces gravity for this point and grows with the distance to the mouse.
        accelerations_[static_cast<size_t>(dragPoint_)].x = pull.x;
        accelerations_[static_cast<size_t>(dragPoint_)].y = pull.y;
    }
    bool stepped = false;
    // Time left over stays in bank_ for the next call, so the step size does not depend on the
    // frame rate.
    while (bank_ > kStep) {
        bank_ -= kStep;
        Step();
        stepped = true;
    }
    if (stepped) WriteBack();
    return true;
}

void ClothMC::WriteBack() {
    if (!sprite_) return;
    std::vector<math::vector2>& grid = sprite_->GetPoints();
    // Copies only as many points as both arrays hold, in case their sizes differ.
    const size_t n = grid.size() < current_.size() ? grid.size() : current_.size();
    for (size_t i = 0; i < n; ++i) grid[i] = math::vector2(current_[i].x * scale_, current_[i].y * scale_);
}

// ---- rope ----

void TugMC::Init() {
    if (!sprite_) return;
    // One simulated point stands for each grid row. The indexing below expects two grid points per
    // row, so the sprite must have exactly one column.
    Allocate(1, sprite_->GetRows() + 1);
    const std::vector<math::vector2>& grid = sprite_->GetPoints();
    for (int32_t r = 0; r < pointRows_; ++r) {
        const math::vector2& left = grid[static_cast<size_t>(2 * r)];
        const math::vector2& right = grid[static_cast<size_t>(2 * r + 1)];
        current_[static_cast<size_t>(r)] = Vec3((left.x + right.x) / 2.0f / scale_, left.y / scale_);
        previous_[static_cast<size_t>(r)] = current_[static_cast<size_t>(r)];
    }
    for (int32_t r = 0; r + 1 < pointRows_; ++r) AddConstraint(r, r + 1, r == 0 ? 0.0f : 1.0f, 1.0f);
    gravity_ = Vec3(0.0f, 9.8f);
    // Kept in grid units, unlike the simulated points, because WriteBack applies it after scaling.
    halfWidth_ = (grid[1].x - grid[0].x) / 2.0f;
}

void TugMC::WriteBack() {
    // The last row takes its direction from the segment above it, so at least two rows are needed.
    if (!sprite_ || pointRows_ < 2) return;
    std::vector<math::vector2>& grid = sprite_->GetPoints();
    auto P = [this](int32_t i) {
        const math::vector3& c = current_[static_cast<size_t>(i)];
        return math::vector2(c.x * scale_, c.y * scale_);
    };
    auto set = [&grid, this](int32_t row, const math::vector2& centre, const math::vector2& n) {
        // For a rope hanging straight down the normal of (0, 1) is (-1, 0), so adding it gives the
        // left edge, matching the order Init read.
        grid[static_cast<size_t>(2 * row)] = centre + n * halfWidth_;
        grid[static_cast<size_t>(2 * row + 1)] = centre - n * halfWidth_;
    };
    // Each inner joint uses the sum of the normals of the segments on either side, so the strip
    // bends smoothly. Row 0 is not written and keeps its grid points.
    for (int32_t i = 0; i + 2 < pointRows_; ++i) {
        math::vector2 n = Normal(P(i + 1) - P(i)) + Normal(P(i + 2) - P(i + 1));
        n.Normalize();
        set(i + 1, P(i + 1), n);
    }
    const int32_t last = pointRows_ - 1;
    math::vector2 n = Normal(P(last) - P(last - 1));
    n.Normalize();
    set(last, P(last), n);
}
