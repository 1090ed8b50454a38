// "TubeLeft" (chapter 6): three chests nested in one another. The outer
// one (2) opens with the distilled alembic, which melts its lock; the
// middle one (1) with the torch, whose fire creeps up to the lock; the
// inner one (0) with the tuning fork, which cracks it. Each lock plays its
// opening once and vanishes; an open chest, clicked, shows the next one
// inside; the inner one gives the cross.
//
// The torch's smoke and fire are emitters under the scene root, so they
// outlive the scene's panel: the scene holds them weakly, the fire's
// arrival is called only while the scene lives and ends the smoke too, and
// a scene left before the fire arrived stops both (the smoke, a dense burst,
// would otherwise stream on over every later screen).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "scenes/ch6/Chapter6.h"

class ParticleEmitter;

class qhAdvCh6_TubeLeft : public qhAdvCh6 {
public:
    ~qhAdvCh6_TubeLeft() override;

    void Enter(std::string scene, int32_t chapter, std::string extra) override;
    bool OnZoneClick(TransformNode* zone, TransformNode* held) override;

    // Shows the lock, which plays its opening once and then hides.
    void StartLockAnimation(const char* lock);
    // The three openings' ends (the argument is unused, or the fire).
    void OnOuterChestOpened(int32_t);
    void OnFireArrived(TransformNode*);
    void OnInnerChestOpened(int32_t);

    bool IsOpened(int32_t chest) const { return chest >= 0 && chest < kChests && opened_[static_cast<size_t>(chest)]; }
    int32_t GetActiveChest() const { return active_; }
    bool IsCrossTaken() const { return crossTaken_; }
    bool IsLegendRead() const { return legendRead_; }
    ParticleEmitter* GetFireEmitter() const { return fire_.Get(); }

    static constexpr int32_t kChests = 3;

private:
    // Without the fire the middle chest still opens when it would have arrived.
    void OnFireDue(int32_t);
    void StopBurning();

    bool UseItem(TransformNode* zone, TransformNode* held);
    bool OpenOuter(TransformNode* zone);
    bool OpenMiddle(TransformNode* zone);
    bool OpenInner(TransformNode* zone);
    bool ClickBox(TransformNode* zone);
    bool TakeCross(TransformNode* zone);
    // The open chest put aside: the one inside it is the active one now.
    bool ShowInner(int32_t inner);
    void OpenedNow(int32_t chest, const char* flag);

    std::array<bool, kChests> opened_{};
    int32_t active_ = -1;
    ref<ParticleEmitter> fire_;
    ref<ParticleEmitter> smoke_;
    bool crossTaken_ = false;
    bool legendRead_ = false;
};
