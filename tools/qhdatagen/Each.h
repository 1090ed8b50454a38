// Repeated panels (NAME.xml.each): one XML fragment written out once per
// numbered item into a single "Panels" file (see data/README.md).
#pragma once

#include <string>

namespace qhdatagen {

// The "Panels" document of a repeated-panels source. Throws RecipeError
// (tools/qhdatagen/Recipes.h) naming the source's own lines.
std::string ExpandEach(const std::string& text);

}  // namespace qhdatagen
