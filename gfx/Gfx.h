// The renderer as the rest of the program sees it. One renderer exists,
// reached through Singleton<Gfx>::Instance; the device renderer (Gfx_DX8)
// derives from it.
//
// The renderer owns the scene root ("root") and the pointer node that follows
// the mouse, collects the sprites the scene traversal hands it into a draw
// list, keeps the sprites that animate, dims the screen on signal 12, binds the
// game window and switches between windowed and full-screen display. Textures,
// quads, lines and the frame itself are its virtual operations.
//
// The scene lies above this library: the renderer names its types only, and
// reaches the scene objects through the interface the scene installs
// (gfx/GfxScene.h). The application that owns the window is its host
// (gfx/GfxHost.h); the loading bar is any ILoadingBar (gfx/LoadingBar.h).
//
// Texture handles are 32-bit ids (platform::HandleTable): -1 is none; whoever
// holds a handle owns one reference and gives it back with ReleaseTexture.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/FileMap.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Signal.h"
#include "core/Singleton.h"
#include "gfx/GfxMesh.h"
#include "gfx/GfxQuad.h"
#include "gfx/GfxScene.h"
#include "platform/base/Text.h"
#include "platform/sys/Thread.h"
#include "platform/sys/WorkerPool.h"
#include "platform/win/Window.h"

class Gfx;
class ILoadingBar;
class ModelRegistry;
struct MODEL_DESCRIPTOR;
class Sprite;
class SpriteText;
class TransformNode;
class gfxFont;

// Singleton<Gfx> creates the renderer through the game's factory.
template <>
struct SingletonFactory<Gfx> {
    static Gfx* Make();
};
using GfxFactory = Gfx* (*)();
// Replaces the factory (tests use a recording renderer); null restores CreateGfxDX8.
void SetGfxFactory(GfxFactory factory);
// A new device renderer.
Gfx* CreateGfxDX8();

// The model registry a renderer owns (gfx/GfxModels.cpp).
ModelRegistry* CreateModelRegistry();
void DestroyModelRegistry(ModelRegistry* registry);

// Called after every device reset with the scene root and the full-screen
// flag, so open option panels tick their "fullscreen" check boxes. The user
// interface installs it (PanelControlCheckBox::SetFullscreenBoxes).
using FullscreenCheckHook = void (*)(TransformNode* root, bool fullscreen);
void SetFullscreenCheckHook(FullscreenCheckHook hook);
FullscreenCheckHook GetFullscreenCheckHook();

// The renderer's texture-block table as one file-map object (the "txts" entry
// of 'GFX_'): the entry count, then per entry the name's string reference and
// the mask.
class TxtBlockMapper : public IFileMapperObject {
public:
    // offset: where the record lies in the file map (0 when made for saving).
    TxtBlockMapper(Gfx* gfx, uint32_t offset) : gfx_(gfx), offset_(offset) {}
    void Save(IFileMapperSaver* saver) override;
    // Reads the record at its offset into the table; a name already present
    // keeps its mask. A count larger than the bytes left could hold is cut to
    // the entries that are there ("bad txts record" logged). Always true.
    bool Load(IFileMapperLoader* loader) override;

private:
    Gfx* gfx_;
    uint32_t offset_;
};

// The renderer is also the file map's 'GFX_' mapper: its model registry
// (group 0), fonts (group 1) and texture-block table (group 2, "txts").
class Gfx : public Singleton<Gfx>, public IFileMapper {
public:
    static constexpr int32_t kBatchEntries = 8192;
    static constexpr float kFullBrightness = 255.0f;
    static constexpr float kDimBrightness = 119.0f;
    static constexpr int32_t kRampSpeed = 255;  // levels per second

    Gfx();
    virtual ~Gfx();
    Gfx(const Gfx&) = delete;
    Gfx& operator=(const Gfx&) = delete;

    // ---- virtual operations ----
    virtual bool Init(int32_t width, int32_t height, bool windowed, int32_t bits, bool verticalSync,
                      bool depthBuffer) = 0;
    // Builds the scene projection, the view and the mouse mapping.
    virtual void SetupView() {}
    // Draws and presents one frame.
    virtual void Render() = 0;
    virtual void SetWideScreen(bool wide);
    // Stores the screen (back buffer and window client) size, then resets the device.
    virtual void SetScreenSize(int32_t width, int32_t height);
    // Stores the size of the picture the scene is drawn into.
    virtual void SetRenderSize(int32_t width, int32_t height);

