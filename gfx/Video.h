// The Theora video player: plays the video track of an Ogg Theora file (.ogv)
// read through the virtual file layer into an A8R8G8B8 texture of the
// renderer. Frames are decoded as the playing time demands, and the picture
// of the due frame is converted from YCbCr straight out of the decoder's own
// planes once per shown frame, stripe by stripe as the decoder finishes its
// rows (while they are still in the cache) when the frame is known to be
// shown before its rows are decoded, whole after decoding otherwise; the
// planes are copied only when asked for (GetPlane). Audio tracks are ignored.
// Videos loop on request and pause with the application.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/File.h"

// One decoded plane as the player keeps it: rows of `width` bytes, `stride`
// bytes apart. The shifts say how much smaller than the luma plane it is
// (1 halves that side).
struct VideoPlane {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t hshift = 0;
    int32_t vshift = 0;
    std::vector<uint8_t> bytes;
};

// A plane where it lies, copied or not: row r starts at data + r * stride
// (stride may be negative: the decoder keeps its rows bottom-up).
struct VideoPlaneView {
    const uint8_t* data = nullptr;
    ptrdiff_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hshift = 0;
    int32_t vshift = 0;
};

// Converts the width x height picture whose top-left corner is at (px, py) of
// the luma plane into opaque 0xFFRRGGBB words: row k goes to out + k * pitch
// bytes (pitch rounded down to a multiple of 4). Chroma of luma sample
// (px + l, py + k) is read at row (py + k) >> vshift, column
// (px >> hshift) + (l >> hshift) of each chroma plane. The planes must cover
// the picture. Colour constants Kr = 0.299 and Kb = 0.114; the tables are
// computed in double and truncated toward zero.
void VideoYCbCrToArgb(const VideoPlaneView planes[3], int32_t px, int32_t py, int32_t width, int32_t height,
                      void* out, int32_t pitch);
// The same over plane copies.
void VideoYCbCrToArgb(const VideoPlane planes[3], int32_t px, int32_t py, int32_t width, int32_t height, void* out,
                      int32_t pitch);

class gfxVideo {
public:
    // Bytes read from the file whenever the demuxer needs more.
    static constexpr size_t kReadSize = 4096;

    // Starts paused when the renderer is paused.
    gfxVideo();
    virtual ~gfxVideo();
    gfxVideo(const gfxVideo&) = delete;
    gfxVideo& operator=(const gfxVideo&) = delete;

    // Opens the file, reads the Theora headers (the comments go to the standard
    // output, the stream description to the debug output) and leaves the file
    // after them. The picture converted is at most maxWidth x maxHeight. False
    // for a missing file, a file without a Theora stream, or broken or missing
    // headers; the file is closed then, and the player acts as for a missing
    // file (Update answers true, nothing is ever uploaded). Running out of
    // memory is not bad data: it throws std::bad_alloc. One call per player.
    bool Open(const std::string& path, int32_t maxWidth, int32_t maxHeight, bool loop);
    // The texture frames are written into (not owned; -1 for none).
    void SetTexture(int32_t handle) { texture_ = handle; }
    // Advances the playing time by dt seconds and uploads the first frame whose
    // time is not before it, when one is due (one upload per call at most).
    // False when a non-looping video has ended, when a looping one reaches the
    // end again without a frame decoded since its last restart ("video has no
    // frames:%s" is logged once), or when reading failed; true otherwise.
    bool Update(float dt);

    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }
    // A player that is not pausable plays on while paused.
    void SetPausable(bool pausable) { pausable_ = pausable; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool IsLooping() const { return loop_; }

    // ---- state (tests and tools) ----
    bool IsOpen() const { return file_ != nullptr; }
    bool IsPaused() const { return paused_; }
    // The size converted per frame: the picture size cut to the maximum.
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    // The picture's offset in the decoded frame.
    int32_t GetPictureX() const;
    int32_t GetPictureY() const;
    float GetPlayingTime() const { return time_; }
    // The time of the last decoded frame (the end of its display).
    double GetFrameTime() const { return frameTime_; }
    // The granule position of the last decoded frame (-1 before the first).
    int64_t GetGranulePosition() const;
    // Copies of the planes (0 = Y, 1 = Cb, 2 = Cr) as last decoded (zeros
    // before the first picture), made when asked for after a new picture.
    const VideoPlane& GetPlane(int index) const;
    // Shown frames whose picture reached the texture stripe by stripe while
    // they were decoded (the others were converted whole after decoding).
    int64_t GetFramesConvertedInStripes() const { return framesInStripes_; }

private:
    // The libogg and libtheora state, and the steps that use it.
    struct Codec;

    void UploadFrame();
    // The decoder finished luma rows [top, bottom) of the frame it is
    // decoding: their picture rows go to the texture when the frame is to be
    // shown.
    void StripeDecoded(const VideoPlaneView views[3], int32_t top, int32_t bottom);
    // The planes of the last decoded picture, the decoder's own once it has
    // one (false before: the zeroed copies stand in).
    bool DecodedPlanes(VideoPlaneView views[3]) const;
    // Releases the library state and closes the file.
    void Close();
    // Headers that make no decoder: logged, closed, false.
    bool FailOpen(const std::string& path);

    std::unique_ptr<Codec> codec_;
    std::string path_;
    // Plane geometry from the headers; bytes zero until GetPlane copies a picture.
    mutable VideoPlane planes_[3];
    mutable bool planesStale_ = false;
    file::Handle file_ = nullptr;
    int32_t texture_ = -1;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool frameReady_ = false;
    int64_t framesInStripes_ = 0;
    double frameTime_ = 0.0;
    float time_ = 0.0f;
    bool paused_ = false;
    bool pausable_ = true;
    bool loop_ = false;
    // Looping without frames: set at a restart, cleared by the next decoded frame.
    bool restarted_ = false;
    bool decodedSinceRestart_ = false;
    bool noFramesLogged_ = false;
};
