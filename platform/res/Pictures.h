// The pictures built into the program (generated at build time from the
// recipes in images/: qhdatagen draws them, respixels writes their pixels).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::res {

struct EmbeddedPicture {
    const char* name;  // the recipe's name without ".png.img"
    int width, height;
    const uint32_t* argb;  // width x height ARGB pixels, top row first
};

extern const EmbeddedPicture kEmbeddedPictures[];
extern const size_t kEmbeddedPictureCount;

}  // namespace platform::res