    // A texture of exactly that size (callers round up to powers of two); -1 on failure.
    virtual int32_t CreateTexture(int32_t width, int32_t height, int32_t unused) = 0;
    // (-1, -1) for -1 or a handle that is not a texture.
    virtual math::vector2 GetTextureSize(int32_t handle) = 0;
    // The remaining count; 0 for -1, an unknown handle or without a device.
    virtual int32_t ReleaseTexture(int32_t handle) = 0;
    // The new count; 0 for -1.
    virtual int32_t AddTextureRef(int32_t handle) = 0;
    // Pixels of a plain texture (0xAARRGGBB words) and the row pitch in bytes;
    // null for -1, a render target or a failed lock.
    virtual void* LockTexture(int32_t handle, int32_t* pitch) = 0;
    // As LockTexture, for reading or writing the top-left width x height
    // texels only: the rest keeps what it holds, and the device keeps no
    // memory for what no lock reached (a padded picture costs its picture; a
    // read of its picture lays out nothing more). The pitch may be less than
    // the texture's width. The whole texture by default.
    virtual void* LockTexturePart(int32_t handle, int32_t width, int32_t height, int32_t* pitch) {
        (void)width;
        (void)height;
        return LockTexture(handle, pitch);
    }
    virtual void UnlockTexture(int32_t handle) = 0;
    // A render target with its own depth surface; -1 on failure.
    virtual int32_t CreateRenderTarget(int32_t width, int32_t height, bool depth) = 0;

    // Queues an entry whose object draws itself when its turn comes.
    virtual void AddCustomDraw(GfxCustomDraw* object) = 0;
    // Queues a quad: the queued corners (the caller may still change them until
    // the flush), or null when the frame is full or the stream cannot be locked.
    virtual GfxVertex* AddQuad(const GfxQuad* quad) = 0;
    // As AddQuad, then every corner takes the first corner's colour faded by the screen brightness.
    virtual GfxVertex* AddQuadFaded(const GfxQuad* quad) = 0;
    // Queues a line in pixels of the picture being drawn.
    virtual void AddLine(const math::vector2& from, const math::vector2& to, uint32_t argb) = 0;

    virtual void ReleaseCursorClip() {}
    virtual void ClipCursorToScreen() {}
    // Renders the scene from the root; nodes hand their sprites to AddToDrawList.
    virtual void TraverseScene();
    // Draws and empties everything queued.
    virtual void FlushBatch() {}
    // Resets the device for the current mode and rebuilds what lives in device memory.
    virtual bool ResetDevice() = 0;

    // ---- textures: names, loading, derived textures, resampling ----
    // Texture names are kept in a table of the device renderer (name hash ->
    // handle, no reference of its own). The table, the name counters and the
    // reference counts share one lock, so loading threads may load, lock, fill
    // and release textures; drawing stays on the main thread. Tiles, the tile
    // source and the decoded-picture cache are for the main thread only.
    class Filter;
    class SquareFilter;

    // The tile (column, row) of a large picture, named "<path>_<column>_<row>"
    // and found again by that name. On entry rect->max holds the picture's size
    // (W, H); on return rect is the tile's area: tiles are at most 2048 x 1024
    // and neighbours share one column or row. -1 when the picture cannot be
    // decoded (only ".tga", ".jpg" with its ".gif" companion, ".png").
    virtual int32_t LoadImageTile(const char* /*path*/, int32_t /*column*/, int32_t /*row*/, math::rect* /*rect*/) {
        return -1;
    }
    // Writes a plain texture as an uncompressed DDS file; false for a render
    // target, -1 or a failed write. This base renderer saves nothing (true).
    virtual bool SaveTexture(int32_t /*handle*/, const char* /*path*/) { return true; }
    // Releases every named texture until the table is empty (at destruction).
    virtual void ReleaseAllTextures() {}
    // A new render target holding a copy of the off-screen picture; -1 without one.
    virtual int32_t CaptureScreen() { return -1; }
    // Enters a plain texture in the table under the name's hash (an older entry is replaced).
    virtual void SetTextureName(int32_t /*handle*/, const char* /*name*/) {}
    // The handle entered under the name, with one new reference; -1 when none.
    virtual int32_t FindTexture(const char* /*name*/) { return -1; }

