// The mask painting (chapter 5): the spots of a museum mask, each meant to
// carry one of the paint colours or none. The player takes the brush, dips
// it into a pot and clicks spots to paint them, or takes the sponge (the
// eraser) to wash a spot clean. The brush and the pots work only once the
// player has found them (the items leave the bar on entry). At most three
// wrong spots left paint the mask: it flies off, "ch5mask" joins the bar and
// the player is back in "Corridor". Its board lives in static storage so
// that leaving, re-entering and the player file resume it.
//
// On the panel "MuseumCorridor": the pots below "shadow", each named with
// its colour's digit first ("1pot"); the spots below "mask/stroke", each
// named with the digit of its right colour first ("2b"; '0' none); the
// mask's goal "mask/point"; "brush" with its colour tips "1spot", "2spot",
// ... (numbered from 1 up to the first missing one); "eraser" with its wet
// look "spot". A spot's value is the paint it carries; the hand's value the
// paint chosen (-1 none, 0 the eraser's). The tool in use is the hand's
// child and takes the pointer's place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "minigames/qhMinigame.h"

class Model;
class PanelControl;
class Saver;
class TransformNode;

class qhMuseumCorridor : public qhMinigame {
public:
    struct Record {
        std::string name;  // the spot's name
        int32_t index = 0;  // the paint index it carries
    };

    // The paints by index: none (see-through), four colours, white.
    static constexpr std::array<uint32_t, 6> kPaints = {0x00000000u, 0xFF015E20u, 0xFF850604u,
                                                        0xFFC6BA2Eu, 0xFF2F318Du, 0xFFFFFFFFu};
    // A mask with at most this many wrong spots is painted.
    static constexpr int32_t kMostWrong = 3;
    static constexpr float kToolSpeed = 1800.0f;
    static constexpr float kTipFade = 0.15f;
    static constexpr float kStrokeFade = 0.07f;
    // From the stroke that paints the mask to Complete.
    static constexpr float kWinWait = 1.0f;
    static constexpr float kMaskFlight = 0.45f;
    static constexpr float kWinBlock = 0.5f;
    static constexpr float kMaskFade = 0.2f;
    static constexpr float kHudFade = 0.5f;
    static constexpr float kRewardScale = 2.5f;
    // From the mask's arrival to the way back.
    static constexpr float kReturnWait = 1.2f;

    qhMuseumCorridor();
    ~qhMuseumCorridor() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    // Back to "Corridor".
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // From the stroke that paints the mask until the way back starts.
    std::string PendingWork() const override;
    // With a tool in hand the tool is the pointer: over the zones it gives
    // way to the system pointer (10 over the back zone, 0 over the buttons),
    // off them it comes back and the pointer hides. Without one, the base's.
    void OnEnterBackZone() override;
    void OnEnterButtonsZone() override;
    void OnLeaveZones() override;

    // -1 puts every tip away; 0 shows the eraser's wet look; 1 and above
    // show that colour's tip on the brush. The hand's value becomes index.
    void SelectColour(int32_t index);
    // The stroke's sound; a spot given a paint it does not carry takes it
    // (the old paint fades out beneath) and its record follows. Then the win
    // test. A null spot or an index below 0 only sounds and tests.
    void PaintSpot(Model* spot, int32_t index);
    // The record of the spot's name takes the spot's value.
    static void SetSpotRecord(Model* spot);
    // The end of the winning flight: the mask fades, the bar comes back with
    // "ch5mask", and 1.2 s later the way back.
    void OnMaskPlaced(TransformNode* mask);
    // Fades the node out (0.07 s) and releases it.
    static void FadeOutAndRelease(TransformNode* node);

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, index.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);
    // Each record's spot takes its paint. A record naming no spot is passed
    // over; an index outside the paints reads 0, in the record too.
    static void RestoreState(qhMuseumCorridor* corridor);

    static constexpr size_t kRecordSize = 10;  // a string and an int

    // ---- the board ----
    const std::vector<ref<Model>>& GetSpots() const { return spots_; }
    const std::vector<ref<Model>>& GetPots() const { return pots_; }
    // Index 0 stays empty: tip n is colour n's.
    const std::vector<ref<Model>>& GetTips() const { return tips_; }
    Model* GetHand() const { return hand_.Get(); }
    Model* GetBrush() const { return brush_.Get(); }
    Model* GetEraser() const { return eraser_.Get(); }
    Model* GetEraserTip() const { return eraserTip_.Get(); }
    TransformNode* GetMask() const { return mask_.Get(); }
    // The brush or the eraser while the hand holds it, else null.
    Model* GetTool() const;
    // The spots whose paint is not the one their name's digit asks for.
    int32_t CountWrongSpots() const;
    bool IsPainted() const { return painted_; }

protected:
    // Win or skip: the tools go home, the mask flies to its point.
    void Complete() override;

private:
    // The pots: the models below "shadow" whose leading digit names a tip.
    void FindPots(TransformNode* shadow);
    Model* PotAt(const math::vector2& at) const;
    // Every spot under the point takes the paint.
    void PaintSpotsAt(const math::vector2& at, int32_t index);
    // Into the hand, flying to its origin.
    void TakeTool(Model* tool);
    // Back under the panel and home, shown again.
    void SendHome(Model* tool);
    Model* FindSpot(const std::string& name) const;
    void OnWinWaited(TransformNode* hand);
    static void FadeTip(Model* tip);

    std::vector<ref<Model>> spots_;
    std::vector<ref<Model>> pots_;
    std::vector<ref<Model>> tips_;
    ref<Model> hand_;
    ref<Model> brush_;
    math::vector2 brushHome_;
    ref<Model> eraser_;
    ref<Model> eraserTip_;
    math::vector2 eraserHome_;
    ref<TransformNode> mask_;
    bool painted_ = false;
    // The win under way: from the painting stroke (or the skip) to OnBack.
    bool closing_ = false;
};
