/*
 * Checks that XML documents and their binary form lead a walk through the same loader calls and
 * values, and how a walk ends on missing, malformed or damaged files. Tests register loaders by
 * element name, load a document and compare what the loaders wrote, using Trace for whole walks
 * and Probe for chosen slots. Special and damaged binary files are assembled by BinImage, written
 * to a temporary folder and loaded from there. Loaders come from static factories, so tests with
 * their own loaders pass results through static variables, which have to be valid while the walk
 * runs and, where a destructor uses them, until the document is deleted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/Document.h"
#include "core/File.h"
#include "core/Hash.h"
#include "tests/data/DataTestUtil.h"
#include "tests/data/TraceLoader.h"

using datatest::Trace;

namespace {

// XML sources stay in the source tree; their binary twins are built.
std::string Doc(const std::string& name) {
    // The extension alone picks the folder, so a test can run the same steps on "items.xml" and
    // "items.xmlb".
    if (IsBinaryDocumentPath(name.c_str())) return datatest::Fixture("docs/" + name);
    return datatest::Source("tests/fixtures/data/docs/" + name);
}

// A binary document laid out by hand: records and strings appended in order.
class BinImage {
public:
    // The image opens with four magic bytes, so the first record sits at offset 4. A walk starts
    // there, which is why each test adds the root element first.
    BinImage() : bytes_("_NIB") {}
    // Appends four 32-bit fields and returns the offset that other records use as a link. In an
    // element they are first child, next sibling, first attribute and name offset; in an attribute
    // they are next attribute, name hash, type and value. A link of -1 means there is none.
    int32_t Record(int32_t a = -1, int32_t b = -1, int32_t c = -1, int32_t d = -1) {
        const int32_t at = static_cast<int32_t>(bytes_.size());
        for (int32_t v : {a, b, c, d}) datatest::PutU32(bytes_, static_cast<uint32_t>(v));
        return at;
    }
    // Overwrites a field in place, so a record can be linked to one that is appended later, or to
    // an offset that is wrong on purpose.
    void Set(int32_t record, int field, int32_t value) {
        datatest::SetU32(bytes_, static_cast<size_t>(record + 4 * field), static_cast<uint32_t>(value));
    }
    // Strings are not padded, so later records may start at any offset. With "Probe" as the first
    // element, the record takes bytes 4 to 19, the string 20 to 25, and the next record starts at
    // 26, which is not a multiple of four.
    int32_t String(const std::string& s) {
        const int32_t at = static_cast<int32_t>(bytes_.size());
        bytes_ += s;
        bytes_ += '\0';
        return at;
    }
    // An element with a name; links left at -1.
    int32_t Element(const std::string& name) {
        const int32_t r = Record();
        Set(r, 3, String(name));
        return r;
    }
    // An attribute appended to the element's chain head.
    int32_t Attribute(int32_t element, const char* name, int32_t type, int32_t value) {
        // The new record takes the old head as its next link and then becomes the head, so the
        // chain runs from the newest attribute to the oldest. The name itself is not stored, just
        // its hash.
        const int32_t a = Record(FieldOf(element, 2), static_cast<int32_t>(HashName(name)), type, value);
        Set(element, 2, a);
        return a;
    }
    int32_t FieldOf(int32_t record, int field) const {
        return static_cast<int32_t>(datatest::GetU32(bytes_, static_cast<size_t>(record + 4 * field)));
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

float AsFloat(int32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
// Copies the bits rather than converting the number, since a float attribute keeps its value as a
// raw 32-bit pattern in the integer field.
int32_t FloatBits(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Gives each test the trace loaders and a temporary folder of its own. Tests that need other
// loaders register them on top for their own scope.
class DocumentTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) { return dir_.Write(name, bytes); }

    datatest::TraceLoaders loaders_;
    testutil::TempDir dir_;
};

TEST_F(DocumentTest, FixturesAndTheirBinaryTwinsTraceAlike) {
    for (const char* name : {"items", "config", "small"}) {
        SCOPED_TRACE(name);
        const auto xml = Trace(Doc(std::string(name) + ".xml").c_str(), nullptr);
        const auto bin = Trace(Doc(std::string(name) + ".xmlb").c_str(), nullptr);
        ASSERT_FALSE(xml.empty());
        // Two failed walks would also compare equal, so the XML trace first has to be one that
        // succeeded.
        EXPECT_NE(xml.back(), "FAILED");
        EXPECT_EQ(xml, bin);
    }
}

TEST_F(DocumentTest, ItemsFixtureReadsTheExpectedValues) {
    // Both forms agree (above); this pins what they agree on.
    for (const char* path : {"items.xml", "items.xmlb"}) {
        SCOPED_TRACE(path);
        const auto t = Trace(Doc(path).c_str(), nullptr);
        // Compares whole lines, so the two leading spaces of an attribute line are part of the
        // text to look for.
        auto has = [&t](const std::string& line) { return std::find(t.begin(), t.end(), line) != t.end(); };
        EXPECT_EQ(t.front(), "Begin TestRoot parent=null");
        EXPECT_TRUE(has("Begin TestItem parent=TestRoot"));
        EXPECT_TRUE(has("  i=42"));
        EXPECT_TRUE(has("  n=-7"));
        EXPECT_TRUE(has("  f=2.9000001"));
        EXPECT_TRUE(has("  h=0x80FF0000"));
        EXPECT_TRUE(has("  b=true"));  // "True" read by the XML reader
        EXPECT_TRUE(has("  blend=0x05060008"));
        EXPECT_TRUE(has("  flag=0x00000500"));
        EXPECT_TRUE(has("  color=0x00FF0000"));
        EXPECT_TRUE(has("  type=1"));
        EXPECT_TRUE(has("  align=5"));
        EXPECT_TRUE(has("  velocity_type=2"));
        // Type bits come back masked but not shifted: 32 is 0x20 within the mask 240, and the 768
        // below is 0x300 within 3840.
        EXPECT_TRUE(has("  force_type=32"));
        EXPECT_TRUE(has("  influence_type=768"));
        EXPECT_TRUE(has("  position=1.5,-2.25"));
        EXPECT_TRUE(has("  i=2"));  // "2.9" as an int
        EXPECT_TRUE(has("  color=0xFFFFFFFF"));
        EXPECT_TRUE(has("  s=\"nested & escaped\""));
        EXPECT_TRUE(has("Begin TestItem parent=TestNote"));
        EXPECT_TRUE(has("Begin TestItem parent=null"));  // under an element without a loader
        EXPECT_TRUE(has("  f=inf"));
        EXPECT_EQ(t.back(), "End TestRoot parent=null");
    }
}

TEST_F(DocumentTest, ElementFilterAppliesAtEveryLevel) {
    // Config gets a trace loader for this test alone. Another test in this file counts on it
    // having no factory.
    datatest::ScopedLoader config("Config", &LoaderRegistration<datatest::TraceLoader>::Make);
    struct Case {
        const char* filter;
        std::vector<std::string> begins;
    } cases[] = {
        {"Config", {"Begin Config parent=null"}},  // the root only: its children fail the filter
        {"Nothing", {}},
        {"Data", {"Begin Data parent=null", "Begin Data parent=null"}},
        {"Logo", {"Begin Logo parent=null", "Begin Logo parent=null", "Begin Logo parent=Logo"}},
    };
    // An element that fails the filter gets no loader, but its children are still walked. That is
    // why both Data elements begin with a null parent under a root that is not Data, and why the
    // inner Logo still has the outer one as its parent.
    for (const char* form : {"config.xml", "config.xmlb"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form) + " filter " + c.filter);
            // FAILED is collected too, so the empty list expected for "Nothing" means a walk that
            // succeeded without calling a loader, not one that broke off.
            std::vector<std::string> begins;
            for (const std::string& line : Trace(Doc(form).c_str(), c.filter))
                if (line.rfind("Begin", 0) == 0 || line == "FAILED") begins.push_back(line);
            EXPECT_EQ(begins, c.begins);
        }
        // No filter: every element with a loader.
        std::vector<std::string> all;
        for (const std::string& line : Trace(Doc(form).c_str(), nullptr))
            if (line.rfind("Begin", 0) == 0) all.push_back(line);
        EXPECT_EQ(all.size(), 11u);
    }
}

TEST_F(DocumentTest, RootOnlyBinaryDocument) {
    BinImage bin;
    // The links to child, sibling and attributes all stay at -1, so the walk has nothing to follow
    // after the root.
    const int32_t root = bin.Record();
    bin.Set(root, 3, bin.String("TestRoot"));
    const auto t = Trace(Write("root.xmlb", bin.Bytes()).c_str(), nullptr);
    std::vector<std::string> calls;
    for (const auto& line : t)
        if (line[0] != ' ') calls.push_back(line);
    EXPECT_EQ(calls, (std::vector<std::string>{"Begin TestRoot parent=null", "End TestRoot parent=null"}));
}

// Reads named attributes with chosen slots into a shared list.
std::vector<std::string>* g_reads = nullptr;
// Each output starts with a value that differs from the answer for an absent attribute, so the
// getter has to write it: "missing" begins as "x" and is expected to come back null. It writes
// through g_reads without a check, so its walks have to go through Probe.
struct ProbeLoad : ILoadable {
    void Begin(ILoadable*, IElementLoad* e) override {
        bool b = true;
        e->GetBool("b", b);
        int fi = 7;
        e->GetInt("f", fi);
        const char* s1 = nullptr;
        const char* s2 = nullptr;
        e->GetString("amnka", s1);
        e->GetString("bhxag", s2);
        const char* missing = "x";
        e->GetString("missing", missing);
        g_reads->push_back(std::string(b ? "b=true" : "b=false") + " f=" + std::to_string(fi) +
                           " amnka=" + (s1 ? s1 : "(null)") + " bhxag=" + (s2 ? s2 : "(null)") +
                           " missing=" + (missing ? missing : "(null)") + " color=" + std::to_string(e->GetColor()));
    }
};

class ProbeTest : public DocumentTest {
protected:
    // Points g_reads at a local list for one walk and clears it before returning. A failed Load
    // adds "FAILED" after any lines already read.
    std::vector<std::string> Probe(const std::string& path) {
        std::vector<std::string> reads;
        g_reads = &reads;
        IDocumentLoad* d = CreateDocumentLoad(path.c_str());
        if (!d->Load(path.c_str(), false)) reads.push_back("FAILED");
        delete d;
        g_reads = nullptr;
        return reads;
    }
    datatest::ScopedLoader probe_{"Probe", &LoaderRegistration<ProbeLoad>::Make};
};

TEST_F(ProbeTest, TruthAndFloatsAsInts) {
    // Floats lose their fraction towards zero when read as ints, so 2.9 gives 2 and -2.9 gives -2,
    // not -3. Without a color attribute GetColor answers 4294967295, which is 0xFFFFFFFF.
    const std::string xml = Write("p.xml", "<Probe b=\"True\" f=\"2.9\"><Probe b=\"true\" f=\"-2.9\"/></Probe>");
    EXPECT_EQ(Probe(xml), (std::vector<std::string>{
                              "b=true f=2 amnka=(null) bhxag=(null) missing=(null) color=4294967295",
                              "b=true f=-2 amnka=(null) bhxag=(null) missing=(null) color=4294967295"}));
    BinImage bin;
    const int32_t root = bin.Element("Probe");
    // A string attribute in the binary form is true only when spelled exactly "true". The XML
    // reader also takes "True", so the first expected line differs between the two forms.
    bin.Attribute(root, "b", 5, bin.String("True"));
    bin.Attribute(root, "f", 1, FloatBits(2.9f));
    const int32_t child = bin.Element("Probe");
    // Field 0 is the child link, which nests the second Probe in the first as in the XML text
    // above.
    bin.Set(root, 0, child);
    bin.Attribute(child, "b", 5, bin.String("true"));
    bin.Attribute(child, "f", 1, FloatBits(-2.9f));
    EXPECT_EQ(Probe(Write("p.xmlb", bin.Bytes())),
              (std::vector<std::string>{"b=false f=2 amnka=(null) bhxag=(null) missing=(null) color=4294967295",
                                        "b=true f=-2 amnka=(null) bhxag=(null) missing=(null) color=4294967295"}));
    (void)AsFloat;
}

// Both names hash to 0x4B3C1B5B. The binary form has nothing but the hash to search by, so asking
// for "bhxag" finds the attribute stored as "amnka"; the XML form compares names and tells them
// apart.
TEST_F(ProbeTest, HashCollisionAnswersWithTheFirstAttribute) {
    datatest::ScopedLoader note("TestNote", &LoaderRegistration<ProbeLoad>::Make);
    EXPECT_EQ(Probe(Doc("collide.xml")),
              (std::vector<std::string>{"b=false f=0 amnka=first bhxag=second missing=(null) color=4294967295"}));
    EXPECT_EQ(Probe(Doc("collide.xmlb")),
              (std::vector<std::string>{"b=false f=0 amnka=first bhxag=first missing=(null) color=4294967295"}));
}

// Binary documents hold attribute names as these hashes, so a change to the function would make
// attributes in files already written impossible to find. The last two values are equal on
// purpose: they are the pair used by the collision test.
TEST(HashName, KnownValues) {
    EXPECT_EQ(HashName("x"), 0xDFE1E07Au);
    EXPECT_EQ(HashName("name"), 0x37C50067u);
    EXPECT_EQ(HashName(""), 0u);
    EXPECT_EQ(HashName("abc"), 0x4DA0ADB7u);
    EXPECT_EQ(HashName("amnka"), 0x4B3C1B5Bu);
    EXPECT_EQ(HashName("bhxag"), 0x4B3C1B5Bu);
}

TEST_F(ProbeTest, BinaryValueConversions) {
    // One attribute per type, read through every slot.
    struct Case {
        const char* what;
        // Types by number: 1 float, 2 int, 3 hex, 4 bool, 5 string. The number 9 stands for a type
        // the reader does not know, which reads as zero, false and a null string.
        int32_t type;
        int32_t value;  // strings: replaced by the text's offset
        const char* text;
        // A float outside the int range gives INT32_MIN, as 3e9 does. A bool counts as 1 or 0
        // whatever is stored, so 7 reads as 1. Text is read up to the first character that does
        // not fit: " 12.75abc" gives 12.
        int asInt;
        // Hex values convert as unsigned: 0xFF000001 becomes about 4278190081 here, while the same
        // bits read as an int are -16777215.
        float asFloat;
        // Numbers are true when they are not zero, and negative zero counts as zero. Text is true
        // only as "true", so even " 12.75abc" reads as false.
        bool asBool;
        // The text that GetString makes from the value: floats with six decimals, hex as digits
        // without a prefix, strings unchanged. Null means that no string is handed out.
        const char* asString;
    } cases[] = {
        {"float", 1, FloatBits(2.5f), nullptr, 2, 2.5f, true, "2.500000"},
        {"negative float", 1, FloatBits(-2.9f), nullptr, -2, -2.9f, true, "-2.900000"},
        {"huge float", 1, FloatBits(3e9f), nullptr, INT32_MIN, 3e9f, true, "3000000000.000000"},
        {"zero float", 1, FloatBits(-0.0f), nullptr, 0, -0.0f, false, "-0.000000"},
        {"int", 2, -5, nullptr, -5, -5.0f, true, "-5"},
        {"hex", 3, static_cast<int32_t>(0xFF000001u), nullptr, static_cast<int>(0xFF000001u), 4278190081.0f, true,
         "FF000001"},
        {"bool", 4, 7, nullptr, 1, 1.0f, true, "true"},
        {"bool false", 4, 0, nullptr, 0, 0.0f, false, "false"},
        {"string number", 5, 0, " 12.75abc", 12, 12.75f, false, " 12.75abc"},
        {"string true", 5, 0, "true", 0, 0.0f, true, "true"},
        {"string True", 5, 0, "True", 0, 0.0f, false, "True"},
        {"unknown type", 9, 1, nullptr, 0, 0.0f, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinImage bin;
        const int32_t root = bin.Element("Root");
        // The argument is evaluated first, so the text is already in the image when the attribute
        // record that points to it is appended.
        bin.Attribute(root, "v", c.type, c.text ? bin.String(c.text) : c.value);
        const std::string path = Write("v.xmlb", bin.Bytes());

        // Reads one attribute through the element's getters and through the object that Attribute
        // returns, so both ways are held to the same expectations. The text is copied inside Begin
        // rather than kept as a pointer.
        struct Reads : ILoadable {
            void Begin(ILoadable*, IElementLoad* e) override {
                e->GetInt("v", i);
                e->GetFloat("v", f);
                e->GetBool("v", b);
                const char* s = nullptr;
                e->GetString("v", s);
                hasString = s != nullptr;
                if (s) text = s;
                hex = e->GetHex("v");
                attrUInt = e->Attribute("v").AsUInt();
                stdString = e->Attribute("v").AsStdString();
            }
            int i = -1, hex = -1;
            float f = -1;
            bool b = false, hasString = false;
            unsigned attrUInt = 0;
            std::string text, stdString;
        };
        // Static because the local factory cannot reach ordinary locals. The document owns the
        // loader, so the values have to be checked before the document is deleted.
        static Reads* last = nullptr;
        struct Factory {
            static ILoadable* Make() { return last = new Reads(); }
        };
        datatest::ScopedLoader reg("Root", &Factory::Make);
        IDocumentLoad* d = CreateDocumentLoad(path.c_str());
        ASSERT_TRUE(d->Load(path.c_str(), false));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->i, c.asInt);
        EXPECT_EQ(last->hex, c.asInt);
        // The unsigned reading has the same bits as the int: -5 is expected as 4294967291.
        EXPECT_EQ(last->attrUInt, static_cast<unsigned>(c.asInt));
        EXPECT_EQ(last->f, c.asFloat);
        EXPECT_EQ(last->b, c.asBool);
        EXPECT_EQ(last->hasString, c.asString != nullptr);
        if (c.asString) {
            EXPECT_EQ(last->text, c.asString);
            EXPECT_EQ(last->stdString, c.asString);
        }
        delete d;
        last = nullptr;
    }
}

TEST_F(DocumentTest, FormattedNumbersAreNotOverwrittenByAnotherThread) {
    // The first document's loader keeps a formatted number while another
    // thread walks a second document that formats its own.
    BinImage first;
    first.Attribute(first.Element("Keeper"), "v", 1, FloatBits(2.5f));
    BinImage second;
    second.Attribute(second.Element("Other"), "w", 2, 77);
    // These are static so that the local loader classes and the lambda without captures can use
    // them.
    static std::string s_secondPath;
    s_secondPath = Write("second.xmlb", second.Bytes());
    static std::string kept, other;
    struct OtherLoad : ILoadable {
        void Begin(ILoadable*, IElementLoad* e) override {
            const char* s = nullptr;
            e->GetString("w", s);
            other = s ? s : "(null)";
        }
    };
    struct KeeperLoad : ILoadable {
        void Begin(ILoadable*, IElementLoad* e) override {
            const char* s = nullptr;
            e->GetString("v", s);
            // The join makes sure the second walk has formatted its number before s is read again.
            // If both threads wrote to one buffer, s would now show "77" instead of "2.500000".
            std::thread([] { WalkDocument(s_secondPath.c_str()); }).join();
            kept = s ? s : "(null)";
        }
    };
    datatest::ScopedLoader keeper("Keeper", &LoaderRegistration<KeeperLoad>::Make);
    datatest::ScopedLoader otherReg("Other", &LoaderRegistration<OtherLoad>::Make);
    EXPECT_TRUE(WalkDocument(Write("first.xmlb", first.Bytes()).c_str()));
    EXPECT_EQ(other, "77");
    EXPECT_EQ(kept, "2.500000");
}

// The log is compared as a whole, so any further message about the missing file would fail the
// test. The two forms differ in their first words, "Loading:" and "Loading bin:".
TEST_F(DocumentTest, MissingFilesLogOnlyTheLoadingLine) {
    const std::string xml = dir_ / "missing.xml";
    const std::string bin = dir_ / "missing.xmlb";
    {
        datatest::LogCapture log;
        EXPECT_EQ(Trace(xml.c_str(), nullptr), (std::vector<std::string>{"FAILED"}));
        EXPECT_EQ(log.Text(), "Loading:" + xml + "...\n");
    }
    {
        datatest::LogCapture log;
        EXPECT_EQ(Trace(bin.c_str(), nullptr), (std::vector<std::string>{"FAILED"}));
        EXPECT_EQ(log.Text(), "Loading bin:" + bin + "...\n");
    }
    EXPECT_FALSE(WalkDocument(xml.c_str()));
}

// A document without a root element loads successfully and calls no loader, while an empty file
// fails. For the parse error the trace holds nothing but "FAILED": no loader begins, although the
// text opens with a well-formed TestRoot tag.
TEST_F(DocumentTest, XmlEdgeCases) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> trace;
    } cases[] = {
        {"parse error", "<TestRoot><TestNote></TestRoot>", {"FAILED"}},
        {"no root element", "<!-- nothing but a comment -->", {}},
        {"empty file", "", {"FAILED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Trace(Write("e.xml", c.text).c_str(), nullptr), c.trace);
    }
}

TEST_F(DocumentTest, DamagedBinaryDocumentsNeverCrash) {
    // The first three cases are picked out by index at the end of the test, so new ones belong
    // after them.
    std::vector<std::pair<std::string, std::string>> cases;
    cases.push_back({"3 bytes", "_NI"});
    cases.push_back({"magic only", "_NIB"});
    {
        BinImage b;
        b.Record();
        std::string s = b.Bytes();
        // The record behind the magic is intact, so the changed first byte is the sole reason for
        // Load to fail.
        s[0] = 'X';
        cases.push_back({"bad magic", s});
    }
    {
        BinImage b;
        const int32_t root = b.Element("TestRoot");
        // The whole image is 29 bytes long: 4 of magic, 16 of record and 9 for the name with its
        // NUL.
        b.Set(root, 0, 1000);  // child past the end
        cases.push_back({"child past the end", b.Bytes()});
    }
    {
        BinImage b;
        const int32_t root = b.Element("TestRoot");
        b.Set(root, 0, 2);  // inside the magic
        cases.push_back({"child inside the magic", b.Bytes()});
    }
    {
        BinImage b;
        const int32_t root = b.Element("TestRoot");
        // The root names itself as its first child, so each step down would find the same record
        // again.
        b.Set(root, 0, root);  // a child cycle
        cases.push_back({"child cycle", b.Bytes()});
    }
    {
        BinImage b;
        const int32_t root = b.Element("TestRoot");
        const int32_t child = b.Element("TestNote");
        b.Set(root, 0, child);
        // Here the loop is in the sibling link, so the walk would stay on one level instead of
        // going deeper.
        b.Set(child, 1, child);  // a sibling cycle
        cases.push_back({"sibling cycle", b.Bytes()});
    }
    {
        BinImage b;
        const int32_t root = b.Element("TestRoot");
        const int32_t a = b.Attribute(root, "other", 2, 1);
        // TraceLoader asks each element for "name" and "s". Neither is in the chain, so the search
        // does not end by finding a match and has to be stopped in some other way.
        b.Set(a, 0, a);  // an attribute cycle; the loader asks for names that are absent
        cases.push_back({"attribute cycle", b.Bytes()});
    }
    {
        BinImage b;
        const int32_t root = b.Element("TestRoot");
        // The loader reads both "s" and "name", so the offset beyond the end and the negative one
        // on the next line are both looked up during the walk.
        b.Attribute(root, "s", 5, 5000);  // string past the end
        b.Attribute(root, "name", 5, -7);
        const int32_t child = b.Element("TestNote");
        b.Set(root, 0, child);
        b.Set(child, 3, 9999);  // name past the end
        cases.push_back({"strings past the end", b.Bytes()});
    }
    {
        BinImage b;
        const int32_t root = b.Element("TestRoot");
        const int32_t s = b.Attribute(root, "s", 5, 0);
        // The string is added after its attribute record, and the value set afterwards, so that it
        // lies at the very end of the image. Removing the last byte then takes away exactly its
        // NUL.
        b.Set(s, 3, b.String("tail"));
        std::string bytes = b.Bytes();
        bytes.pop_back();  // the last string loses its NUL
        cases.push_back({"last string without NUL", bytes});
    }
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const auto t = Trace(Write("d.xmlb", bytes).c_str(), nullptr);
        // Cases beyond the first three may load or fail; what counts is that the walk comes back
        // with a short trace.
        EXPECT_LT(t.size(), 200u);  // bounded, whatever it walked
    }
    // The first three fail outright.
    EXPECT_EQ(Trace(Write("a.xmlb", cases[0].second).c_str(), nullptr), (std::vector<std::string>{"FAILED"}));
    EXPECT_EQ(Trace(Write("b.xmlb", cases[1].second).c_str(), nullptr), (std::vector<std::string>{"FAILED"}));
    EXPECT_EQ(Trace(Write("c.xmlb", cases[2].second).c_str(), nullptr), (std::vector<std::string>{"FAILED"}));
}

TEST_F(DocumentTest, DamagedLinksEndTheirListAndAreLogged) {
    BinImage b;
    const int32_t root = b.Element("TestRoot");
    const int32_t first = b.Element("TestNote");
    const int32_t second = b.Element("TestNote");
    b.Set(root, 0, first);
    // The links are good up to this point: root to first, first to second. Both damaged links sit
    // in the second TestNote, so the calls before it have to be the usual ones.
    b.Set(first, 1, second);
    b.Set(second, 1, -100);  // a bad sibling link: the list ends here
    // Below the second TestNote the walk meets the root again, and through it both notes, so the
    // same calls repeat at greater depth until the walk is cut.
    b.Set(second, 0, root);  // and a cycle back to the root below the second
    datatest::LogCapture log;
    const std::string path = Write("links.xmlb", b.Bytes());
    std::vector<std::string> calls;
    for (const auto& line : Trace(path.c_str(), nullptr))
        if (line[0] != ' ') calls.push_back(line);
    // The cycle is cut once the walk has used up as many records as the file could hold.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0], "Begin TestRoot parent=null");
    EXPECT_EQ(calls[1], "Begin TestNote parent=TestRoot");
    EXPECT_EQ(calls[2], "End TestNote parent=TestRoot");
    EXPECT_EQ(calls[3], "Begin TestNote parent=TestRoot");
    EXPECT_EQ(calls.back(), "End TestRoot parent=null");
    size_t begins = 0, ends = 0;
    for (const auto& c : calls) (c.rfind("Begin", 0) == 0 ? begins : ends)++;
    // Cutting the walk must not skip an End: loaders that have begun are still closed on the way
    // back up, ending with the root.
    EXPECT_EQ(begins, ends);
    EXPECT_NE(log.Text().find("Damaged binary document:" + path), std::string::npos);
}

TEST_F(DocumentTest, UnnamedBinaryElementHasNoLoaderButItsChildrenAreWalked) {
    BinImage b;
    // Without a name there is nothing to look a factory up by, so the child begins with a null
    // parent although it has an element above it.
    const int32_t root = b.Record();  // name offset -1
    const int32_t child = b.Element("TestNote");
    b.Set(root, 0, child);
    std::vector<std::string> calls;
    for (const auto& line : Trace(Write("u.xmlb", b.Bytes()).c_str(), nullptr))
        if (line[0] != ' ') calls.push_back(line);
    EXPECT_EQ(calls, (std::vector<std::string>{"Begin TestNote parent=null", "End TestNote parent=null"}));
}

TEST_F(DocumentTest, WalkerKeepsItsLoadersUntilDeletedAndPassesItsContext) {
    struct Context : IData {
        int value = 42;
    } context;
    // Static because the local loader class writes through them. The destructor uses "deleted"
    // without a check, so it has to point to a list whenever a document holding Counted loaders is
    // deleted.
    static std::vector<std::string>* deleted = nullptr;
    static IData* seen = nullptr;
    struct Counted : ILoadable {
        void Begin(ILoadable*, IElementLoad* e) override {
            name = e->Attribute("name").AsStdString();
            seen = e->GetDocument()->GetData();
        }
        ~Counted() override { deleted->push_back(name); }
        std::string name;
    };
    datatest::ScopedLoader data("Data", &LoaderRegistration<Counted>::Make);
    datatest::ScopedLoader logo("Logo", &LoaderRegistration<Counted>::Make);
    for (const char* form : {"config.xml", "config.xmlb"}) {
        SCOPED_TRACE(form);
        std::vector<std::string> gone;
        deleted = &gone;
        seen = nullptr;
        // With the filter "Data" the root and the Logo elements are not listed, which leaves
        // exactly two entries.
        IDocumentLoad* d = CreateDocumentLoad(Doc(form).c_str(), "Data");
        d->SetData(&context);
        ASSERT_TRUE(d->Load(Doc(form).c_str(), false));
        EXPECT_EQ(seen, &context);
        // Still empty after Load has returned: the loaders outlive their End calls and go when the
        // document is deleted, in the order in which they were listed.
        EXPECT_TRUE(gone.empty());
        ASSERT_EQ(d->GetLoaders().size(), 2u);
        EXPECT_EQ(d->GetLoaders()[0].name, "Data");
        delete d;
        EXPECT_EQ(gone, (std::vector<std::string>{"data/panels.xml", "data/models.xml"}));
    }
    // Names without a factory are listed with a null loader.
    IDocumentLoad* d = CreateDocumentLoad(Doc("config.xml").c_str());
    ASSERT_TRUE(d->Load(Doc("config.xml").c_str(), false));
    ASSERT_FALSE(d->GetLoaders().empty());
    EXPECT_EQ(d->GetLoaders()[0].name, "Config");
    EXPECT_EQ(d->GetLoaders()[0].loader, nullptr);
    // Without a filter this document also made Counted loaders for its Data and Logo elements.
    // Their destructors need a list to write to, and the one from the loop no longer exists.
    std::vector<std::string> sink;
    deleted = &sink;
    delete d;
    deleted = nullptr;
}

TEST_F(DocumentTest, BinaryLoadersRunInsideTheApplicationLockXmlOnesDoNot) {
    datatest::DataHost app;
    static datatest::DataHost* s_app = nullptr;
    s_app = &app;
    static std::vector<bool>* held = nullptr;
    struct LockProbe : ILoadable {
        // Tries the lock from a second thread, because a thread that already holds a lock may be
        // let in again if the lock is re-entrant. A lock that was free is left at once, so the
        // probe changes nothing for the walk.
        static bool HeldElsewhere() {
            bool taken = false;
            std::thread([&taken] {
                taken = s_app->GetLock().TryEnter();
                if (taken) s_app->GetLock().Leave();
            }).join();
            return !taken;
        }
        void Begin(ILoadable*, IElementLoad*) override { held->push_back(HeldElsewhere()); }
        void End(ILoadable*) override { held->push_back(HeldElsewhere()); }
    };
    datatest::ScopedLoader data("Data", &LoaderRegistration<LockProbe>::Make);
    for (const auto& [form, expected] : {std::pair<const char*, bool>{"small.xml", false}, {"small.xmlb", true}}) {
        SCOPED_TRACE(form);
        std::vector<bool> seen;
        held = &seen;
        EXPECT_TRUE(WalkDocument(Doc(form).c_str()));
        // One Data element gives two entries, the first from Begin and the second from End, so the
        // lock is checked in both calls.
        EXPECT_EQ(seen, (std::vector<bool>{expected, expected}));
    }
    held = nullptr;
}

TEST_F(DocumentTest, BackgroundFlagReachesTheLoaders) {
    for (const char* form : {"small.xml", "small.xmlb"}) {
        // The last argument goes to Load as the background flag, and TraceLoader adds " bg" to its
        // Begin line when the element reports it.
        const auto t = Trace(Doc(form).c_str(), nullptr, nullptr, true);
        EXPECT_NE(std::find(t.begin(), t.end(), "Begin Data parent=null bg"), t.end()) << form;
    }
}

// The extension has to match to the letter, dot included: ".xmlb" alone is enough, while "xmlb"
// and "a.XMLB" are not binary. The documents are created but not loaded, so the paths need not
// exist. IsBinaryDocumentPath and CreateDocumentLoad have to agree on each of them.
TEST(DocumentPath, BinaryFormByExactExtension) {
    struct Case {
        const char* path;
        bool binary;
    } cases[] = {
        {"a.xmlb", true}, {".xmlb", true}, {"data/x.xmlb", true}, {"a.XMLB", false},
        {"a.xml", false}, {"xmlb", false}, {"a.xmlbx", false},    {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBinaryDocumentPath(c.path), c.binary) << c.path;
        IDocumentLoad* d = CreateDocumentLoad(c.path);
        EXPECT_EQ(dynamic_cast<BinDocumentLoad*>(d) != nullptr, c.binary) << c.path;
        delete d;
    }
}

}  // namespace