    // A scene change's keep: between BeginTextureKeep and EndTextureKeep the
    // last release of a named plain texture keeps it, so that a load of the
    // name meanwhile (the HUD's picture, one the next scene shares) finds it
    // instead of decoding the file again. The end gives back what the keep
    // holds: what nobody took again goes then. Keeps nest; the outermost end
    // gives back.
    void BeginTextureKeep();
    void EndTextureKeep();
    // Test hook: how often LoadTexture decoded a file under this name.
    int32_t GetDecodeCount(const char* name) const;

    // A counted texture for an image file (decoded once per name and shared;
    // the last release forgets the name). "_background_" is a fresh copy of the
    // screen every time. -1, with "Texture not found:<name>" logged, when the
    // file does not decode.
    int32_t LoadTexture(const char* name);
    // The 32-bit name hash ("abc" gives 0x4DA0ADB7, "" 0).
    static uint32_t HashName(const char* text);
    // gfx/ImageFile.h: the decoded pixels, or null.
    static std::unique_ptr<uint32_t[]> DecodeImageFile(const char* path, int& width, int& height, int& bits);
    // (width, height) of an image file, (-1, -1) when unknown.
    static math::vector2 GetImageFileSize(const char* path);
    // A texture of the padded size (powers of two, at least 32) holding the
    // picture in its top-left corner; -1 when it cannot be made or locked.
    int32_t UploadTexture(const uint32_t* pixels, int32_t width, int32_t height);
    // Copies a width x height picture into a locked padded texture (rows pitch
    // bytes apart, rounded down to whole pixels) and repeats its last column and
    // last row once into the padding, so bilinear filtering at the picture's
    // right and bottom edges samples the picture's own border. The texture must
    // have RoundUpToPowerOfTwo(height) rows.
    static void CopyPixelsWithEdge(void* destination, const uint32_t* pixels, int32_t width, int32_t height,
                                   int32_t pitch);
    // Forgets the picture kept for LoadImageTile.
    void FreeTileSource();

    // A grey copy of a rectangle of a texture, named "tmpdes_<n>": grey =
    // brightness x luma (0.3 R + 0.59 G + 0.11 B), capped at 255, alpha kept.
    // The brightness is not clamped. -1 when a texture cannot be made or locked.
    int32_t CreateGrayscaleTexture(int32_t source, const math::rect& rect, float brightness);
    // A grey copy of a picture file (decoded as JPEG whatever its name, once per
    // name), brightness clamped to 0..1, entered as "tmptxt_<n>"; the generated
    // name (valid until the next call), or null. The texture's only reference
    // stays with the table: LoadTexture(name) gives callers theirs.
    const char* CreateGrayscaleFromFile(const char* name, float brightness);
    // Picture pixels at (x, y) + offset times 2 x luma / 255 of the mask's pixels
    // in maskRect (capped at 255), with the mask's alpha; named "tmptxt_<n>".
    // A mask that cannot be locked is replaced by the picture. -1 on failure.
    int32_t CreateModulatedTexture(int32_t picture, int32_t mask, int32_t x, int32_t y,
                                   const platform::win::Rect& maskRect, const math::vector2& offset);
    // A JPEG picture cut out by a PNG mask of the same size: the mask's opaque
    // bounds (into *bounds) become a texture named "tmpmod_<n>" holding the
    // picture times 2 x luma / 255 of the mask with the mask's alpha. The
    // generated name (valid until the next call; the table keeps the only
    // reference), or null.
    const char* CreateMaskedTexture(const char* picture, const char* maskPath, platform::win::Rect* bounds);
    // The bounds of the pixels whose alpha is not 0; (0, 0, 1, 1) without any.
    static platform::win::Rect FindOpaqueBounds(const uint32_t* pixels, int32_t width, int32_t height);
    // Area-weighted box filter from a rectangle of one texture into a rectangle
    // of another (rows taken to be the texture width apart). Writes nothing
    // when a texture cannot be locked or a rectangle side is not positive.
    void ResampleTexture(int32_t source, int32_t destination, const math::rect& sourceRect,
                         const math::rect& destinationRect);
    static void RunSquareFilter(const uint32_t* source, uint32_t* destination, const math::rect& sourceRect,
                                const math::rect& destinationRect, const math::vector2& sourceSize,
                                const math::vector2& destinationSize);

