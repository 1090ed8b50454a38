// The torn paper (chapter 1): a note torn into pieces that lie scattered
// over the screen; the player drags each piece onto its place on the paper.
// The note carries the safe's two numbers, written into its texts before the
// panel opens. Its board lives in static storage so that leaving,
// re-entering and the player file resume it.
//
// On the panel "PaperCracked": "pp_bg" is the board the loose pieces lie on,
// "pp_bg/rdy" the place where placed pieces go (each at its (0, 0)), and
// "pp_bg/rdy/ready" the whole note, shown once the paper is complete. The
// pieces are the models "pp_*" below the board. A piece's picture is the
// whole note, see-through but for its own part (its hit mask says which), so
// that at (0, 0) of "rdy" the pieces make the note; scattering places the
// part the player sees, whole on the screen above the HUD. A loose piece's
// value mirrors its rank in the stack (8, 12, 16, ... from the bottom; its
// sort the same), a placed one sorts 4.
#pragma once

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

class qhPaperCracked : public qhMinigame {
public:
    struct Record {
        std::string name;  // the piece's name
        int32_t sort = 0;  // its model's sort
        float x = 0.0f;  // its local position
        float y = 0.0f;
        bool loose = false;  // true until the piece is placed
        uint32_t colour = 0;  // its colour
    };

    static constexpr uint32_t kLooseColour = 0xFFBBBBBB;
    static constexpr uint32_t kPlacedColour = 0xFFFFFFFF;
    static constexpr int32_t kPlacedSort = 4;
    // A piece released nearer than this to the place snaps onto it.
    static constexpr float kSnapDistance = 25.0f;
    static constexpr float kFinishFade = 0.75f;
    static constexpr float kFinishWait = 2.5f;

    qhPaperCracked();
    ~qhPaperCracked() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    // Back to "Office".
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // From the completion until the way back starts: the note's fade-in and
    // the wait after it.
    std::string PendingWork() const override;

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, sort, x, y, loose, colour.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);
    // Lays the minigame's board out from the records: a piece recorded as
    // placed goes under "rdy" at (0, 0), a loose one under "pp_bg" at its
    // recorded place; each takes its recorded sort and colour. A record
    // naming no piece of the board is passed over; a loose piece whose place
    // is no number or where nothing it draws shows on the board (ShowsOn)
    // stays as it was dealt. Either is named in the log. The records are then what the
    // board holds.
    static void RestoreState(qhPaperCracked* paper);

    static constexpr size_t kRecordSize = 30;  // a string, an int, two floats, a bool, an unsigned int

    // ---- the board ----
    // The pieces not yet placed, bottom of the stack first.
    const std::vector<ref<Model>>& GetLoose() const { return loose_; }
    // Every piece of the board, in the order found.
    const std::vector<ref<Model>>& GetPieces() const { return pieces_; }
    TransformNode* GetBoard() const { return board_.Get(); }
    TransformNode* GetTarget() const { return target_.Get(); }
    TransformNode* GetFinished() const { return finished_.Get(); }
    Model* GetHand() const { return hand_.Get(); }
    // The dragged piece (the hand's first child), or null.
    Model* GetDragged() const;
    const math::vector2& GetTargetPoint() const { return targetPoint_; }
    // The scatter's cells in the order the pieces take them (piece i the
    // cell i mod 24), each already enlarged.
    const std::vector<math::rect>& GetCells() const { return cells_; }

    // The world centre of what the player sees of the piece: the box of its
    // hit mask's set cells; without a mask (or with none set) its world bounds'.
    static math::vector2 PartCentre(Model* piece);
    // The world box round what the player sees of the piece (as above).
    static math::rect PartBox(Model* piece);
    // Whether some of what the piece draws (a set cell of its hit mask;
    // without a mask, its picture: boards::LiesOnBoard) shows in the area
    // by more than an edge, where it lies now. A piece is only ever let go
    // with a drawn point of it under the pointer, so this is where a person
    // can leave one.
    static bool ShowsOn(Model* piece, const math::rect& area);

protected:
    void Complete() override;

private:
    void Scatter();
    void TakePiece(Model* piece);
    void ReleasePiece(Model* piece);
    // Onto the place, as a snap and a skip put it.
    void Place(Model* piece);
    void Renumber();
    void RemoveLoose(Model* piece);
    // Every record takes its piece's position, sort and colour; the placed
    // piece's record is no longer loose.
    void RefreshRecords(Model* placed);
    // The records anew from the board: one per piece, in the panel's order.
    void RecordBoard();
    Model* FindPiece(const std::string& name) const;
    // The note has faded in: the skip is over, and after the wait the way back.
    void OnFinishShown(TransformNode* node);
    void OnFinishWaited(TransformNode* node);

    std::vector<ref<Model>> pieces_;
    std::vector<ref<Model>> loose_;
    ref<TransformNode> board_;
    ref<TransformNode> target_;
    ref<TransformNode> finished_;
    ref<Model> hand_;
    math::vector2 targetPoint_;
    std::vector<math::rect> cells_;
    bool closing_ = false;
};
