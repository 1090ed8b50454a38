/*
 * Runs a dialog from a table: Step looks up the cell for the current row and an event, moves to
 * its next row, and lets ShowState put the chosen state's text and models on the panel. ShowState
 * first sends off what the previous state left behind through FadeOutTransients, which finds those
 * nodes by name prefix and unpacks the exit animation and delay that PackTransient stored in their
 * value. Save and Load carry no field tags, so both must keep the same order. The panel itself is
 * reached through virtual calls.
 */
#include "ui/Tutorial.h"

#include <cstdio>

#include "core/Log.h"
#include "core/Mouse.h"
#include "core/Ref.h"
#include "core/Signal.h"
#include "platform/sys/Diag.h"
#include "scene/AnimationManager.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "scene/SpriteText.h"
#include "ui/PanelControl.h"
#include "ui/TutorialManager.h"

namespace {

// Names given in ShowState must keep this prefix; a node without it would stay on the panel when
// the next state comes.
constexpr const char* kTransientPattern = "__delme*";
// All twelve low bits set, which is also what an id of -1 becomes once masked, so no real
// animation can use this id in a packed value.
constexpr uint32_t kNoAnimation = 0xFFF;

// Empty text is stored as the null string; ReadText turns null back into empty, so the two
// round-trip.
void WriteText(IFileMapperSaver* saver, const std::string& text) {
    saver->WriteUInt(saver->GetStringOffset(text.empty() ? nullptr : text.c_str()));
}

std::string ReadText(IFileMapperLoader* loader) {
    const char* text = loader->GetString(loader->ReadUInt());
    return text ? text : "";
}

// Counts times their smallest encoding must fit in what is left.
bool Fits(IFileMapperLoader* loader, uint64_t count, uint64_t bytesEach) {
    // The error check comes first because a count from a failed read means nothing. An exact fit
    // passes: 10 rectangles of 16 bytes need 160 bytes left.
    return !loader->HasError() && count * bytesEach <= loader->GetBytesLeft();
}

// Milliseconds truncated toward zero; what no int32 holds (NaN too) gives 0.
int32_t DelayMs(float seconds) {
    // A double holds the product exactly, so the cut is true to the float: 0.25 gives 250, while
    // 0.7f lies just below 0.7 and gives 699.
    const double ms = static_cast<double>(seconds) * 1000.0;
    // The bounds are one beyond the int32 range and exclusive, since truncation pulls
    // -2147483648.5 back to the lowest int32. The test is negated so that NaN, which fails both
    // comparisons, is caught as well.
    if (!(ms > -2147483649.0 && ms < 2147483648.0)) return 0;
    return static_cast<int32_t>(ms);
}

}  // namespace

// ---- the record ----

void Tutorial::Save(IFileMapperSaver* saver) {
    saver->WriteUInt(static_cast<uint32_t>(states_.size()));
    for (const TutorialState& s : states_) {
        WriteText(saver, s.textId);
        saver->WriteVector2(s.position);
        saver->WriteUInt(static_cast<uint32_t>(s.objects.size()));
        for (const TutorialObject& o : s.objects) {
            WriteText(saver, o.modelName);
            saver->WriteVector2(o.position);
            saver->WriteFloat(o.rotation);
            WriteText(saver, o.fadeIn);
            WriteText(saver, o.fadeOut);
            saver->WriteFloat(o.delayIn);
            saver->WriteFloat(o.delayOut);
        }
        saver->WriteUInt(static_cast<uint32_t>(s.mouseRects.size()));
        for (const math::rect& r : s.mouseRects) {
            saver->WriteVector2(r.min);
            saver->WriteVector2(r.max);
        }
        saver->WriteBool(s.click);
        saver->WriteBool(s.ok);
        saver->WriteBool(s.skip);
        saver->WriteVector2(s.textOffset);
        WriteText(saver, s.textFadeIn);
        WriteText(saver, s.textFadeOut);
        WriteText(saver, s.modelName);
    }
    // The event list can be longer than when the table was made. With 3 table columns and 4
    // events, column 3 of each row is written as next row -1, state -1, flag false, and Load then
    // gives a table 4 columns wide.
    const auto columns = static_cast<uint32_t>(EventCount());
    saver->WriteInt(rows_);
    saver->WriteUInt(columns);
    const TutorialTransition empty;
    for (int32_t r = 0; r < rows_; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            const TutorialTransition* cell = c < columns_ ? GetCell(r, static_cast<int32_t>(c)) : nullptr;
            if (!cell) cell = &empty;
            saver->WriteInt(cell->nextRow);
            saver->WriteInt(cell->state);
            saver->WriteBool(cell->flag);
        }
    }
    // A finished or inactive tutorial has row -1, which is written as 0xFFFFFFFF and becomes -1
    // again through the cast in Load.
    saver->WriteUInt(static_cast<uint32_t>(currentRow_));
    saver->WriteBool(firstFlag_);
    saver->WriteBool(secondFlag_);
    saver->WriteUInt(saver->GetStringOffset(panelName_));
    saver->WriteInt(fadeInIndex_);
    saver->WriteInt(fadeOutIndex_);
}

