// A loader that writes down what a walk does: Begin with its parent, every
// attribute the type table lists read through the slot of its type, End.
// Registered for every element of tools/xmlb-types.txt and "TestRoot", so a
// document and its binary twin can be compared trace for trace.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Document.h"
#include "core/Loader.h"
#include "tests/common/TempDir.h"
#include "tests/data/DataTestUtil.h"

namespace datatest {

// One attribute row of the type table. The type word decides which getter TraceLoader::Read calls,
// and the name labels the trace line.
struct TypedAttribute {
    std::string name;
    std::string type;
};

// Splits each line at white space into element, attribute and type. A line with fewer than three
// words is dropped without a message, and words after the third are ignored. Rows of one element
// keep their order in the file, which is also the order of their lines in a trace.
inline std::map<std::string, std::vector<TypedAttribute>> LoadTypeTable() {
    std::map<std::string, std::vector<TypedAttribute>> table;
    std::istringstream in(testutil::ReadFile(Source("tools/xmlb-types.txt")));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string element, attribute, type;
        if (words >> element >> attribute >> type) table[element].push_back({attribute, type});
    }
    return table;
}

inline const std::map<std::string, std::vector<TypedAttribute>>& TypeTable() {
    // Filled on the first call and only read afterwards. C++ guards the initialisation of a local
    // static, so walks on several threads can share the table.
    static const auto table = LoadTypeTable();
    return table;
}

// Where Note writes on this thread. Being thread-local, it keeps walks that run at the same time
// from mixing their lines; while it is null, lines are dropped.
inline thread_local std::vector<std::string>* t_trace = nullptr;

class TraceLoader : public ILoadable {
public:
    void Begin(ILoadable* parent, IElementLoad* element) override {
        // The walker listed this loader under its element name just before Begin.
        for (const auto& created : element->GetDocument()->GetLoaders())
            if (created.loader == this) name_ = created.name;
        Note("Begin " + name_ + " parent=" + NameOf(parent) + (element->IsBackgroundLoad() ? " bg" : ""));
        // "name" and "s" are written once for every element: in table order when the table lists
        // them, otherwise after the listed attributes.
        bool position = false, listedName = false, listedS = false;
        auto it = TypeTable().find(name_);
        if (it != TypeTable().end()) {
            for (const TypedAttribute& a : it->second) {
                Note("  " + a.name + "=" + Read(element, a));
                position = position || a.name == "x" || a.name == "y";
                listedName = listedName || a.name == "name";
                listedS = listedS || a.name == "s";
            }
        }
        if (!listedName) Note("  name=" + Text(element, "name"));
        if (!listedS) Note("  s=" + Text(element, "s"));
        if (position) {
            const math::vector2 p = element->GetPosition();
            Note("  position=" + Number(p.x) + "," + Number(p.y));
        }
        // Written for all elements, so the low three type bits are compared even where the table
        // lists no type attribute.
        Note("  typebits7=" + std::to_string(element->GetTypeBits(7)));
    }
    void End(ILoadable* parent) override { Note("End " + name_ + " parent=" + NameOf(parent)); }

    const std::string& Name() const { return name_; }

private:
    static void Note(const std::string& line) {
        if (t_trace) t_trace->push_back(line);
    }
    // The cast gives null both for a null parent and for a loader of another class; "null" and "?"
    // keep the two apart in the trace.
    static std::string NameOf(ILoadable* loader) {
        auto* trace = dynamic_cast<TraceLoader*>(loader);
        return trace ? trace->name_ : loader ? "?" : "null";
    }
    // Nine significant digits are enough to tell any two floats apart, so a difference in the last
    // bit shows: 2.9f becomes 2.9000001.
    static std::string Number(float f) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
        return buf;
    }
    static std::string Hex(uint32_t v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08X", v);
        return buf;
    }
    // The quotes keep an empty string, written as "", distinct from a null one, written as (null).
    static std::string Text(IElementLoad* e, const char* name) {
        const char* s = nullptr;
        e->GetString(name, s);
        return s ? "\"" + std::string(s) + "\"" : "(null)";
    }
    // Turns one attribute into text through the getter for its type. The start values -12345 and
    // true are there to show up in the trace if a getter leaves its output untouched.
    static std::string Read(IElementLoad* e, const TypedAttribute& a) {
        const char* n = a.name.c_str();
        if (a.type == "int") {
            int v = -12345;
            e->GetInt(n, v);
            return std::to_string(v);
        }
        if (a.type == "float") {
            float v = -12345.0f;
            e->GetFloat(n, v);
            return Number(v);
        }
        if (a.type == "hex") return Hex(static_cast<uint32_t>(e->GetHex(n)));
        if (a.type == "bool") {
            bool v = true;
            e->GetBool(n, v);
            return v ? "true" : "false";
        }
        if (a.type == "string") return Text(e, n);
        // From here on the getters take no attribute name, so a.name serves only as the label of
        // the line.
        if (a.type == "blend") return Hex(static_cast<uint32_t>(e->GetBlend()));
        if (a.type == "flag") return Hex(static_cast<uint32_t>(e->GetFlags()));
        if (a.type == "color") return Hex(e->GetColor());
        if (a.type == "ctype") return std::to_string(e->GetControlType());
        if (a.type == "align") return std::to_string(e->GetAlign());
        // The numbers are masks for neighbouring groups of four bits: 15 is 0x00F, 240 is 0x0F0
        // and 3840 is 0xF00.
        if (a.type == "velocity_type") return std::to_string(e->GetTypeBits(15));
        if (a.type == "force_type") return std::to_string(e->GetTypeBits(240));
        if (a.type == "influence_type") return std::to_string(e->GetTypeBits(3840));
        // A type word without a branch above ends up in the trace as text instead of stopping the
        // walk.
        return "<unknown type " + a.type + ">";
    }

    // Set in Begin and kept because End gets no element to ask, and because children look it up
    // here through NameOf.
    std::string name_;
};

// Trace loaders for every element of the type table and "TestRoot" for the
// object's life.
class TraceLoaders {
public:
    TraceLoaders() {
        registrations_.push_back(std::make_unique<ScopedLoader>("TestRoot", &LoaderRegistration<TraceLoader>::Make));
        // The table is a map, so each element comes up once however many attributes it has. Its
        // keys live in a static, so the pointers from c_str() stay valid.
        for (const auto& [element, attributes] : TypeTable())
            registrations_.push_back(
                std::make_unique<ScopedLoader>(element.c_str(), &LoaderRegistration<TraceLoader>::Make));
    }

private:
    std::vector<std::unique_ptr<ScopedLoader>> registrations_;
};

// The trace of one walk ("FAILED" last when Load answered false).
inline std::vector<std::string> Trace(const char* path, const char* filter, IData* data = nullptr,
                                      bool background = false) {
    std::vector<std::string> trace;
    std::vector<std::string>* previous = t_trace;
    // The old target is put back after the walk, so a Trace started inside another one does not
    // take over its lines. The document is deleted before that, while this trace is still the
    // target.
    t_trace = &trace;
    IDocumentLoad* document = CreateDocumentLoad(path, filter);
    document->SetData(data);
    const bool ok = document->Load(path, background);
    delete document;
    t_trace = previous;
    if (!ok) trace.push_back("FAILED");
    return trace;
}

}  // namespace datatest
