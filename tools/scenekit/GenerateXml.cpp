// The XML and names the generator writes: escaped attributes, numbers, the
// kinds of nodes by their names, panels and models as XML, file-safe names.
#include "tools/scenekit/GenerateInternal.h"

#include <cstdio>

namespace scenekit::gen {

std::string Esc(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string A(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + Esc(value) + "\""; }

std::string A(const char* name, long long value) { return A(name, std::to_string(value)); }

// Seconds and other decimals: at most three places, no trailing zeros.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

std::string Q(const std::string& name) { return "\"" + name + "\""; }

// A manifest as generated files' comments name it: the same on every machine.
std::string Source(const Manifest& m) { return m.rel.empty() ? m.file : "data/scenes/" + m.rel; }

bool Contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

std::string LowerText(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

Kind KindOf(const std::string& name, bool hasActions) {
    if (Contains(name, "label_")) return Kind::Label;
    if (Contains(name, "zone_")) return Kind::Zone;
    if (hasActions || Contains(LowerText(name), "button")) return Kind::Button;
    if (name == "Progress") return Kind::Progress;
    if (Contains(name, "item_")) return Kind::Item;
    if (Contains(name, "Shape_")) return Kind::Silhouette;
    if (Contains(name, "bg_") || Contains(name, "shadow_")) return Kind::Decoration;
    if (Contains(name, "_Parts")) return Kind::Part;
    return Kind::Object;
}

// A box for text: a plain node (no button, zone, label, item, silhouette,
// part or bar) drawn by the generator that shows a caption (`text=`) or
// whose name ends in "text" (its code writes into it) and says no words of
// its own (`label=`: a picture, such as the sign "bg_sign_text" of a zone
// "zone_text"). It is drawn opaque and without its name, its text wrapped
// inside it.
bool IsTextBox(const Node& n, Kind kind) {
    if ((kind != Kind::Object && kind != Kind::Decoration) || !n.art.empty()) return false;
    if (!n.text.empty()) return true;
    const std::string lower = LowerText(n.Name());
    return n.label.empty() && lower.size() >= 4 && lower.compare(lower.size() - 4, 4, "text") == 0;
}

// Whether two boxes share some area (touching edges do not count).
bool Overlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2) {
    return x1 < x2 + w2 && x2 < x1 + w1 && y1 < y2 + h2 && y2 < y1 + h1;
}

int DefaultSort(Kind kind) {
    switch (kind) {
        case Kind::Decoration: return 2;
        case Kind::Item: return 5;
        case Kind::Zone: return 6;
        case Kind::Button: return 20;
        case Kind::Progress: return 23;
        default: return 3;
    }
}

void WriteControl(std::ostringstream& x, const Control& c, int depth) {
    const std::string pad(static_cast<size_t>(2 + depth * 2), ' ');
    x << pad << "<PanelControl" << A("name", c.name);
    if (!c.type.empty()) x << A("type", c.type);
    if (!c.model.empty()) x << A("mdl_idx", c.model);
    x << A("x", c.x) << A("y", c.y);
    if (c.hide) x << A("hide", "true");
    if (c.hasData) x << A("data", std::to_string(static_cast<int32_t>(static_cast<uint32_t>(c.data))));
    x << c.extra;
    const bool inner = !c.text.empty() || c.label || c.textBox || !c.actions.empty() || !c.shortcut.empty() ||
                       !c.children.empty();
    if (!inner) {
        x << "/>\n";
        return;
    }
    x << ">\n";
    const std::string color = c.color.empty() ? "FFF5F0E0" : c.color;
    if (c.label && c.align.empty())
        x << pad << "  <Text" << A("font", "small") << A("color", color) << "/>\n";
    else if (!c.text.empty() || c.textBox || c.label)
        x << pad << "  <Text" << (c.text.empty() ? std::string() : A("text", c.text))
          << A("font", c.font.empty() ? "small" : c.font) << A("align", c.align.empty() ? "Expand" : c.align)
          << A("color", color) << "/>\n";
    for (const Action& a : c.actions) {
        x << pad << "  <Action" << A("name", a.name);
        if (!a.param.empty()) x << A("param", a.param);
        x << "/>\n";
    }
    if (!c.shortcut.empty()) x << pad << "  <Shortcut" << A("val", c.shortcut) << "/>\n";
    for (const Control& child : c.children) WriteControl(x, child, depth + 1);
    x << pad << "</PanelControl>\n";
}

std::string WritePanels(const std::vector<PanelOut>& panels, const std::string& comment) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " << comment << " -->\n<Panels>\n";
    for (const PanelOut& p : panels) {
        if (!p.comment.empty()) x << "  <!-- " << p.comment << " -->\n";
        x << "  <Panel" << A("name", p.name) << p.attrs << ">\n";
        if (!p.transitions.empty()) x << "    " << p.transitions << "\n";
        for (const Control& c : p.controls) WriteControl(x, c, 1);
        x << "  </Panel>\n";
    }
    x << "</Panels>\n";
    return x.str();
}

std::string WriteModels(const std::vector<std::string>& models, const std::string& comment) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " << comment << " -->\n<Models>\n";
    for (const std::string& m : models) x << m;
    x << "</Models>\n";
    return x.str();
}

// A file-safe, lower-case name (the pack stores names lower-cased).
std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            out += c;
        else if (c == '/')
            out += '.';
        else
            out += '_';
    }
    return out.empty() ? std::string("_") : out;
}

// A strings-table text may hold no ';' and no control characters.
std::string CleanText(const std::string& text) {
    std::string out;
    for (char c : text) out += (c == ';' || (static_cast<unsigned char>(c) < 0x20)) ? ',' : c;
    return out;
}

}  // namespace scenekit::gen