bool Tutorial::Load(IFileMapperLoader* loader) {
    const uint32_t stateCount = loader->ReadUInt();
    // The minimum assumes empty inner lists, so it only limits this allocation; the object and
    // rectangle counts get their own checks as they are reached. 100 states need at least 5200
    // bytes.
    if (!Fits(loader, stateCount, kStateBytes)) return false;
    std::vector<TutorialState> states(stateCount);
    for (TutorialState& s : states) {
        s.textId = ReadText(loader);
        s.position = loader->ReadVector2();
        const uint32_t objectCount = loader->ReadUInt();
        if (!Fits(loader, objectCount, kObjectBytes)) return false;
        s.objects.resize(objectCount);
        for (TutorialObject& o : s.objects) {
            o.modelName = ReadText(loader);
            o.position = loader->ReadVector2();
            o.rotation = loader->ReadFloat();
            o.fadeIn = ReadText(loader);
            o.fadeOut = ReadText(loader);
            o.delayIn = loader->ReadFloat();
            o.delayOut = loader->ReadFloat();
        }
        const uint32_t rectCount = loader->ReadUInt();
        if (!Fits(loader, rectCount, kRectBytes)) return false;
        s.mouseRects.resize(rectCount);
        for (math::rect& r : s.mouseRects) {
            r.min = loader->ReadVector2();
            r.max = loader->ReadVector2();
        }
        s.click = loader->ReadBool();
        s.ok = loader->ReadBool();
        s.skip = loader->ReadBool();
        s.textOffset = loader->ReadVector2();
        s.textFadeIn = ReadText(loader);
        s.textFadeOut = ReadText(loader);
        s.modelName = ReadText(loader);
    }
    const int32_t rows = loader->ReadInt();
    const uint32_t columns = loader->ReadUInt();
    if (rows < 0 || !Fits(loader, uint64_t(uint32_t(rows)) * columns, kCellBytes)) return false;
    std::vector<TutorialTransition> cells(static_cast<size_t>(rows) * columns);
    for (TutorialTransition& cell : cells) {
        cell.nextRow = loader->ReadInt();
        cell.state = loader->ReadInt();
        cell.flag = loader->ReadBool();
    }
    const auto currentRow = static_cast<int32_t>(loader->ReadUInt());
    const bool firstFlag = loader->ReadBool();
    const bool secondFlag = loader->ReadBool();
    const char* panelName = loader->GetString(loader->ReadUInt());
    const int32_t fadeIn = loader->ReadInt();
    const int32_t fadeOut = loader->ReadInt();
    // Single reads are not tested above, so this check covers them together. Nothing before it
    // touches a member, which is what keeps the tutorial as it was on failure; new fields should
    // also be read into locals first.
    if (loader->HasError()) return false;

    states_ = std::move(states);
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    currentRow_ = currentRow;
    firstFlag_ = firstFlag;
    secondFlag_ = secondFlag;
    // The file map's strings live as long as the program: no copy.
    ownedPanelName_.clear();
    panelName_ = panelName;
    fadeInIndex_ = fadeIn;
    fadeOutIndex_ = fadeOut;
    return true;
}

// ---- contents ----

void Tutorial::ResetTable(int32_t rows, uint32_t columns) {
    rows_ = rows > 0 ? rows : 0;
    columns_ = columns;
    cells_.assign(static_cast<size_t>(rows_) * columns_, TutorialTransition());
}

// Cells lie row after row: with 3 columns, row 2 and column 1 is element 2 * 3 + 1 = 7. The column
// needs its own check, since column 3 of row 0 would otherwise land on row 1. The pointer is good
// until ResetTable or Load replaces the cells.
TutorialTransition* Tutorial::GetCell(int32_t row, int32_t column) {
    if (row < 0 || row >= rows_ || column < 0 || static_cast<uint32_t>(column) >= columns_) return nullptr;
    return &cells_[static_cast<size_t>(row) * columns_ + static_cast<uint32_t>(column)];
}

