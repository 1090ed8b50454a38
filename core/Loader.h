// Element loaders and their registry. Every definition file is a tree of named
// elements with attributes; a document walker (core/Document.h) creates one
// loader per element through NodeRegistrator and drives it with Begin (parent
// loader, accessor) and End (parent loader). The accessor reads typed
// attributes the same way from XML documents and their binary twins.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Singleton.h"

class IDocumentLoad;
class IElementLoad;

// Root of data objects: loaders, and context objects a caller attaches to a
// document (IDocumentLoad::SetData).
class IData {
public:
    virtual ~IData() = default;
};

// One loader object per element of a document; it lives until the walker is
// deleted.
class ILoadable : public IData {
public:
    // The walker entered the element. parent is the loader of the directly
    // enclosing element, or null (root, or an enclosing element without a
    // loader). The accessor lives only during this call.
    virtual void Begin(ILoadable* parent, IElementLoad* element) = 0;
    // All children of the element have been walked.
    virtual void End(ILoadable* parent) { (void)parent; }
    // Never called by the walkers: a child hands itself to its parent.
    virtual void AddChild(ILoadable* child) { (void)child; }
    // The loaders' error hook: messages are dropped.
    void ReportError(const char* message) { (void)message; }
};

class ElementAttribute;

// The accessor of one element. Absent attributes read as 0, false, null, and
// the colour 0xFFFFFFFF.
class IElementLoad {
public:
    IElementLoad(IDocumentLoad* document, bool background) : document_(document), background_(background) {}
    virtual ~IElementLoad() = default;

    virtual int GetBlend() = 0;        // "blend" as a blend mode
    virtual int GetFlags() = 0;        // "flag" as flag bits
    virtual uint32_t GetColor() = 0;   // "color"; 0xFFFFFFFF when absent
    virtual int GetControlType() = 0;  // "type" as a control type
    virtual int GetAlign() = 0;        // "align" as alignment bits
    virtual math::vector2 GetPosition() = 0;  // "x" and "y" through GetFloat
    // Mask 15 "velocity_type", 240 "force_type", 3840 "influence_type"; other masks 0.
    virtual int GetTypeBits(int mask) = 0;
    virtual int GetHex(const char* name) = 0;  // 0 when absent
    virtual void GetBool(const char* name, bool& out) = 0;
    // Null when absent. The text belongs to the walker: it lives until the walk
    // ends at most (numbers a binary document formats live until the next such
    // read on the same thread); loaders copy what they keep.
    virtual void GetString(const char* name, const char*& out) = 0;
    virtual void GetFloat(const char* name, float& out) = 0;
    virtual void GetInt(const char* name, int& out) = 0;

    ElementAttribute Attribute(const char* name);
    bool IsBackgroundLoad() const { return background_; }
    // Read under the application lock.
    IDocumentLoad* GetDocument() const;

private:
    IDocumentLoad* document_;
    bool background_;
};

// An attribute read through the accessor's typed slots.
class ElementAttribute {
public:
    ElementAttribute(const char* name, IElementLoad* element) : name_(name), element_(element) {}
    int AsInt() const;
    unsigned AsUInt() const;  // through GetInt; loaders use it for counts
    float AsFloat() const;
    const char* AsString() const;    // null when absent
    std::string AsStdString() const;  // empty when absent
    bool AsBool() const;

private:
    const char* name_;
    IElementLoad* element_;
};

using LoaderFactory = ILoadable* (*)();

// Element name (exact, case-sensitive) -> loader factory. Filled by static
// registrations before main, read only afterwards.
class NodeRegistrator {
public:
    // Replaces a factory registered under the same name.
    static void Register(const char* name, LoaderFactory factory);
    void Unregister(const char* name);
    LoaderFactory FindFactory(const char* name) const;
    // Every registered element name, sorted (the fuzz harness's dictionary).
    std::vector<std::string> Names() const;

private:
    std::map<std::string, LoaderFactory> factories_;
};

// Static registration of a loader class under its element name:
//   static LoaderRegistration<SpriteLoad> s_spriteLoad("Sprite");
template <class T>
class LoaderRegistration {
public:
    explicit LoaderRegistration(const char* name) { NodeRegistrator::Register(name, &Make); }
    static ILoadable* Make() { return new T(); }
};

// Attribute vocabularies (the XML accessor's readings of raw texts).
// "NORMAL" 0 ... "LINE" 6 by prefix; "COMMON a b" with a and b the decimal
// numbers at columns 7 and 10: (a << 24) | 8 | (b << 16). Else and null 0.
int ParseBlendMode(const char* text);
// "DYNAMIC|B_NORMAL|...": prefixes, '|' continues, anything else stops.
int ParseFlagList(const char* text);
// Hexadecimal digits (others count as 0); null or empty 0xFFFFFFFF.
uint32_t ParseHexColor(const char* text);
// The same digits without the empty-text default: "" gives 0 (null too).
uint32_t ParseHexNumber(const char* text);
// "Button" 1 ... "Panel" 7, whole text ignoring case; else 0.
int ParseControlType(const char* text);
// "Center", "Top", ... exactly; else a '|' list of LEFT, RIGHT, TOP, BOTTOM, EXPAND.
int ParseAlign(const char* text);
// The particle vocabulary of a mask (15, 240, 3840), whole text ignoring case.
int ParseTypeBits(int mask, const char* text);
// The attribute a GetTypeBits mask reads, or null for another mask.
const char* TypeBitsAttribute(int mask);
// "true" ignoring case; null false.
bool IsTrueString(const char* text);