    // ---- meshes (drawn by mesh sprites inside their custom-draw entry) ----
    // Mesh handles are 32-bit ids like texture handles; -1 (or 0) is none, and
    // the sprite that asked for a mesh owns it. The base renderer has no device:
    // it makes no mesh and its operations do nothing.
    //
    // A mesh of the sprite's lists: the vertices in list order (materials with a
    // texture map their faces' (tx, ty) into their rectangle, the last face
    // winning), faces sorted stably by material so that subset i draws the faces
    // of material i in list order. -1 when it cannot be made (no faces, more
    // than 65 535 vertices, a face naming a vertex outside the list).
    virtual int32_t CreateMesh(GfxMeshSource* sprite, const std::vector<GfxMeshVertex>& vertices,
                               const std::vector<GfxMeshFace>& faces);
    virtual void ReleaseMesh(int32_t mesh);
    // The first vertex (null for none): stride 24, + 4 with vertex colour, + 8
    // per coordinate set; the colour at byte 24.
    virtual void* LockMeshVertices(int32_t mesh, int32_t* stride, int32_t* colourOffset);
    virtual void UnlockMeshVertices(int32_t mesh);
    // Binds the texture (a render target's texture for a target) to stage 0;
    // -1 or a handle that is neither binds none. The stage argument is ignored.
    virtual void SetMeshTexture(int32_t stage, int32_t texture);
    virtual void DrawMeshSubset(int32_t subset, int32_t mesh);
    virtual void SetWorldMatrix(const math::matrix4& matrix);
    virtual math::matrix4 GetWorldMatrix();
    virtual void SetProjectionMatrix(const math::matrix4& matrix);
    virtual math::matrix4 GetProjectionMatrix();

    // ---- creation and set-up ----
    // The main window (process-wide; null until attached).
    static platform::win::WindowHandle GetWindowHandle();
    // The rectangles stay the application's and are read again at every reset.
    // The mouse maps its positions onto the window (SetPointerWindow).
    void AttachWindow(platform::win::WindowHandle window, platform::win::Rect* windowedRect,
                      platform::win::Rect* fullscreenRect, uint32_t windowedStyle, uint32_t fullscreenStyle);
    // The device-independent part of Init: sizes, scene root and pointer node,
    // dimming, desktop aspect and wide-screen mode.
    bool InitCommon(int32_t width, int32_t height, bool windowed, int32_t bits, bool verticalSync, bool depthBuffer);

