// Morph controls: simulations in the per-frame update list that move the
// points of a morph sprite (scene/SpriteMorph.h). ClothMC ("cloth") hangs the
// grid like a piece of cloth from its top row; TugMC ("tug") treats a
// one-column grid as a rope or strip hanging from its top. Both swing under
// gravity in fixed steps of 0.007 s (leftover time is banked for the next
// frame, so the motion does not depend on the frame rate) and, while mouse
// button 0 is held, pull their drag point toward the pointer, showing a white
// cross at the point and a line to the pointer. A grid too small to have the
// drag point is not dragged.
//
// Simulation units are the sprite's local pixels divided by 200.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "core/Update.h"

class SpriteMorph;

class MorphControl : public IUpdate {
public:
    explicit MorphControl(uint32_t data = 0) : IUpdate(false), data_(data) {}
    // Leaves the update list.
    ~MorphControl() override = default;

    // The simulation step; true to stay registered.
    bool Update(float dt) override {
        (void)dt;
        return true;
    }
    // Called once the control is bound to its sprite.
    virtual void Init() {}

    // Binds the control to the sprite (which owns it), registers it in the
    // update list and calls Init.
    void Attach(SpriteMorph* sprite);
    SpriteMorph* GetSprite() const { return sprite_; }
    uint32_t GetData() const { return data_; }

protected:
    SpriteMorph* sprite_ = nullptr;
    uint32_t data_;
};

class ClothMC : public MorphControl {
public:
    static constexpr float kStep = 0.007f;
    static constexpr float kScale = 200.0f;
    static constexpr int kPasses = 5;

    struct Constraint {
        int32_t a;
        int32_t b;
        float rest;
        float weightA;
        float weightB;
    };

    explicit ClothMC(uint32_t data = 0) : MorphControl(data) {}

    // Banks dt; every whole step of 0.007 s moves the points (Verlet with
    // damping 0.99, then five constraint passes) and the grid is written back
    // when at least one step ran. Always stays registered.
    bool Update(float dt) override;
    // One simulated point per grid point, the constraints between each point
    // and its right and lower neighbours, gravity (0, 9.8). Logs "%i %i %f"
    // (column, row, z) per point.
    void Init() override;
    // Grid point = 200 x simulated point.
    virtual void WriteBack();

    // The simulated point, or null outside the grid.
    math::vector3* GetPoint(int32_t column, int32_t row);
    // Directions: 0 right, 2 up, 4 left, 6 down. An odd direction gives null,
    // and the index 0; a neighbour outside the grid null, and the index -1.
    math::vector3* GetNeighbour(int32_t column, int32_t row, int32_t direction);
    int32_t GetNeighbourIndex(int32_t column, int32_t row, int32_t direction) const;
    // A constraint joins a and b, in either order.
    bool HasConstraint(int32_t a, int32_t b) const;

    const std::vector<Constraint>& GetConstraints() const { return constraints_; }
    const std::vector<math::vector3>& GetCurrent() const { return current_; }
    const std::vector<math::vector3>& GetPrevious() const { return previous_; }
    const std::vector<math::vector3>& GetAccelerations() const { return accelerations_; }
    float GetTimeBank() const { return bank_; }
    int32_t GetDragPoint() const { return dragPoint_; }
    int32_t GetPointColumns() const { return pointColumns_; }
    int32_t GetPointRows() const { return pointRows_; }

protected:
    void Allocate(int32_t columns, int32_t rows);
    void AddConstraint(int32_t a, int32_t b, float weightA, float weightB);
    // One Verlet step of h = 0.007 s, then the constraint passes.
    void Step();

    std::vector<math::vector3> previous_;
    std::vector<math::vector3> current_;
    std::vector<math::vector3> accelerations_;
    math::vector3 gravity_;
    int32_t pointColumns_ = 0;
    int32_t pointRows_ = 0;
    std::vector<Constraint> constraints_;
    float scale_ = kScale;
    float bank_ = 0.0f;
    float damping_ = 0.99f;
    int32_t dragPoint_ = 50;
};

class TugMC : public ClothMC {
public:
    explicit TugMC(uint32_t data = 0) : ClothMC(data) { dragPoint_ = 15; }

    // One simulated point per grid row, on the centre line; constraints down
    // the line; the strip's half width from the top row.
    void Init() override;
    // The grid rebuilt around the simulated line (the top row stays).
    void WriteBack() override;

    float GetHalfWidth() const { return halfWidth_; }

private:
    float halfWidth_ = 0.0f;
};

// The factories registered as "cloth" and "tug".
MorphControl* CreateClothMC(uint32_t data);
MorphControl* CreateTugMC(uint32_t data);
