// The diary panel: the book that opens over a dark backdrop, the clue side
// with its numbered pages, the story side with its chapter tabs, page turns
// and closing. Every timed step is an animation on a node of the panel (the
// book's frame animation, a plain wait on a node of its own), so releasing
// the panel ends every step with it; the steps reach the state through the
// facade, never through a pointer they keep.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "core/Signal.h"
#include "game/PlayAnimationThen.h"
#include "game/qhDiary.h"
#include "game/qhGameManager.h"
#include "gfx/ModelDescriptor.h"
#include "scene/Model.h"
#include "scene/SpriteAnim.h"
#include "scene/SpriteText.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelDescriptors.h"
#include "ui/PanelManager.h"

namespace {

// Also the length of the waits that follow these fades, before input returns and before the book
// moves; changing it keeps both in step.
constexpr float kFade = 0.3f;       // contents, tabs, buttons
constexpr float kBookFade = 0.15f;  // the book and the HUD's book
constexpr float kBackdropFade = 0.5f;
constexpr int32_t kDiaryChapters = 9;

bool StartsWith(const char* text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The number in a node's name from character `from` on, when it lies in
// 0..limit - 1; else -1, and (when loud) one log line: a name too short to
// hold the number, one without a number there, or a number outside its table.
int32_t NumberInName(const char* name, size_t from, int64_t limit, bool loud = true) {
    if (!name || std::strlen(name) <= from) {
        if (loud) LogPrintf("diary: name too short:%s", name ? name : "");
        return -1;
    }
    const char* digits = name + from;
    char* end = nullptr;
    // An overlong number is clamped by strtoll to the range of long long, so it fails the range
    // test below instead of wrapping into a valid index. The callers' limits go no higher than
    // INT_MAX, so the final cast keeps the value.
    const long long value = std::strtoll(digits, &end, 10);
    // The digits must reach the end of the name: read from character 3, "cl_12" gives 12 but
    // "cl_12b" gives -1.
    if (end == digits || *end != '\0') {
        if (loud) LogPrintf("diary: no number in name:%s", name);
        return -1;
    }
    if (value < 0 || value >= limit) {
        if (loud) LogPrintf("diary: %s outside its table", name);
        return -1;
    }
    return static_cast<int32_t>(value);
}

void Show(TransformNode* node, bool on) {
    if (node) node->SetVisible(on);
}

void FadeIn(TransformNode* node, float seconds) {
    if (node) node->PlayAnimation("fadein", seconds);
}

void ShowAndFadeIn(TransformNode* node) {
    if (!node) return;
    node->SetVisible(true);
    node->PlayAnimation("fadein", kFade);
}

// Looked up afresh by each delayed step, because Reset replaces the state object and a reference
// kept across a wait could outlive it.
qhDiaryNS& State() { return qhDiary::Instance()->GetState(); }

// ---- the steps, as plain functions of the facade's state ----

void BookOpened(TransformNode*) { State().ShowContents(); }

// The last step of Close, run when the book has finished its backward animation.
void BookClosed(TransformNode*) { State().ReleasePanel(); }

// Input is off from Open, or from a fade-out, until this runs at the end of the wait that
// ShowContents starts.
void EnableInput() {
    if (PaneObject* pane = State().panel.Get()) pane->SetEnabled(true);
}

}  // namespace

// ---- opening ----

void qhDiaryNS::Bind(PaneObject* pane) {
    // The references of an earlier opening may belong to a panel that is gone, so each is looked
    // up again in the new pane. The backdrop is not among them: Open makes it when no valid one is
    // left.
    panel = pane;
    book = pane->FindByPath<PanelControl>("page");
    next = pane->FindByPath<PanelControl>("diary_next");
    prev = pane->FindByPath<PanelControl>("diary_prev");
    close = pane->FindByPath<PanelControl>("bg_note_close");
    clueTab = pane->FindByPath<PanelControl>("diary_clues_close");
    cluePages = pane->FindByPath<PanelControl>("clues_open");
    storyTab = pane->FindByPath<PanelControl>("diary_story_close");
    storyPages = pane->FindByPath<PanelControl>("story_open");
}

void qhDiaryNS::Open(TransformNode* hudBookNode) {
    PaneObject* pane = PanelManager::Instance()->AddPanel("Diary", nullptr);
    if (!pane) {
        LogPrintf("panel not found:%s", "Diary");
        return;
    }
    // Has to come before the steps below, which all work through the references it sets.
    Bind(pane);
    if (view != 0 && view != 1) {
        LogPrintf("diary: no view %i", view);
        view = 0;
    }
    MarkDoneClues();
    pane->SetEnabled(false);
    HideContents();
    Show(close.GetChecked(), false);
    // When this animation ends, BookOpened calls ShowContents; the fades started below run
    // alongside it.
    PlayBook("diary_open", false);
    FadeIn(book.Get(), kBookFade);
    if (!backdrop.IsValid()) {
        Model* dark = Model::Create(pane);
        dark->SetName("BlackScreen2");
        if (!dark->Load("BlackScreen2")) LogPrintf("model not found:%s", "BlackScreen2");
        dark->SetLayer(pane->GetLayer(), true);
        backdrop = dark;
    }
    backdrop->PlayAnimation("fadein", kBackdropFade);
    hudBook = hudBookNode;
    // Without a HUD book the flag stays off, and nothing is faded back in later.
    hudBookOut = hudBookNode != nullptr;
    if (hudBookNode) hudBookNode->PlayAnimation("fadeout", kBookFade);
}

// Runs once per opening, so a clue settled while the panel is open gets its done look the next
// time the diary opens.
void qhDiaryNS::MarkDoneClues() {
    PanelControl* pages = cluePages.GetChecked();
    TransformNode* chapterNode = pages ? pages->GetChild<TransformNode>(StrFormat("ch%i", chapter)) : nullptr;
    if (!chapterNode) return;
    for (PanelControl* clue : chapterNode->FindChildren<PanelControl>("cl_*", true)) {
        const int32_t index = NumberInName(clue->GetName(), 3, kClueCount, false);
        // Only state 3 is marked: 1 is not done yet, and LayoutClues hides 0 and 2. A bad name is
        // passed over quietly because LayoutClues logs it when it walks the same nodes.
        if (index < 0 || clues[static_cast<size_t>(index)] != 3) continue;
        std::vector<PanelControl*> marked{clue};
        for (PanelControl* part : clue->FindChildren<PanelControl>("c*", false)) marked.push_back(part);
        for (PanelControl* control : marked) {
            control->GetTextSprite()->SetFont("diary_line");
            const CONTROL_DESCRIPTOR* record = control->GetDescriptor();
            // The text is set again from the descriptor after the font change; a control without
            // descriptor text is left with what it has.
            if (record && record->text && record->text->text) control->SetText(record->text->text);
        }
    }
}

void qhDiaryNS::HideContents() {
    // The close button is not in this list, which is why Open hides it separately.
    for (PanelControl* node : {clueTab.GetChecked(), storyTab.GetChecked(), cluePages.GetChecked(),
                               storyPages.GetChecked(), next.GetChecked(), prev.GetChecked()})
        Show(node, false);
}

// Given a book, both paths lead to end: the frame animation's callback, or a short wait when the
// model has no frame animation. Running backwards serves turning back and also closing, which
// plays the opening model in reverse.
void qhDiaryNS::PlayBook(const char* model, bool backwards, void (*end)(TransformNode*)) {
    PanelControl* page = book.GetChecked();
    if (!page) return;
    if (!page->Load(model)) LogPrintf("model not found:%s", model);
    if (page->GetCallbackSprites().empty()) {
        // A book without a frame animation would leave the diary without input for good.
        LogPrintf("diary: no frame animation in %s", model);
        // The book is looked up again when the wait is over, since the pointer held now may no
        // longer be good by then.
        Wait(0.01f, [end] {
            if (TransformNode* node = State().book.Get()) end(node);
        });
        return;
    }
    page->SetFrameAnimationsReverse(backwards);
    page->PlayFrameAnimations(0.0f, true);
    page->SetFrameAnimationCallback(end);
}

// Opening and page turns both finish in ShowContents through this form; only Close passes another
// end.
void qhDiaryNS::PlayBook(const char* model, bool backwards) { PlayBook(model, backwards, &BookOpened); }

// Gives 0 when there is no book or no animation, and Close then starts the book's fade without a
// delay.
float qhDiaryNS::BookLength() const {
    float length = 0.0f;
    if (PanelControl* page = book.Get())
        for (SpriteAnim* anim : page->GetSpriteAnims())
            if (anim->GetLength() > length) length = anim->GetLength();
    return length;
}

void qhDiaryNS::Wait(float seconds, std::function<void()> then) {
    // Without a panel nothing is scheduled and the step is dropped. Each wait has a node of its
    // own, so several can run side by side.
    PaneObject* pane = panel.Get();
    if (!pane) return;
    Model* clock = Model::Create(pane);
    clock->SetName("diary_wait");
    WhenAnimatorEnds(clock->PlayAnimationId(-1, seconds), [then](TransformNode* node) {
        ref<TransformNode> self(node);
        // The step may release the panel, and this node with it.
        then();
        // Removing the node after its step keeps spent waits from piling up under a panel that
        // stays open through many page turns.
        if (TransformNode* alive = self.Get()) alive->Release();
    });
}

// ---- the contents ----

void qhDiaryNS::ShowContents() {
    if (!panel.IsValid()) return;
    // The animated model gives way to the standing book before the contents appear; PlayBook loads
    // an animated one again for the next move.
    if (PanelControl* page = book.GetChecked()) {
        if (!page->Load("diary_stand")) LogPrintf("model not found:%s", "diary_stand");
    }
    // Next and previous too: only a selected page shows them again.
    HideContents();
    // Only the other side's tab is shown, the clue tab beside the story and the story tab beside
    // the clues. The layout call then picks the page and with it decides whether next and previous
    // return.
    if (view == 1) {
        ShowAndFadeIn(storyPages.GetChecked());
        ShowAndFadeIn(clueTab.GetChecked());
        LayoutStory();
    } else {
        ShowAndFadeIn(cluePages.GetChecked());
        ShowAndFadeIn(storyTab.GetChecked());
        LayoutClues();
    }
    // SelectPage has only switched these buttons on or off; whichever is on fades in together with
    // the rest.
    for (PanelControl* button : {next.Get(), prev.Get()})
        if (button && button->IsOwnVisible()) FadeIn(button, kFade);
    ShowAndFadeIn(close.GetChecked());
    // Waiting out the fade keeps a click from starting a turn while the contents are still coming
    // in.
    Wait(kFade, &EnableInput);
}

void qhDiaryNS::LayoutClues() {
    // The steps build on each other: find the chapter's node, show its learned clues, count the
    // pages they fill, select a page. If the container or the chapter's node is missing, the count
    // stays 0 and next and previous stay hidden.
    cluePageCount = 0;
    PanelControl* pages = cluePages.GetChecked();
    if (!pages) return;
    if (chapter < 0 || chapter >= kDiaryChapters) LogPrintf("diary: no chapter %i", chapter);
    TransformNode* chapterNode = nullptr;
    for (TransformNode* c = pages->GetFirstChild(); c; c = c->GetNextSibling()) {
        // The number follows a two-character prefix, as in "ch3"; a child without a valid number
        // is hidden like the other chapters.
        const int32_t number = NumberInName(c->GetName(), 2, kDiaryChapters);
        const bool mine = number >= 0 && number == chapter;
        c->SetVisible(mine);
        if (mine) chapterNode = c;
    }
    if (!chapterNode) return;
    for (PanelControl* clue : chapterNode->FindChildren<PanelControl>("cl_*", true)) {
        const int32_t index = NumberInName(clue->GetName(), 3, kClueCount);
        const int32_t state = index >= 0 ? clues[static_cast<size_t>(index)] : 0;
        // State 2 stays hidden because the clue was settled without being learned. The value set
        // below marks a clue as on show, and the page count further down reads it.
        const bool on = state == 1 || state == 3;
        clue->SetVisible(on);
        clue->SetValue(on ? 1 : 0);
    }
    for (TransformNode* page = chapterNode->GetFirstChild(); page; page = page->GetNextSibling()) {
        // A page counts when a direct child other than a photo has value 1, so a photo alone does
        // not make a page. The total is the highest counting number plus one: with clues on pages
        // 0 and 2 but none on 1, it is 3 and the empty page 1 can still be turned to.
        const int32_t number = NumberInName(page->GetName(), 2, INT_MAX);
        bool counts = false;
        for (TransformNode* c = page->GetFirstChild(); c; c = c->GetNextSibling())
            if (c->GetValue() == 1 && !StartsWith(c->GetName(), "photo")) counts = true;
        counts = counts && number >= 0;
        Show(page->GetChild<TransformNode>("photo"), counts);
        if (counts && number + 1 > cluePageCount) cluePageCount = number + 1;
    }
    SelectPage(cluePage, cluePageCount, cluePage, chapterNode);
}

void qhDiaryNS::LayoutStory() {
    storyPageCount = 0;
    PanelControl* side = storyPages.GetChecked();
    if (!side) return;
    bool chapterOk = storyChapter >= 0 && storyChapter < kStoryChapters;
    if (!chapterOk) LogPrintf("diary: no story chapter %i", storyChapter);
    // A chapter with nothing written would open on blank pages, the entries
    // behind a tab: the side opens on the current chapter's story when it
    // has entries, else on the first chapter that has.
    if (!chapterOk || story[static_cast<size_t>(storyChapter)].empty()) {
        // For example, with storyChapter 1 empty, the current chapter's story 4 empty too, and
        // entries in 2 and 5, the side opens on 2. With no entries anywhere storyChapter is kept,
        // and the tabs and containers all stay hidden.
        const int32_t current = qhDiary::StoryChapterOf(qhGameManager::Instance()->GetChapter());
        int32_t written = current >= 0 && !story[static_cast<size_t>(current)].empty() ? current : -1;
        for (int32_t c = 0; c < kStoryChapters && written < 0; ++c)
            if (!story[static_cast<size_t>(c)].empty()) written = c;
        if (written >= 0) {
            storyChapter = written;
            storyPage = 0;
            chapterOk = true;
        }
    }
    for (TransformNode* c = side->GetFirstChild(); c; c = c->GetNextSibling()) {
        const char* name = c->GetName();
        // The first letter tells tabs from containers: a tab such as "diary_3" has its number from
        // character 6, while a container's whole name must be the number.
        if (name[0] == 'd') {
            const int32_t tab = NumberInName(name, 6, kStoryChapters);
            // A tab is offered only for a chapter that has entries and is not the one already
            // open.
            const bool on = tab >= 0 && tab != storyChapter && !story[static_cast<size_t>(tab)].empty();
            if (on) ShowAndFadeIn(c);
            else c->SetVisible(false);
        } else {
            const int32_t number = NumberInName(name, 0, kStoryChapters);
            // Testing chapterOk first matters: a bad name gives -1, which could equal a
            // storyChapter of -1 and then index the story out of range.
            const bool on = chapterOk && number == storyChapter && !story[static_cast<size_t>(number)].empty();
            if (on) ShowAndFadeIn(c);
            else c->SetVisible(false);
        }
    }
    TransformNode* container = chapterOk ? side->GetChild<TransformNode>(StrFormat("%i*", storyChapter)) : nullptr;
    if (!container) return;
    const std::vector<int32_t>& entries = story[static_cast<size_t>(storyChapter)];
    for (TransformNode* entry : container->FindChildren<TransformNode>("st_*", true)) {
        // An entry the story has not reached yet is not written: unseen.
        const int32_t index = NumberInName(entry->GetName(), 3, INT_MAX);
        const bool written = index >= 0 && static_cast<size_t>(index) < entries.size();
        const int32_t state = written ? entries[static_cast<size_t>(index)] : 0;
        const bool on = state == 1 || state == 3;
        entry->SetVisible(on);
        entry->SetValue(on ? 1 : 0);
    }
    for (TransformNode* page = container->GetFirstChild(); page; page = page->GetNextSibling()) {
        // Each numbered page counts here, written on or not, unlike on the clue side. A bad name
        // gives -1 and adds nothing, and the limit INT_MAX keeps number + 1 from overflowing.
        const int32_t number = NumberInName(page->GetName(), 2, INT_MAX);
        if (number + 1 > storyPageCount) storyPageCount = number + 1;
    }
    // A page the chapter does not have (another chapter's, after a tab)
    // would leave every page as it was: the chapter opens on its first.
    if (storyPage < 0 || storyPage >= storyPageCount) storyPage = 0;
    SelectPage(storyPage, storyPageCount, storyPage, container);
}

void qhDiaryNS::SelectPage(int32_t a, int32_t count, int32_t& page, TransformNode* chapterNode) {
    // A page out of range changes neither the stored page nor what is visible.
    if (a < 0 || a >= count) return;
    page = a;
    // With three pages, page 0 offers only next, page 1 both buttons and page 2 only previous.
    Show(prev.GetChecked(), a > 0);
    Show(next.GetChecked(), a < count - 1);
    if (!chapterNode) return;
    // The chosen page is at least 0, so a child without a number, read as -1, cannot match and is
    // hidden.
    for (TransformNode* c = chapterNode->GetFirstChild(); c; c = c->GetNextSibling())
        c->SetVisible(NumberInName(c->GetName(), 2, INT_MAX, false) == a);
}

// ---- turning and closing ----

void qhDiaryNS::FadeOutContents() {
    // Input goes off before the fades so that a second click cannot start another turn. After a
    // turn ShowContents brings it back; after Close it stays off until the panel is released.
    if (PaneObject* pane = panel.Get()) pane->SetEnabled(false);
    // The nodes are only faded here; HideContents switches them off before the next contents are
    // laid out.
    for (PanelControl* node : {clueTab.Get(), storyTab.Get(), cluePages.Get(), storyPages.Get(), next.Get(), prev.Get()})
        if (node && node->IsOwnVisible()) node->PlayAnimation("fadeout", kFade);
    if (PanelControl* button = close.GetChecked()) button->PlayAnimation("fadeout", kFade);
}

// Nothing is laid out yet: ShowContents reads the state after the fade and the book's animation,
// so the new page, view or chapter only has to be stored by then.
void qhDiaryNS::Turn(bool forward) {
    if (!panel.IsValid()) return;
    FadeOutContents();
    Wait(kFade, [forward] { State().PlayBook("diary_page", !forward); });
}

// Closing takes three steps: the contents fade out, the book plays its opening backwards, and the
// end of that animation releases the panel.
void qhDiaryNS::Close() {
    if (!panel.IsValid()) return;
    FadeOutContents();
    // The close button goes away under the pointer: its hover ends.
    if (PanelControl* button = close.Get())
        GetSignal(SIGNAL_BUTTON_HOVER_LEAVE)->Emit(static_cast<const void*>(button));
    if (Model* dark = backdrop.Get()) dark->PlayAnimation("fadeout", kBackdropFade);
    Wait(kFade, [] {
        qhDiaryNS& s = State();
        s.PlayBook("diary_open", true, &BookClosed);
        // The length is read after PlayBook because that call loads the model being measured. The
        // fade is timed to end with the animation: if the longest one takes 1 s, the wait is 1 -
        // 0.15 = 0.85 s. An animation shorter than the fade gives no wait.
        const float before = s.BookLength() - kBookFade;
        s.Wait(before > 0.0f ? before : 0.0f, [] {
            qhDiaryNS& d = State();
            if (PanelControl* page = d.book.Get()) page->PlayAnimation("fadeout", kBookFade);
            d.BringHudBookBack();
        });
    });
}

void qhDiaryNS::BringHudBookBack() {
    // Close and ReleasePanel both come here. The flag lets only the first of them play the fade,
    // and a panel released halfway still gives the HUD its book back.
    if (!hudBookOut) return;
    hudBookOut = false;
    if (TransformNode* node = hudBook.Get()) node->PlayAnimation("fadein", kBookFade);
}

void qhDiaryNS::ReleasePanel() {
    BringHudBookBack();
    // With no panel open there is nothing to release, so Reset can call this at any time.
    if (PaneObject* pane = panel.Get()) pane->Release();
}

// ---- the buttons ----

void qhDiaryNS::OnControl(PanelControl* control) {
    const char* name = control->GetName();
    const size_t length = std::strlen(name);
    // Names are matched by position, and the length tests keep the offsets inside the name.
    // "bg_note_close" has "close" at character 8, whereas "diary_clues_close" has "ues_close"
    // there and goes on to the tab tests. Starting comes before the check for an open panel
    // because it is what opens one.
    if (length > 6 && StartsWith(name + 6, "start")) {
        PaneObject* hud = control->GetPanel();
        TransformNode* hudBookNode = hud ? hud->FindByPath<TransformNode>("book") : nullptr;
        if (!hudBookNode) LogPrintf("node not found:%s", "book");
        Open(hudBookNode);
        return;
    }
    if (length > 8 && StartsWith(name + 8, "close")) {
        Close();
        return;
    }
    if (length <= 6) {
        LogPrintf("diary: no action for %s", name);
        return;
    }
    if (!panel.IsValid()) return;
    const char* tail = name + 6;
    const bool clues = view != 1;
    // A reference into the state, so next and previous below change the stored page itself; the
    // count is the one from the last layout.
    int32_t& page = clues ? cluePage : storyPage;
    const int32_t count = clues ? cluePageCount : storyPageCount;
    if (StartsWith(tail, "next")) {
        if (page < count - 1) {
            ++page;
            Turn(true);
        }
    } else if (StartsWith(tail, "prev")) {
        if (page > 0) {
            --page;
            Turn(false);
        }
    } else if (StartsWith(tail, "clues_close")) {
        // Going to the clues turns the book back and going to the story turns it forward; the tab
        // of the side already shown does nothing.
        if (view == 1) {
            view = 0;
            Turn(false);
        }
    } else if (StartsWith(tail, "story_close")) {
        if (view == 0) {
            view = 1;
            Turn(true);
        }
    } else {
        // What remains is a story tab such as "diary_3". On the clue side the choice is only
        // stored. Storing it after Turn is early enough because the layout comes later, and
        // LayoutStory goes back to page 0 if the new chapter lacks the stored page.
        const int32_t tab = NumberInName(name, 6, kStoryChapters);
        if (tab < 0) return;
        if (view == 1 && tab != storyChapter) Turn(false);
        storyChapter = tab;
    }
}

void DiaryControlHandler(PanelControl* control) {
    // Null is stopped here because OnControl reads the control's name at once.
    if (control) qhDiary::Instance()->GetState().OnControl(control);
}