    // ---- display mode and sizes ----
    bool IsWindowed() const { return windowed_; }
    // Switches only when the request changes the mode.
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(windowed_); }
    void SetDisplayMode(bool fullscreen, bool wide);
    bool IsWideScreen() const { return wideScreenMode_ == 2; }
    int32_t GetWideScreenMode() const { return wideScreenMode_; }
    bool IsDesktopWide() const { return desktopAspect_ < 0.7f; }
    float GetDesktopAspect() const { return desktopAspect_; }
    void GetScreenSize(int32_t* width, int32_t* height) const;
    void GetRenderSize(int32_t* width, int32_t* height) const;
    void SetClearColor(uint32_t argb) { clearColour_ = argb; }
    uint32_t GetClearColor() const { return clearColour_; }

    // ---- scene and drawing ----
    TransformNode* GetRootNode() const { return root_; }
    // Animated sprites join the update list even off screen; on-screen sprites join the draw list.
    void AddToDrawList(Sprite* sprite);
    // Sprite::Update of every listed sprite in order, then the list is emptied.
    void UpdateAnimatedSprites();
    // How many times UpdateAnimatedSprites ran (a frame's sprite pass).
    uint64_t GetSpriteUpdateCount() const { return spriteUpdates_; }
    // Empties the sprite's entries in the update list (the list keeps its length).
    void RemoveAnimatedSprite(Sprite* sprite);
    // Custom draws told about device resets (mesh sprites, for their lifetime).
    void RegisterSprite3D(GfxCustomDraw* sprite);
    void UnregisterSprite3D(GfxCustomDraw* sprite);
    // Negative: a is drawn first. Ascending draw key, then the larger last x,
    // then the later-created owner, then the later-created sprite. A total
    // order; NaN last x values sort below every number.
    static int CompareDrawOrder(const Sprite* a, const Sprite* b);
    static int CompareDrawOrder(const GfxDrawOrder& a, const GfxDrawOrder& b);
    // Two lines crossing at the centre, size pixels long (integer halves).
    void DrawCross(const math::vector2& centre, uint32_t argb, int32_t size);

    // ---- cursor and caption ----
    TransformNode* GetCursorNode() const { return cursorNode_; }
    // Gives the "_cursor_" model under the pointer node the named look (made on
    // first use), above everything else; a cursor handle becomes the system cursor.
    void SetCursorModel(const char* name, platform::win::CursorHandle cursor);
    virtual void ShowCursor();
    virtual void HideCursor();
    bool IsCursorShown() const { return cursorShown_; }
    void SetSystemCursor(bool on);
    bool IsSystemCursor() const { return useSystemCursor_; }
    void SetCursorCaption(const char* text, const char* font, const math::vector2* offset);
    void RemoveCursorCaption();

    // ---- dimming and pause ----
    // Signal 12: dim (true) or brighten (false) over about half a second.
    void OnDimSignal(bool on);
    void DimNow();
    void UndimNow();
    float GetBrightness() const { return brightness_; }
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    bool IsPaused() const { return paused_; }

    // ---- model registry (gfx/GfxModels.cpp; every call may come from a loading thread) ----
    // The first definition of a name wins; a taken name logs "model exists:%s"
    // and drops the record.
    void RegisterModel(const char* name, std::unique_ptr<MODEL_DESCRIPTOR> record);
    // id becomes another name of ref when the enclosing "Models" element ends.
    void AddModelReference(const char* id, const char* ref);
    // Resolves the queued references in order; an unknown ref logs "invalid ref:%s".
    void ResolveModelReferences();
    // The named record with one more reference on its entry; null for a null
    // or unregistered name.
    MODEL_DESCRIPTOR* AcquireModelDescriptor(const char* name);
    // The points of the model's "Positions" (empty for unknown names or none);
    // the record is acquired as by AcquireModelDescriptor (read from the file
    // map when needed) and stays acquired.
    std::vector<math::vector2> GetModelPositions(const char* name);
    ModelRegistry* GetModelRegistry() const { return modelRegistry_.get(); }
    // Texture blocks: the block mask of every texture a picture definition
    // names ("txt_block"); a new name gets the mask, a known one has it ORed in.
    void AddTextureToBlocks(const char* name, uint32_t mask);
    int32_t GetTextureBlockCount() const;
    // 0 for a name the table does not hold.
    uint32_t GetTextureBlockMask(const char* name) const;

    // ---- texture blocks and background loading (gfx/GfxBlocks.cpp; main thread) ----
    // Textures are grouped into blocks by the table above. Switching to another
    // set of blocks releases the textures of blocks no longer wanted and queues
    // the missing ones; after every presented frame the renderer loads queued
    // textures for at most kLoadingBudget seconds (at least one) and moves the
    // loading bar. With the queue empty and no loading thread running the
    // loading phase ends: the callback runs with 0, Timer::Reset, and the
    // loading thread count becomes -1. It never ends while the configuration
    // pass is being walked (IsConfigurationPassRunning).
    using LoadingCallback = void (*)(void* receiver, int32_t value);
    static constexpr double kLoadingBudget = 0.1;
    // A block texture held by the renderer: handle is the reference it owns,
    // -1 while still queued or when its load failed.
    struct LoadedBlock {
        std::string name;
        uint32_t mask = 0;
        int32_t handle = -1;
    };
    // Keeps the callback and the bar, then LoadTextureBlocks (mask). The panel is not used.
    void BeginLoading(uint32_t mask, TransformNode* panel, ILoadingBar* bar, LoadingCallback callback,
                      void* receiver);
    // The bar is held weakly: a bar that dies is forgotten.
    void SetLoadingBar(ILoadingBar* bar);
    ILoadingBar* GetLoadingBar() const { return loadingBarObject_.IsValid() ? loadingBar_ : nullptr; }
    // Switches the block textures to the blocks of the mask, then draws one
    // frame (whose loading step loads the first textures). Blocks the old and
    // the new mask share stay loaded.
    void LoadTextureBlocks(uint32_t mask);
    // The first half of LoadTextureBlocks: the block textures outside the mask
    // are released (and unqueued); nothing is loaded and no frame is drawn. A
    // texture a sprite still holds stays until the sprite lets it go.
    void ReleaseBlocksOutside(uint32_t mask);
    // One loading step (after every presented frame).
    void ProcessLoadingQueue();
    // Threads that load queued textures beside the main thread during a
    // loading step, each taking the next name (decoding and filling its store
    // there), while the main thread takes its share: 0, the default, has the
    // main thread load them alone. They start at the first step that needs
    // them and stay for the later ones; a helper the system will not start
    // leaves its share to the main thread. The programs set it from the cores
    // the process may use (platform::UsableCores), before any thread starts
    // (their allocations then share the one heap); a test that sets it starts
    // threads.
    static void SetLoadingHelpers(int32_t count);
    static int32_t GetLoadingHelpers();
    // Shows value on the bar, stores it, stops loading and draws one frame.
    void SetLoadingProgress(float value);
    float GetLoadingValue() const { return loadingValue_; }
    // With b 0 the textures of a's blocks are released; answers how many table
    // entries are in b's blocks and not in a's (0 when a equals b).
    int32_t ReleaseBlockTextures(uint32_t a, uint32_t b);
    // 1 while block loading is active.
    int32_t GetLoadingState() const { return loadingState_; }
    const std::vector<LoadedBlock>& GetLoadedBlocks() const { return loadedBlocks_; }
    const std::deque<std::string>& GetLoadingQueue() const { return loadingQueue_; }
    int32_t GetLoadingTotal() const { return loadingTotal_; }
    // The table in its order (a copy taken under its lock).
    std::vector<std::pair<std::string, uint32_t>> GetTextureBlocks() const;
    // A name already in the table keeps its mask.
    void InsertTextureBlock(const char* name, uint32_t mask);

    // ---- the file map's 'GFX_' mapper (gfx/GfxFileMap.cpp) ----
    uint32_t GetTypeId() override;
    uint32_t GetGroupCount() override;
    uint32_t GetObjectCount(uint32_t group) override;
    // Group 0 past the registry's end gives "unknown"; group 2 makes the "txts" mapper.
    void GetObjectName(const char*& name, uint32_t group, uint32_t index) override;
    IFileMapperObject* GetObject(uint32_t group, uint32_t index) override;
    // Deletes the "txts" mapper (once, after the writer's second pass).
    void ReleaseTemporaries() override;
    void RegisterObject(uint32_t group, const char* name, uint32_t offset) override;
    // Reads the fonts and the texture-block table (skipped without a "txts" entry).
    void FinishLoading(IFileMapperLoader* loader) override;
    // A model record read at the offset; null for kFileMapNull (the reader is
    // not touched) and for a damaged record ("Damaged model record at <offset>").
    IFileMapperObject* LoadObject(IFileMapperLoader* loader, uint32_t offset) override;
    TxtBlockMapper* GetTxtBlockMapper() const { return txtBlockMapper_.get(); }

    // ---- fonts and text (gfx/GfxFonts.cpp) ----
    // The font registry: an ordered list of named fonts; an index is a place in
    // the list and stays valid for the whole run (entries are never removed).
    // Definition files that register fonts may be walked on loading threads
    // while the main thread lays text out, so the list has a lock of its own; a
    // font is filled from its definition before it joins the list and does not
    // change afterwards, so a font handed out may be read without the lock.
    //
    // Registers name with a font read from the definition file (the file
    // walked with the new font as the document's data; a file that cannot be
    // read leaves a font without letters or texture, which draws boxes). The
    // new index; a name registered already logs "Font:<name> exist. File
    // is:<file>" and gives the existing index.
    int32_t AddFont(const char* name, const char* file);
    // The first font whose name is exactly equal, -1 when none. A null name
    // gives 0, or -1 when the registry is empty.
    int32_t FindFont(const char* name) const;
    // The font at index; -1 gives font 0 when there is one; else null.
    gfxFont* GetFont(int32_t index) const;
    int32_t GetFontCount() const;
    // The registry name of an index; null out of range.
    const char* GetFontName(int32_t index) const;
    // The text sprite made at initialisation for debug output (no owner,
    // offset (10, 10), left-top, white). Nothing draws it.
    SpriteText* GetDebugTextSprite() const { return debugTextSprite_; }
    // The number of the next "tmpflt_<n>" texture of this renderer (0 first);
    // Model::BakeToTexture names its textures with it.
    int32_t NextBakedTextureNumber();

    // The tag of the quads and custom draws queued next (the node being
    // drawn): while the device records picks (platform::d3d::SetPickRecording)
    // each entry is a draw call of its own, carrying its tag.
    void SetDrawTag(uint64_t tag) { drawTag_ = tag; }

    // ---- debugging aids (collected per frame, emptied after every presented frame) ----
    void DebugPrint(const char* format, ...) QH_PRINTF_FORMAT(2, 3);
    void AddDebugMessage(uint32_t value, const char* format, ...) QH_PRINTF_FORMAT(3, 4);
    const std::string& GetDebugText() const { return debugText_; }
    const std::vector<std::pair<std::string, uint32_t>>& GetDebugMessages() const { return debugMessages_; }