const TutorialTransition* Tutorial::GetCell(int32_t row, int32_t column) const {
    return const_cast<Tutorial*>(this)->GetCell(row, column);
}

void Tutorial::SetPanelName(const char* name) {
    if (!name) {
        ownedPanelName_.clear();
        panelName_ = nullptr;
        return;
    }
    ownedPanelName_ = name;
    // Taken after the assignment, which may move the string's buffer.
    panelName_ = ownedPanelName_.c_str();
}

// ---- events ----

int32_t Tutorial::EventIndex(const char* name) {
    // The result for an unknown name equals EVENT_BEGIN, so a caller can't tell the two apart by
    // the return value.
    const std::string wanted = name ? name : "";
    const std::vector<std::string>& names = TutorialManager::Instance()->GetEventNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted) return static_cast<int32_t>(i);
    LogPrintf("Event not found:%s", wanted.c_str());
    return EVENT_BEGIN;
}

int32_t Tutorial::EventCount() { return static_cast<int32_t>(TutorialManager::Instance()->GetEventNames().size()); }

const char* Tutorial::EventName(int32_t index) {
    const std::vector<std::string>& names = TutorialManager::Instance()->GetEventNames();
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return nullptr;
    return names[static_cast<size_t>(index)].c_str();
}

void Tutorial::OnFinished() { ShowOk(true); }

// ---- running ----

void Tutorial::Step(int32_t event) {
    char trace[160];
    const char* name = EventName(event);
    // Traced before any check, so ignored events show up too. A null name is replaced because
    // passing null to %s is undefined.
    std::snprintf(trace, sizeof trace, "state:%i ev:%s  %i\n", currentRow_, name ? name : "(null)", event);
    platform::DebugOutput(trace);
    if (currentRow_ == -1) return;

    // Cells may come from the file map: every index is checked before use.
    const TutorialTransition* found = GetCell(currentRow_, event);
    if (!found) return;
    // Copied by value, because signal listeners and the panel's virtual calls run before its last
    // use, and a table replaced there would leave a pointer dangling.
    const TutorialTransition cell = *found;
    if (cell.state < 0 || static_cast<size_t>(cell.state) >= states_.size()) return;
    if (cell.nextRow != TutorialTransition::END && (cell.nextRow < 0 || cell.nextRow >= rows_)) return;

    // Set before the signal goes out, so a listener that sends another event already meets the new
    // row. At END the row is -2 for the moment, GetCell finds nothing there, and such an event is
    // dropped.
    currentRow_ = cell.nextRow;
    GetSignal(SIGNAL_TUTORIAL_STATE)->EmitBool(cell.flag);
    ShowState(cell.state);
    const TutorialState& state = states_[static_cast<size_t>(cell.state)];
    // Runs after ShowState, so for a click state the pinned pointer replaces whatever rectangles
    // the state has just allowed.
    if (state.click) {
        EnableClick(event);
        DisableMouse();
    } else {
        DisableClick();
    }
    ShowOk(state.ok);
    ShowSkip(state.skip);
    if (cell.nextRow == TutorialTransition::END) {
        currentRow_ = -1;
        OnFinished();
    }
}

