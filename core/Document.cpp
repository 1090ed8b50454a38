#include "core/Document.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/File.h"
#include "core/Hash.h"
#include "core/Loading.h"
#include "core/Log.h"
#include "platform/base/Text.h"

namespace {

// Loading threads format numbers at the same time: one buffer per thread.
thread_local char t_numberText[128];

float DoubleToFloat(double d) {
    // Finite values beyond the float range become infinities, as the FPU
    // rounds them, without an undefined conversion.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// Truncation toward zero; NaN and values outside the int range give
// INT32_MIN, the x86 conversion's answer.
int32_t FloatToInt(float f) {
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

// atoi / atof in the C locale: the leading decimal number, 0 when none.
int32_t LeadingInt(const char* text) {
    return text ? static_cast<int32_t>(static_cast<uint32_t>(std::strtol(text, nullptr, 10))) : 0;
}
float LeadingFloat(const char* text) { return text ? DoubleToFloat(std::strtod(text, nullptr)) : 0.0f; }

// ---------------------------------------------------------------------------
// Binary documents

constexpr int32_t kNone = -1;
constexpr size_t kRecordSize = 16;

int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The file buffer with the bounds every offset is checked against.
struct BinFile {
    const uint8_t* data = nullptr;
    size_t size = 0;      // without the line feed and NUL the buffer adds
    size_t budget = 0;    // element records a walk may still visit
    bool damaged = false;

    bool IsRecord(int32_t offset) const {
        return offset >= 4 && static_cast<uint64_t>(offset) + kRecordSize <= size;
    }
    // A string offset inside the file; the buffer's trailing NUL ends any text.
    const char* StringAt(int32_t offset) const {
        if (offset < 0 || static_cast<size_t>(offset) >= size) return nullptr;
        return reinterpret_cast<const char*>(data + offset);
    }
    int32_t Field(int32_t record, int index) const { return ReadI32(data + record + 4 * index); }

    // Follows an element link: -1 ends the list, and so does a link outside the
    // file or one past the walk's budget (cycles), which marks the file damaged.
    int32_t Follow(int32_t link) {
        if (link == kNone) return kNone;
        if (!IsRecord(link) || budget == 0) {
            damaged = true;
            return kNone;
        }
        --budget;
        return link;
    }
    const char* ElementName(int32_t record) {
        const int32_t offset = Field(record, 3);
        if (offset == kNone) return "";
        const char* name = StringAt(offset);
        if (!name) {
            damaged = true;
            return "";
        }
        return name;
    }
};

class BinElementLoad : public IElementLoad {
public:
    BinElementLoad(IDocumentLoad* document, bool background, int32_t record, const BinFile* file)
        : IElementLoad(document, background), record_(record), file_(file) {}

    // The attribute with the name's hash, converted to an integer; false (0)
    // when absent.
    bool FindAttribute(const char* name, int& out) {
        int32_t type;
        uint32_t value;
        if (!Find(name, type, value)) {
            out = 0;
            return false;
        }
        out = ToInt(type, value);
        return true;
    }

    int GetBlend() override { return IntOf("blend"); }
    int GetFlags() override { return IntOf("flag"); }
    uint32_t GetColor() override {
        int value;
        return FindAttribute("color", value) ? static_cast<uint32_t>(value) : 0xFFFFFFFFu;
    }
    int GetControlType() override { return IntOf("type"); }
    int GetAlign() override { return IntOf("align"); }
    math::vector2 GetPosition() override {
        float x = 0.0f, y = 0.0f;
        GetFloat("x", x);
        GetFloat("y", y);
        return math::vector2(x, y);
    }
    int GetTypeBits(int mask) override {
        const char* attribute = TypeBitsAttribute(mask);
        return attribute ? IntOf(attribute) : 0;
    }
    int GetHex(const char* name) override { return IntOf(name); }
    void GetBool(const char* name, bool& out) override {
        int32_t type;
        uint32_t value;
        out = false;
        if (!Find(name, type, value)) return;
        switch (type) {
            case 1: out = Float(value) != 0.0f; break;
            case 2:
            case 3:
            case 4: out = value != 0; break;
            case 5: {
                const char* text = file_->StringAt(static_cast<int32_t>(value));
                out = text && std::strcmp(text, "true") == 0;
                break;
            }
            default: break;
        }
    }
    void GetString(const char* name, const char*& out) override {
        int32_t type;
        uint32_t value;
        out = nullptr;
        if (!Find(name, type, value)) return;
        switch (type) {
            case 1: platform::Format(t_numberText, sizeof t_numberText, "%f", static_cast<double>(Float(value))); break;
            case 2: platform::Format(t_numberText, sizeof t_numberText, "%i", static_cast<int32_t>(value)); break;
            case 3: platform::Format(t_numberText, sizeof t_numberText, "%X", value); break;
            case 4: out = value ? "true" : "false"; return;
            case 5: out = file_->StringAt(static_cast<int32_t>(value)); return;
            default: return;
        }
        out = t_numberText;
    }
    void GetFloat(const char* name, float& out) override {
        int32_t type;
        uint32_t value;
        out = 0.0f;
        if (!Find(name, type, value)) return;
        switch (type) {
            case 1: out = Float(value); break;
            case 2: out = static_cast<float>(static_cast<int32_t>(value)); break;
            case 3: out = static_cast<float>(value); break;
            case 4: out = value ? 1.0f : 0.0f; break;
            case 5: out = LeadingFloat(file_->StringAt(static_cast<int32_t>(value))); break;
            default: break;
        }
    }
    void GetInt(const char* name, int& out) override { FindAttribute(name, out); }

private:
    static float Float(uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    int ToInt(int32_t type, uint32_t value) const {
        switch (type) {
            case 1: return FloatToInt(Float(value));
            case 2:
            case 3: return static_cast<int32_t>(value);
            case 4: return value ? 1 : 0;
            case 5: return LeadingInt(file_->StringAt(static_cast<int32_t>(value)));
            default: return 0;
        }
    }

    int IntOf(const char* name) {
        int value;
        FindAttribute(name, value);
        return value;
    }

    // The first attribute in the chain whose hash matches (two names with the
    // same hash cannot be told apart). A link outside the file ends the chain;
    // a chain longer than the file could hold is a cycle and ends too.
    bool Find(const char* name, int32_t& type, uint32_t& value) const {
        const uint32_t hash = HashName(name ? name : "");
        int32_t link = file_->Field(record_, 2);
        for (size_t steps = file_->size / kRecordSize; link != kNone && steps > 0; --steps) {
            if (!file_->IsRecord(link)) return false;
            if (static_cast<uint32_t>(file_->Field(link, 1)) == hash) {
                type = file_->Field(link, 2);
                value = static_cast<uint32_t>(file_->Field(link, 3));
                return true;
            }
            link = file_->Field(link, 0);
        }
        return false;
    }

    int32_t record_;
    const BinFile* file_;
};

// ---------------------------------------------------------------------------
// The walk shared by both forms: depth first, Begin on entry, End after the
// children, without recursion (binary links may nest deeply or loop).

struct XmlTree {
    using Node = const TiXmlElement*;
    IDocumentLoad* document;
    bool background;

    static bool Valid(Node n) { return n != nullptr; }
    static Node None() { return nullptr; }
    Node FirstChild(Node n) { return n->FirstChildElement(); }
    Node Next(Node n) { return n->NextSiblingElement(); }
    const char* Name(Node n) { return n->Value(); }
    void Begin(ILoadable* loader, ILoadable* parent, Node n) {
        XMLElementLoad element(document, background, n);
        loader->Begin(parent, &element);
    }
    void End(ILoadable* loader, ILoadable* parent) { loader->End(parent); }
};

struct BinTree {
    using Node = int32_t;
    IDocumentLoad* document;
    bool background;
    BinFile* file;

    static bool Valid(Node n) { return n != kNone; }
    static Node None() { return kNone; }
    Node FirstChild(Node n) { return file->Follow(file->Field(n, 0)); }
    Node Next(Node n) { return file->Follow(file->Field(n, 1)); }
    const char* Name(Node n) { return file->ElementName(n); }
    void Begin(ILoadable* loader, ILoadable* parent, Node n) {
        EnterLoadingLock();
        {
            BinElementLoad element(document, background, n, file);
            loader->Begin(parent, &element);
        }
        LeaveLoadingLock();
    }
    void End(ILoadable* loader, ILoadable* parent) {
        EnterLoadingLock();
        loader->End(parent);
        LeaveLoadingLock();
    }
};

// Every element passes an empty filter; otherwise only the exact name.
bool Passes(const std::string& filter, const char* name) { return filter.empty() || filter == name; }

template <class Tree>
void Walk(IDocumentLoad& document, Tree& tree, typename Tree::Node root, const std::string& filter) {
    using Node = typename Tree::Node;
    struct Level {
        Node next;            // the next child to visit at this level
        ILoadable* loader;    // the loader of the element whose children these are (their parent)
        ILoadable* loaderParent;
    };
    ILoadable* rootLoader = nullptr;
    const char* rootName = tree.Name(root);
    if (Passes(filter, rootName)) {
        rootLoader = document.CreateLoader(rootName);
        if (rootLoader) tree.Begin(rootLoader, nullptr, root);
    }
    std::vector<Level> stack;
    stack.push_back({tree.FirstChild(root), rootLoader, nullptr});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (!Tree::Valid(level.next)) {
            // All children walked: the element ends.
            const Level done = level;
            stack.pop_back();
            if (done.loader) tree.End(done.loader, done.loaderParent);
            continue;
        }
        const Node child = level.next;
        level.next = tree.Next(child);
        ILoadable* parent = level.loader;
        const char* name = tree.Name(child);
        if (!Passes(filter, name)) continue;  // skipped with its subtree
        ILoadable* loader = document.CreateLoader(name);
        if (loader) tree.Begin(loader, parent, child);
        if (document.IsAborted()) {
            stack.back().next = Tree::None();
            continue;
        }
        stack.push_back({tree.FirstChild(child), loader, parent});
    }
}

}  // namespace

// The parser reads and frees elements recursively: a document nested deeper
// than this is refused before it is parsed.
constexpr int kMaxXmlDepth = 256;

// Bytes that are no XML text at all (a pack, a picture, a sound named as a
// document): past a UTF-8 byte-order mark and white space the first byte is
// not '<', or a control byte other than TAB, LF and CR occurs. Asked only of
// a file that is refused anyway, so that its log line says what it is.
static bool IsNotXmlText(const uint8_t* bytes, size_t size) {
    size_t i = size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (i < size && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r')) ++i;
    if (i == size || bytes[i] != '<') return true;
    for (; i < size; ++i) {
        const uint8_t c = bytes[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
    }
    return false;
}

int XmlDepth(const char* text, size_t size, int limit) {
    int depth = 0, deepest = 0;
    size_t i = 0;
    auto skipTo = [&](const char* end) {
        const size_t n = std::strlen(end);
        while (i < size && !(i + n <= size && std::memcmp(text + i, end, n) == 0)) ++i;
        i = i < size ? i + n : size;
    };
    while (i < size && deepest <= limit) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (size - i >= 4 && std::memcmp(text + i, "<!--", 4) == 0) {
            i += 4;
            skipTo("-->");
        } else if (size - i >= 9 && std::memcmp(text + i, "<![CDATA[", 9) == 0) {
            i += 9;
            skipTo("]]>");
        } else if (size - i >= 2 && text[i + 1] == '?') {
            i += 2;
            skipTo("?>");
        } else if (size - i >= 2 && text[i + 1] == '!') {
            i += 2;
            skipTo(">");
        } else if (size - i >= 2 && text[i + 1] == '/') {
            i += 2;
            skipTo(">");
            if (depth > 0) --depth;
        } else {
            // A start tag: its end is the first '>' outside quoted values.
            ++i;
            char quote = 0;
            bool empty = false;
            for (; i < size; ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    empty = i > 0 && text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            if (!empty && ++depth > deepest) deepest = depth;
        }
    }
    return deepest;
}

// ---------------------------------------------------------------------------

int XMLElementLoad::GetBlend() { return ParseBlendMode(element_->Attribute("blend")); }
int XMLElementLoad::GetFlags() { return ParseFlagList(element_->Attribute("flag")); }
uint32_t XMLElementLoad::GetColor() { return ParseHexColor(element_->Attribute("color")); }
int XMLElementLoad::GetControlType() { return ParseControlType(element_->Attribute("type")); }
int XMLElementLoad::GetAlign() { return ParseAlign(element_->Attribute("align")); }

math::vector2 XMLElementLoad::GetPosition() {
    float x = 0.0f, y = 0.0f;
    GetFloat("x", x);
    GetFloat("y", y);
    return math::vector2(x, y);
}

int XMLElementLoad::GetTypeBits(int mask) {
    const char* attribute = TypeBitsAttribute(mask);
    return attribute ? ParseTypeBits(mask, element_->Attribute(attribute)) : 0;
}

// Absent reads 0; a present text reads its hexadecimal digits (none: 0).
int XMLElementLoad::GetHex(const char* name) {
    const char* text = element_->Attribute(name);
    return text ? static_cast<int>(ParseHexNumber(text)) : 0;
}

void XMLElementLoad::GetBool(const char* name, bool& out) { out = IsTrueString(element_->Attribute(name)); }

void XMLElementLoad::GetString(const char* name, const char*& out) { out = element_->Attribute(name); }

void XMLElementLoad::GetFloat(const char* name, float& out) {
    double d = 0.0;
    out = element_->QueryDoubleAttribute(name, &d) == TIXML_SUCCESS ? DoubleToFloat(d) : 0.0f;
}

void XMLElementLoad::GetInt(const char* name, int& out) {
    int i = 0;
    out = element_->QueryIntAttribute(name, &i) == TIXML_SUCCESS ? i : 0;
}

IDocumentLoad::~IDocumentLoad() {
    for (Created& c : loaders_) delete c.loader;
}

ILoadable* IDocumentLoad::CreateLoader(const char* name) {
    LoaderFactory factory = Singleton<NodeRegistrator>::Instance()->FindFactory(name);
    ILoadable* loader = factory ? factory() : nullptr;
    EnterLoadingLock();
    loaders_.push_back({loader, name ? name : ""});
    LeaveLoadingLock();
    return loader;
}

XMLDocumentLoad* XMLDocumentLoad::Create(const char* filter) {
    auto* document = new XMLDocumentLoad();
    document->filter_ = filter ? filter : "";
    return document;
}

bool XMLDocumentLoad::Load(const char* path, bool background) {
    if (!path) return false;
    LogPrintf("Loading:%s...", path);
    FileBuffer buffer(path);
    if (!buffer.IsLoaded()) return false;
    if (XmlDepth(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize(), kMaxXmlDepth) > kMaxXmlDepth) {
        if (IsNotXmlText(buffer.GetData(), buffer.GetSize())) {
            LogPrintf("not a document:%s", path);
        } else {
            LogPrintf("document too deep:%s", path);
        }
        return false;
    }
    TiXmlDocument xml;
    xml.Parse(reinterpret_cast<const char*>(buffer.GetData()), nullptr, TIXML_DEFAULT_ENCODING);
    if (xml.Error()) {
        if (IsNotXmlText(buffer.GetData(), buffer.GetSize())) LogPrintf("not a document:%s", path);
        return false;
    }
    const TiXmlElement* root = xml.RootElement();
    if (!root) return true;  // nothing to walk
    XmlTree tree{this, background};
    Walk(*this, tree, root, filter_);
    return true;
}

BinDocumentLoad* BinDocumentLoad::Create(const char* filter) {
    auto* document = new BinDocumentLoad();
    EnterLoadingLock();
    document->filter_ = filter ? filter : "";
    LeaveLoadingLock();
    return document;
}

bool BinDocumentLoad::Load(const char* path, bool background) {
    if (!path) return false;
    LogPrintf("Loading bin:%s...", path);
    EnterLoadingLock();
    const std::string filter = filter_;
    LeaveLoadingLock();

    FileBuffer buffer(path);
    if (!buffer.IsLoaded()) return false;
    // The magic and a whole root record.
    if (buffer.GetSize() < 4 + kRecordSize || std::memcmp(buffer.GetData(), "_NIB", 4) != 0) {
        LogPrintf("not a document:%s", path);
        return false;
    }

    BinFile file;
    file.data = buffer.GetData();
    file.size = buffer.GetSize();
    file.budget = file.size / kRecordSize - 1;  // the root is the first record
    BinTree tree{this, background, &file};
    Walk(*this, tree, 4, filter);
    if (file.damaged) LogPrintf("Damaged binary document:%s", path);
    return true;
}

bool IsBinaryDocumentPath(const char* path) {
    if (!path) return false;
    const size_t n = std::strlen(path);
    return n > 4 && std::strcmp(path + n - 5, ".xmlb") == 0;
}

IDocumentLoad* CreateDocumentLoad(const char* path, const char* filter) {
    if (IsBinaryDocumentPath(path)) return BinDocumentLoad::Create(filter);
    return XMLDocumentLoad::Create(filter);
}

bool WalkDocument(const char* path, IData* data, bool background) {
    if (!path) return false;
    IDocumentLoad* document = CreateDocumentLoad(path);
    document->SetData(data);
    const bool ok = document->Load(path, background) && !document->IsAborted();
    delete document;
    return ok;
}