protected:
    // One queued entry per vertex block: a quad's texture and blend word, or a custom draw.
    struct BatchEntry {
        int32_t texture = -1;
        uint32_t blend = 0;
        GfxCustomDraw* custom = nullptr;  // non-null: a custom-draw entry
        uint64_t tag = 0;                 // the draw tag set when it was queued
    };
    // The run being extended; a custom draw always forms a run of its own.
    struct RunState {
        int32_t texture = 0;
        uint32_t blend = 0;
        bool custom = false;
        GfxCustomDraw* object = nullptr;
        int32_t length = 0;
    };

    // Runs of entries that share texture and blend word become one draw call.
    void ExtendBatchRun(int32_t texture, uint32_t blend, GfxCustomDraw* custom);
    // Advances the dimming ramp by the raw frame time (before every clear).
    void AdvanceDim();
    void ClearDebugText();
    // Teardown of the device-independent part (the device renderer's destructor runs it first).
    void Shutdown();
    // The pointer node's child model of that name (made on first use with create), or null.
    TransformNode* FindCursorChild(const char* name, bool create = false) const;
    // The draw list in draw order (CompareDrawOrder).
    void SortDrawList();

    bool paused_ = false;
    uint64_t drawTag_ = 0;
    uint32_t clearColour_ = 0xFF000000u;
    bool windowed_ = true;
    float desktopAspect_ = 0.75f;
    int32_t wideScreenMode_ = 0;  // 0 undecided, 1 normal, 2 wide
    TransformNode* root_ = nullptr;
    int32_t screenWidth_ = 800;
    int32_t screenHeight_ = 600;
    int32_t renderWidth_ = 800;
    int32_t renderHeight_ = 600;
    platform::win::Rect* windowedRect_ = nullptr;
    platform::win::Rect* fullscreenRect_ = nullptr;  // null: no window attached
    uint32_t windowedStyle_ = 0;
    uint32_t fullscreenStyle_ = 0;

    std::vector<Sprite*> drawList_;
    std::vector<BatchEntry> batch_;
    uint64_t spriteUpdates_ = 0;
    std::vector<Sprite*> animated_;
    // The draw list's keys while it is sorted.
    std::vector<std::pair<GfxDrawOrder, Sprite*>> drawOrder_;
    Signal dimConnection_;
    float brightness_ = kFullBrightness;
    int32_t rampSpeed_ = 0;
    TransformNode* cursorNode_ = nullptr;
    platform::win::CursorHandle systemCursor_ = nullptr;
    bool useSystemCursor_ = true;
    bool cursorShown_ = true;
    std::vector<GfxCustomDraw*> sprites3D_;
    std::vector<int32_t> runs_;
    RunState run_;
    std::string debugText_;
    std::vector<std::pair<std::string, uint32_t>> debugMessages_;

    // ---- texture bookkeeping ----
    struct DecodedPicture {
        std::unique_ptr<uint32_t[]> pixels;
        int32_t width = 0;
        int32_t height = 0;
        int32_t bits = 0;
    };
    // The next "tmptxt_"/"tmpmod_" name under the texture lock.
    const char* NextDerivedName(const char* prefix, char* buffer, size_t size);
    // Creates a texture rounded up to powers of two and locks it: its bits and
    // the bytes per row, or null (nothing left behind) when either step fails.
    uint8_t* CreateLockedTexture(int32_t width, int32_t height, int32_t* handle, size_t* rowBytes);
    // The textures of the names (found, or loaded), the loading helpers
    // taking their share; -1 for a name that does not load.
    std::vector<int32_t> LoadTextures(const std::vector<std::string>& names);
    // The cached JPEG decode of a file; null when the file cannot be opened.
    const DecodedPicture* CachedPicture(const char* name);

    // Guards the texture table, the name counters and the reference counts.
    mutable platform::CriticalSection textureLock_{platform::kRankTextures, "textures"};
    // One counter for every "tmptxt_" and "tmpmod_" name, so no two derived
    // textures share a name.
    int32_t derivedNameCounter_ = 0;
    char greyFileName_[32] = {};
    char maskedName_[32] = {};
    std::string tileSourcePath_;
    DecodedPicture tileSource_;
    std::map<std::string, DecodedPicture> decodedPictures_;
    // The texture keep (BeginTextureKeep): its depth and the references it
    // holds. Decodes per name hash (GetDecodeCount). Under textureLock_.
    int32_t textureKeepDepth_ = 0;
    std::vector<int32_t> keptTextures_;
    std::map<uint32_t, int32_t> decodeCounts_;

    // The model registry outlives the scene: the scene root goes in Shutdown.
    std::unique_ptr<ModelRegistry, void (*)(ModelRegistry*)> modelRegistry_{CreateModelRegistry(),
                                                                            &DestroyModelRegistry};
    // Texture name -> block mask; filled by definition files, also on loading threads.
    mutable platform::CriticalSection textureBlockLock_{platform::kRankTextureBlocks, "texture blocks"};
    std::map<std::string, uint32_t> textureBlocks_;

    // ---- block loading (main thread) ----
    platform::WorkerPool loadingHelpers_{"texture loading"};
    std::vector<LoadedBlock> loadedBlocks_;
    std::deque<std::string> loadingQueue_;
    int32_t loadingTotal_ = 0;
    int32_t loadingState_ = 0;
    float loadingValue_ = 0.0f;
    ILoadingBar* loadingBar_ = nullptr;
    ref<ref_object> loadingBarObject_;  // empties when the bar's object dies
    LoadingCallback loadingCallback_ = nullptr;
    void* loadingReceiver_ = nullptr;

    // The "txts" object between its creation and ReleaseTemporaries / FinishLoading.
    std::unique_ptr<TxtBlockMapper> txtBlockMapper_;

    // ---- fonts and text ----
    struct FontEntry {
        std::string name;
        gfxFont* font = nullptr;  // owned; deleted in Shutdown
        int32_t fileMapOffset = -1;  // -1: read from its definition file
    };
    // Gives the fonts' texture references back and deletes the fonts. Runs in
    // Shutdown, which the device renderer calls while it is still whole.
    void DeleteFonts();
    void DeleteDebugTextSprite();
    mutable platform::CriticalSection fontLock_{platform::kRankFonts, "fonts"};
    std::deque<FontEntry> fonts_;  // a deque: names handed out never move
    SpriteText* debugTextSprite_ = nullptr;
    int32_t bakedTextureCounter_ = 0;
};
