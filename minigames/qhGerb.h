// The emblem jigsaw (chapter 8): fragments dragged and joined into groups
// until the emblem is whole. Its board (one record per group with its joined
// fragments) lives in static storage so that leaving, re-entering and the
// player file resume it.
//
// On the panel "ch8_GerbMG": the cloth "background" (fragments are dropped
// only on it), the finished emblem "gerb" (hidden) and the fragments
// "oskolki_NN" (the number at index 8). Each fragment carries a
// qhGerbPoint at the emblem's centre (400, 300) as the panel lays it out:
// two groups fit when their points meet. A dropped group joins every group
// whose point lies within 10 units of its own when a fragment of one is a
// neighbour of a fragment of the other (or of a group it joins); a group is
// always one fragment with its joined fragments as direct children, and
// groups never split.
// One group left, the emblem glides to the centre and half a second later
// the game goes back to "Reliquaire".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "minigames/qhMinigame.h"
#include "scene/TransformNode.h"

class Model;
class PanelControl;
class Saver;

// The mark of the emblem's centre below a fragment; its layer stacks the
// fragment's group as one.
class qhGerbPoint : public TransformNode {
public:
    qhGerbPoint(int32_t stride, int32_t baseSort) : stride_(stride), baseSort_(baseSort) {}
    ~qhGerbPoint() override = default;

    // The render layer of the base stays as it is.
    using TransformNode::SetLayer;
    // layer = k; the fragment's sort becomes base sort + stride x k x 4, and
    // every other point below the fragment takes k as well.
    void SetLayer(int32_t k);
    int32_t GetStackLayer() const { return stackLayer_; }
    int32_t GetStride() const { return stride_; }
    int32_t GetBaseSort() const { return baseSort_; }

private:
    void ApplyLayer(int32_t k);

    int32_t stride_;
    int32_t stackLayer_ = 0;
    int32_t baseSort_;
};

class qhGerb : public qhMinigame {
public:
    struct Part {
        std::string name;  // a fragment joined to the group
        float x = 0.0f;    // its local position in the group
        float y = 0.0f;
    };
    struct Record {
        std::string name;  // the group's top fragment
        float x = 0.0f;    // its world position
        float y = 0.0f;
        int32_t layer = 0;  // its stacking index
        std::vector<Part> parts;
    };

    static constexpr int32_t kFragments = 23;
    static constexpr float kJoinDistance = 10.0f;
    // How far a stored joined fragment's mark may lie from its group's.
    static constexpr float kJoinedSlack = 0.05f;
    static constexpr float kReturnSpeed = 800.0f;
    static constexpr float kJoinSpeed = 400.0f;
    static constexpr float kWinDelay = 0.5f;
    // The layer a picked group takes before the groups are renumbered.
    static constexpr int32_t kPickedLayer = 25;

    qhGerb();
    ~qhGerb() override;

    void Enter(std::string name, int32_t chapter, std::string previous) override;
    bool Update(float dt) override;
    // Back to "Reliquaire", chapter 8 whatever the level's.
    void OnBack(PanelControl* button) override;
    void ShowInstructions() override;
    // A group gliding (back, onto another or to the centre), or the half
    // second before Complete.
    std::string PendingWork() const override;

    // The stored board.
    static std::vector<Record>& Records();
    // Count, then per record name, x, y, layer, part count and per part name, x, y.
    static void SaveState(Saver& stream);
    // Empties the board, then reads what SaveState wrote. The joined
    // fragments are kept as the records are (boards::LoadRecords): the first
    // of a name in its group, none with an over-long name, kMostRecords of
    // them over the whole board; what goes is counted in the records' line.
    static void LoadState(Saver& stream);
    // With no minigame: forgets the board (a new game, or before loading).
    static void RestoreState(std::nullptr_t);
    // The groups laid out from the records. A record naming no fragment, a
    // group among its own parts or a fragment named twice is passed over,
    // counted in one log line. A group whose stored place is no number, one
    // of whose joined fragments is no number or not where it joins
    // (AtJoinedPlace), or that lies where no drop leaves it (WhereNot)
    // stays where it was dealt with all its joined fragments, each a group
    // of its own, named in a line of its own.
    // Fragments no record places stay groups of their own where the deal
    // put them. The records are then what the board holds.
    static void RestoreState(qhGerb* game);

    static constexpr size_t kRecordSize = 25;  // a string, two floats, two ints
    static constexpr size_t kPartSize = 15;    // a string, two floats

    // The fragment's number (the digits at index 8); -1 when it has none or
    // it is outside 0..22.
    static int32_t NumberOf(const std::string& name);
    // Bit k for the number and each of its neighbours; 0 outside 0..22.
    static int32_t NeighbourMask(int32_t number);
    // The neighbour table: per fragment its number, its neighbours, -1.
    static const std::vector<int32_t>& NeighbourTable();

    // ---- the board ----
    const std::vector<ref<Model>>& GetGroups() const { return groups_; }
    const std::vector<ref<Model>>& GetFragments() const { return fragments_; }
    Model* GetBackground() const { return background_.Get(); }
    Model* GetHand() const { return hand_.Get(); }
    // The carried group (the hand's first fragment), or null.
    Model* GetCarried() const;
    bool IsBusy() const { return busy_; }
    float GetCountdown() const { return countdown_; }
    // The fragment's centre mark; null for a node without one.
    static qhGerbPoint* PointOf(const TransformNode* fragment);
    // The fragments joined to a group: its direct children that are fragments.
    std::vector<Model*> JoinedOf(const TransformNode* group) const;

    // The group the dropped fragment f (of the carried group) joins; null
    // when none.
    Model* FindJoinTarget(Model* fragment, Model* carried) const;
    // Every group the dropped (carried) group joins: each group whose point
    // lies within kJoinDistance of its point and neighbours it or a group
    // found before; empty when none.
    std::vector<Model*> FindJoinTargets(Model* carried) const;
    // Whether a fragment of one group is a neighbour of a fragment of the other.
    bool Neighbours(Model* a, Model* b) const;
    // The group glides onto the target and leaves the list.
    void Join(Model* group, Model* target);
    // Why the group cannot lie where it is now; null when it can. A drop
    // takes it, and a restore keeps it, with its corner on the cloth and
    // some fragment of it not wholly under what the HUD shows (there a
    // press reaches it again); its joined fragments may reach anywhere.
    // Without the cloth (where no drop is taken) a stored group is kept
    // where some of it shows on the board.
    const char* WhereNot(Model* group) const;
    // Whether the joined fragment's centre mark lies on its group's (within
    // kJoinedSlack), as every join leaves it.
    static bool AtJoinedPlace(Model* fragment, Model* group);
    // Every record rebuilt from the groups as they lie.
    void RefreshRecords();

protected:
    void Complete() override;

private:
    bool IsFragment(const TransformNode* node) const;
    Model* FindFragment(const std::string& name) const;
    void Deal();
    void PickUp(const math::vector2& at);
    void Drop();
    void GlideBack(Model* group);
    void OnGlideEnd(TransformNode* node);
    void OnJoined(TransformNode* node);
    // The one group left glides until the emblem's centre lies at (400, 300); then the win's half second.
    void Centre();
    void OnCentred(TransformNode* node);

    std::vector<ref<Model>> fragments_;
    std::vector<ref<Model>> groups_;
    ref<Model> background_;
    bool busy_ = false;
    // The joins of the last drop still gliding.
    int32_t joining_ = 0;
    ref<Model> hand_;
    float countdown_ = -1.0f;
    math::vector2 pick_;
};
