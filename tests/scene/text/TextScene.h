// The text scene shared by the text tests and `scene_probe text`: one model
// at (0, 0) with given local bounds, font and alignment, and its text; the
// wide text the model hands its text sprite is kept, and the laid-out
// characters print one per line.
#pragma once

#include <cstdio>
#include <string>

#include "core/Document.h"
#include "core/Math.h"
#include "platform/base/Text.h"
#include "scene/Model.h"
#include "scene/SpriteText.h"

namespace textscene {

// A model that keeps the last wide text it hands to its text sprite.
class RecordingModel : public Model {
public:
    SpriteText* SetTextW(const char16_t* text) override {
        shown = text ? text : u"";
        return Model::SetTextW(text);
    }
    std::u16string shown;
};

struct Options {
    math::rect bounds;          // the model's local bounds
    std::string font;           // registry name; empty: the sprite's default (font 0)
    bool hasAlign = false;
    int32_t align = 0;          // TextAlign bits
    bool hasText = false;
    std::string text;           // UTF-8; "$ID_..." goes to Model::SetText
};

// The model under parent; a "$ID_" text through Model::SetText, any other as
// UTF-16 through Model::SetTextW.
inline RecordingModel* Build(TransformNode* parent, const Options& o) {
    auto* model = new RecordingModel();
    model->SetParent(parent, false);
    model->SetName("text");
    model->SetLocalBounds(o.bounds.min, o.bounds.max);
    SpriteText* sprite = model->GetTextSprite();
    if (!o.font.empty()) sprite->SetFont(o.font.c_str());
    if (o.hasAlign) sprite->SetAlign(o.align);
    if (o.hasText) {
        if (o.text.compare(0, 4, "$ID_") == 0)
            model->SetText(o.text.c_str());
        else
            model->SetTextW(platform::FromUtf8(o.text).c_str());
    }
    return model;
}

// UTF-8 with every line break written as the two characters "\n".
inline std::string Printable(const std::u16string& text) {
    std::string out;
    for (char ch : platform::ToUtf8(text)) {
        if (ch == '\n')
            out += "\\n";
        else
            out += ch;
    }
    return out;
}

// "index char left,top-right,bottom colour" per laid-out character.
inline std::string Layout(SpriteText* sprite) {
    std::string out;
    const math::rect* rects = sprite->GetCharRects();
    const uint32_t* colours = sprite->GetCharColors();
    for (uint32_t i = 0; i < sprite->GetCharCount(); ++i) {
        char line[160];
        const math::rect& r = rects[i];
        std::snprintf(line, sizeof line, " %g,%g-%g,%g %08X\n", static_cast<double>(r.min.x),
                      static_cast<double>(r.min.y), static_cast<double>(r.max.x), static_cast<double>(r.max.y),
                      colours[i]);
        out += std::to_string(i) + " " + platform::ToUtf8(std::u16string(1, sprite->GetCharCodes()[i])) + line;
    }
    return out;
}

}  // namespace textscene