void Tutorial::ShowState(int32_t s) {
    if (s < 0 || static_cast<size_t>(s) >= states_.size()) return;
    const TutorialState& state = states_[static_cast<size_t>(s)];
    AnimationManager* animations = AnimationManager::Instance();

    PanelControl* text = OpenPanel(fadeInIndex_);
    // Without a text control the text, its place and its copy are skipped;
    // the objects go to the tutorial's panel while it lives.
    PaneObject* panel = text ? text->GetPanel() : GetPanel();
    if (text) {
        if (!state.modelName.empty()) text->Load(state.modelName.c_str());
        SpriteText* sprite = text->GetTextSprite();
        sprite->SetOffset(sprite->GetOffset() + state.textOffset);
        if (!state.textId.empty()) {
            text->SetText(state.textId.c_str());
            text->SetVisible(true);
            OnTextShown(text->GetTextSprite());
        } else {
            text->SetVisible(false);
        }
        if (Animation* fadeIn = animations->GetAnimationByName(state.textFadeIn.c_str()))
            text->PlayAnimationObject(fadeIn, fadeIn->GetDuration());
    }

    // Must come before the new copy and models are made: they bear the same prefix and would be
    // swept out with the old ones.
    if (text)
        FadeOutTransients(text);
    else if (panel)
        FadeOutTransients(panel);

    if (text) {
        text->SetPosition(state.position);
        // The copy that leaves with the next state, playing the text's exit animation.
        PanelControl* copy = PanelControl::Create(text, text->GetDescriptor());
        copy->ApplyDescriptor();
        copy->SetPosition(math::vector2(0.0f, 0.0f));
        copy->SetName("__delme_text");
        copy->SetVisible(false);
        // The bare id is a packed value with delay 0: id 5 unpacks to 0 ms and animation 5. An id
        // of -1 sets all bits, and FadeOutTransients then releases the copy without looking at the
        // delay.
        copy->SetValue(animations->FindAnimationId(state.textFadeOut.c_str()));
        if (!state.modelName.empty()) copy->Load(state.modelName.c_str());
        copy->GetTextSprite()->SetOffset(state.textOffset);
        copy->SetText(state.textId.c_str());
    }

    if (panel) {
        for (const TutorialObject& object : state.objects) {
            Model* model = Model::Create(panel);
            model->Load(object.modelName.c_str());
            model->SetWorldPosition(object.position);
            model->SetRotation(object.rotation);
            // Stored now because FadeOutTransients later sees just the node, not the state it came
            // from.
            model->SetValue(static_cast<int32_t>(
                PackTransient(object.delayOut, animations->FindAnimationId(object.fadeOut.c_str()))));
            model->SetName(("__delme_" + object.modelName).c_str());
            if (Animation* fadeIn = animations->GetAnimationByName(object.fadeIn.c_str())) {
                model->PlayAnimationObject(fadeIn, fadeIn->GetDuration());
                // The entrance starts after its delay.
                model->SetTime(-object.delayIn);
            }
        }
    }

    if (state.mouseRects.empty()) {
        DisableMouse();
    } else {
        EnableMouse();
        for (const math::rect& r : state.mouseRects) Mouse::Instance()->AddAllowedArea(r);
    }
}

// A delay of 0.25 s with animation 7 gives 250 * 4096 + 7 = 1024007. The delay has 20 bits, up to
// 1048575 ms; higher bits are shifted out. The cast to unsigned comes before the shift to keep it
// well defined.
uint32_t Tutorial::PackTransient(float delaySeconds, int32_t animationId) {
    return (static_cast<uint32_t>(DelayMs(delaySeconds)) << 12) | (static_cast<uint32_t>(animationId) & kNoAnimation);
}

// A null argument is fine: the cast yields null, the scope stays null and the function returns.
void Tutorial::FadeOutTransients(TransformNode* from) {
    TransformNode* scope = from;
    if (auto* control = dynamic_cast<PanelControl*>(from))
        if (PaneObject* panel = control->GetPanel()) scope = panel;
    if (!scope) return;
    // Weak references: releasing one node takes its transient children along.
    std::vector<ref<Model>> leaving;
    for (Model* model : scope->FindChildren<Model>(kTransientPattern, true)) leaving.emplace_back(model);
    for (ref<Model>& r : leaving) {
        Model* model = r.Get();
        if (!model) continue;
        const auto packed = static_cast<uint32_t>(model->GetValue());
        // Undoes PackTransient: 1024007 >> 12 is 250, so 0.25 s, and the low twelve bits give
        // animation 7.
        const float delay = static_cast<float>(packed >> 12) / 1000.0f;
        const uint32_t id = packed & kNoAnimation;
        if (id == kNoAnimation) {
            model->Release();
            continue;
        }
        // Out of the panel, so the exit plays on even when the panel goes.
        const int32_t layer = model->GetLayer();
        model->SetParent(nullptr, true);
        model->SetLayer(layer, false);
        // The text's copy has been hidden since ShowState made it; here it takes over from the
        // text control to play the exit.
        model->SetVisible(true);
        model->PlayAnimationIdNotify(static_cast<int32_t>(id), -1.0f, &ReleaseNodeCallback);
        // A negative start time makes the wait, and must follow the play call that starts the
        // animation. The node is released by the callback.
        model->SetTime(-delay);
    }
}

void Tutorial::DisableMouse() {
    platform::DebugOutput("DisableMouse\n");
    Mouse* mouse = Mouse::Instance();
    // Earlier areas are dropped first, or they would stay allowed beside the new one.
    mouse->ClearAllowedAreas();
    mouse->AddAllowedArea(math::rect(0.0f, 0.0f, 1.0f, 1.0f));
}

void Tutorial::EnableMouse() {
    platform::DebugOutput("EnableMouse\n");
    Mouse::Instance()->ClearAllowedAreas();
}
