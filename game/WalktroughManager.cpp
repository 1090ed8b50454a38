#include "game/WalktroughManager.h"

#include <cstdio>

#include "core/Log.h"
#include "app/Application.h"
#include "game/DiaryBookTables.h"
#include "game/WalktroughLocation.h"
#include "gfx/Gfx.h"
#include "scene/Model.h"
#include "ui/PaneObject.h"
#include "ui/PanelControl.h"
#include "ui/PanelControlProgress.h"
#include "ui/PanelManager.h"

namespace {

using diarybook::kBookChapters;
constexpr int32_t kChapterCount = diarybook::kBookChapterCount;
// The resources every page of the book shares with the front end.
constexpr uint32_t kSharedBlocks = 0x200;
// Where a slide hangs on the page.
const math::vector2 kSlidePlace(95.0f, 217.0f);

int32_t ChapterIndex(const std::string& chapter) {
    for (int32_t i = 0; i < kChapterCount; ++i)
        if (chapter == kBookChapters[i].name) return i;
    return kChapterCount;
}

std::string SlideName(const std::string& chapter, int32_t slide) {
    char number[16];
    std::snprintf(number, sizeof number, "%i", slide);
    return chapter + "_Slide" + number;
}

void SetControlText(TransformNode* parent, const char* name, const std::string& text) {
    auto* control = parent ? parent->GetChild<Model>(name) : walkthrough::FindOpenControl(name);
    if (!control) {
        LogPrintf("node not found:%s", name);
        return;
    }
    control->SetText(text.c_str());
}

std::string ChapterText(int32_t index, int32_t part) {
    char text[32];
    std::snprintf(text, sizeof text, "$ID_CHL%i_%i", index, part);
    return text;
}

// The node a slide hangs from. Once its panels have been disposed of (the
// book left for another page) nothing hangs from it and it goes.
class SlideHolder : public Model {
public:
    bool Render(Gfx* renderer) override {
        const bool visible = Model::Render(renderer);
        // The traversal does not come back to this node: it may go now.
        if (!GetFirstChild()) Release();
        return visible;
    }
};

void TexturesLoaded(void* receiver, int32_t) { static_cast<WalktroughManager*>(receiver)->OnChapterLoaded(); }

}  // namespace

WalktroughManager::WalktroughManager() = default;
WalktroughManager::~WalktroughManager() = default;

void WalktroughManager::Update(float dt) {
    if (location_) location_->Update(dt);
}

bool WalktroughManager::OpenSlide(const std::string& chapter, int32_t slide, bool fromEnd) {
    // Only the book's chapters have slides and resources.
    const int32_t index = ChapterIndex(chapter);
    if (index == kChapterCount) {
        LogPrintf("unknown chapter:%s", chapter.c_str());
        return false;
    }
    const std::string name = SlideName(chapter, slide);
    PanelManager* panels = PanelManager::Instance();

    if (chapter != chapter_) {
        // A slide that does not exist is not worth a chapter's loading.
        if (!panels->GetPanelDescriptor(name.c_str())) return false;
        chapter_ = chapter;
        pendingSlide_ = slide;
        pendingFromEnd_ = fromEnd;
        LoadChapter(index);
        return true;
    }

    if (!panels->AddPanel(name.c_str(), nullptr)) return false;
    panels->NewPanel("SlideInterface", nullptr);
    for (const char* frame : {"FrameBig", "FrameMiddle"})
        if (!panels->AddPanel(frame, nullptr)) LogPrintf("panel not found:%s", frame);

    // The previous slide's holder goes; what still hangs from it is closing
    // and is disposed of from the scene root.
    TransformNode* root = TransformNode::GetSceneRoot();
    if (Model* old = location_ ? location_->GetHolder() : nullptr) {
        while (TransformNode* child = old->GetFirstChild()) child->SetParent(root, true);
        old->Release();
    }
    Model* holder = new SlideHolder();
    holder->SetParent(root, false);
    holder->SetName("walktrough");
    holder->SetPosition(kSlidePlace);
    PaneObject* panel = panels->AddPanel(name.c_str(), nullptr);
    if (panel) panel->SetParent(holder, false);

    location_ = std::make_unique<WalktroughLocation>();
    location_->Attach(panel, holder);
    // The first selection runs on every slide, the last step's or step 0's.
    const int32_t last = location_->GetStepCount() - 1;
    location_->SelectStep(fromEnd && last > 0 ? last : 0, false);

    slide_ = slide;
    chapter_ = chapter;
    chapterIndex_ = index;
    SetControlText(nullptr, "btn_CurChapter", ChapterText(index, 0));
    return true;
}

void WalktroughManager::LoadChapter(int32_t index) {
    PanelManager* panels = PanelManager::Instance();
    Gfx* gfx = Gfx::Instance();
    const uint32_t mask = (1u << (kBookChapters[index].textureChapter - 1)) | kSharedBlocks;
    PaneObject* panel = panels->NewPanel("wCHLoading", nullptr);
    PanelControlProgress* bar = nullptr;
    if (panel) {
        if (auto* back = panel->GetChild<Model>("back")) {
            const char* picture = chapter_ == "ch6" ? "LCNight" : "LCDay";
            if (!back->Load(picture)) LogPrintf("model not found:%s", picture);
        } else {
            LogPrintf("node not found:%s", "back");
        }
        SetControlText(panel, "caption", ChapterText(index, 0));
        SetControlText(panel, "text", ChapterText(index, 1));
        if (Application* app = Application::Get()) bar = app->FindProgressControl(panel);
        if (!bar) LogPrintf("node not found:%s", "progress");
    } else {
        // Without its panel the textures still change, without a bar.
        LogPrintf("panel not found:%s", "wCHLoading");
    }
    gfx->BeginLoading(mask, panel, bar, &TexturesLoaded, this);
    gfx->HideCursor();
}

void WalktroughManager::OnChapterLoaded() {
    OpenSlide(chapter_, pendingSlide_, pendingFromEnd_);
    Gfx::Instance()->ShowCursor();
}

void WalktroughManager::Next() {
    if (!location_) return;
    if (location_->NextStep()) return;
    const int32_t slide = slide_, index = chapterIndex_;
    // Past the chapter's last slide (the book's table says where it is)
    // the next chapter begins; no slide is looked for there.
    if (slide_ < kBookChapters[chapterIndex_].lastSlide) {
        ++slide_;
        if (OpenSlide(chapter_, slide_, false)) return;
    }
    if (chapterIndex_ + 1 < kChapterCount) {
        ++chapterIndex_;
        if (OpenSlide(kBookChapters[chapterIndex_].name, 1, false)) return;
    }
    // Nothing opened: the reader stays where he was.
    slide_ = slide;
    chapterIndex_ = index;
}

void WalktroughManager::Prev() {
    if (!location_) return;
    if (location_->PrevStep()) return;
    if (slide_ <= 0) return;
    const int32_t slide = slide_, index = chapterIndex_;
    // Before the first slide the chapter before ends.
    if (slide_ > 1) {
        --slide_;
        if (OpenSlide(chapter_, slide_, true)) return;
    }
    if (chapterIndex_ > 0) {
        --chapterIndex_;
        if (OpenSlide(kBookChapters[chapterIndex_].name, kBookChapters[chapterIndex_].lastSlide, true)) return;
    }
    slide_ = slide;
    chapterIndex_ = index;
}

void WalktroughManager::SelectStep(int32_t step) {
    // A number read from a control's name may name no step.
    if (location_ && step >= 0 && step < location_->GetStepCount()) location_->SelectStep(step, true);
}
