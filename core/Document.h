// Document walkers: a definition file as XML text (read with TinyXML) or as its
// binary twin (.xmlb, attribute names replaced by 32-bit hashes). Both visit
// the elements depth first and drive one loader per element (core/Loader.h).
//
// Binary layout (little-endian; offsets are signed 32-bit from the file start,
// -1 none):
//   0   "_NIB"
//   4   the root element record
//   element record (16 bytes): first child, next sibling, first attribute,
//       name (offset of a NUL-terminated string)
//   attribute record (16 bytes): next attribute, u32 hash of the name
//       (HashName), i32 type (1 float, 2 int, 3 hex, 4 bool, 5 string), value
//       (float bits, the integer, 0/1, or the offset of a string)
//
// Threads: binary walks call every Begin and End inside the application lock,
// XML walks do not. Both append to their loader list under it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Loader.h"

class TiXmlElement;

// The deepest element nesting of an XML text, counted without parsing (the
// parser reads and frees elements recursively, so deep texts are refused
// before it sees them): comments, declarations, CDATA sections and quoted
// attribute values are skipped, "<a/>" opens nothing and "</a>" closes one.
// Stops counting once the limit is passed.
int XmlDepth(const char* text, size_t size, int limit);

class IDocumentLoad {
public:
    IDocumentLoad() = default;
    // Deletes every loader the walk created, first to last.
    virtual ~IDocumentLoad();
    IDocumentLoad(const IDocumentLoad&) = delete;
    IDocumentLoad& operator=(const IDocumentLoad&) = delete;

    // Reads and walks the whole file (through the virtual file layer); true
    // when it was read and walked. background reaches the loaders through
    // IElementLoad::IsBackgroundLoad.
    virtual bool Load(const char* path, bool background) = 0;

    // The registered factory's loader for the exact name (or null); either way
    // {result, name} joins the list under the application lock.
    ILoadable* CreateLoader(const char* name);
    // Asked after each Begin; the walkers never abort.
    virtual bool IsAborted() const { return false; }

    // The caller's context object (not owned), found by loaders through
    // IElementLoad::GetDocument()->GetData().
    void SetData(IData* data) { data_ = data; }
    IData* GetData() const { return data_; }

    struct Created {
        ILoadable* loader;
        std::string name;
    };
    const std::vector<Created>& GetLoaders() const { return loaders_; }

private:
    std::vector<Created> loaders_;
    IData* data_ = nullptr;
};

class XMLDocumentLoad : public IDocumentLoad {
public:
    // filter: null or empty walks every element; otherwise only elements of
    // that exact name get loaders, and an element that fails it is skipped
    // with its subtree (the root's children are walked all the same).
    static XMLDocumentLoad* Create(const char* filter);
    bool Load(const char* path, bool background) override;

private:
    std::string filter_;
};

class BinDocumentLoad : public IDocumentLoad {
public:
    static BinDocumentLoad* Create(const char* filter);  // as XMLDocumentLoad::Create
    bool Load(const char* path, bool background) override;

private:
    std::string filter_;  // written and read under the application lock
};

// The accessor of an XML element: numbers through TinyXML's integer and
// floating-point queries (0 when absent or without a leading number),
// vocabularies through the parsers of core/Loader.h, truth by IsTrueString.
// The .xmlb writer stores exactly what these reads return.
class XMLElementLoad : public IElementLoad {
public:
    XMLElementLoad(IDocumentLoad* document, bool background, const TiXmlElement* element)
        : IElementLoad(document, background), element_(element) {}

    int GetBlend() override;
    int GetFlags() override;
    uint32_t GetColor() override;
    int GetControlType() override;
    int GetAlign() override;
    math::vector2 GetPosition() override;
    int GetTypeBits(int mask) override;
    int GetHex(const char* name) override;
    void GetBool(const char* name, bool& out) override;
    void GetString(const char* name, const char*& out) override;
    void GetFloat(const char* name, float& out) override;
    void GetInt(const char* name, int& out) override;

private:
    const TiXmlElement* element_;
};

// True for a path longer than four characters whose last five are ".xmlb"
// (exact case): such files are walked as binary documents.
bool IsBinaryDocumentPath(const char* path);

// The walker for the path (binary or XML by IsBinaryDocumentPath); the caller
// deletes it.
IDocumentLoad* CreateDocumentLoad(const char* path, const char* filter = nullptr);

// Walks one file with an optional context object: true when the walk succeeded
// and was not aborted. The walker (and every loader it made) is deleted before
// returning.
bool WalkDocument(const char* path, IData* data = nullptr, bool background = false);
