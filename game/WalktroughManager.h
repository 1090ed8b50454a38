// The walkthrough book's reader: which chapter and slide are shown, the slide
// being shown (a WalktroughLocation), and the extras' wallpaper choice. It
// lives from its first use until exit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Ref.h"
#include "core/Singleton.h"

class Model;
class WalktroughLocation;

class WalktroughManager : public Singleton<WalktroughManager> {
public:
    WalktroughManager();
    virtual ~WalktroughManager();

    virtual void Update(float dt);
    // Shows the chapter's slide (after loading the chapter's textures when
    // the chapter changes); false when the slide does not exist.
    virtual bool OpenSlide(const std::string& chapter, int32_t slide, bool fromEnd);
    virtual void Next();
    virtual void Prev();
    virtual void SelectStep(int32_t step);

    // The renderer's loading callback: the chapter's textures are in, the
    // pending slide opens.
    void OnChapterLoaded();

    WalktroughLocation* GetLocation() const { return location_.get(); }
    const std::string& GetChapter() const { return chapter_; }
    int32_t GetSlide() const { return slide_; }
    int32_t GetChapterIndex() const { return chapterIndex_; }

    // The extras' wallpaper page.
    int32_t wallpaperIndex = 0;   // 0..7
    ref<Model> wallpaperPreview;  // the preview on screen
    bool wallpaperLarge = false;  // the size chosen to install

private:
    // The loading panel "wCHLoading" for the chapter at that index of the
    // book's table, and its texture blocks.
    void LoadChapter(int32_t index);

    std::unique_ptr<WalktroughLocation> location_;
    std::string chapter_;
    int32_t slide_ = 0;
    int32_t chapterIndex_ = 0;
    int32_t pendingSlide_ = 0;
    bool pendingFromEnd_ = false;
};
