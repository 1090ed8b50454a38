// The lint reads a caption's "align" words on its own (the kit carries no
// engine code): it must read each of them as the game's loader does, or it
// would place captions where the game does not.
#include <gtest/gtest.h>

#include "core/Loader.h"
#include "tools/scenekit/TextFit.h"

namespace {

TEST(CaptionAlign, TheLintReadsEveryAlignWordAsTheGameDoes) {
    const char* const words[] = {nullptr,      "",           "Center",      "Top",        "Bottom",
                                 "Left",       "LeftTop",    "Right",       "RightTop",   "Expand",
                                 "LEFT",       "RIGHT|TOP",  "LEFT|BOTTOM", "TOP|EXPAND", "LEFT|RIGHT|TOP|BOTTOM",
                                 "center",     "Left|Top",   "LEFT|bogus",  "EXPAND"};
    for (const char* word : words) {
        SCOPED_TRACE(word ? word : "(none)");
        EXPECT_EQ(scenekit::AlignFlags(word), ParseAlign(word));
    }
}

}  // namespace
