// Data files that name data files, and documents nested deeply: a file
// asked for while it is walked on the same thread (a cycle) or while 16 are
// is not opened ("data file nesting:<path>"), and an XML document nested
// deeper than 256 elements is refused before it is parsed ("document too
// deep:<path>"). Both with and without an installed data loader.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Document.h"
#include "core/Loader.h"
#include "core/Loading.h"
#include "platform/sys/Fs.h"
#include "tests/common/TempDir.h"
#include "tests/data/DataTestUtil.h"

namespace {

using datatest::DataHost;
using datatest::ScopedLoader;
using testutil::LogCapture;
using testutil::TempDir;

// "Nest" loads the data file its "name" names; "Leaf" counts its visits.
int g_leaves = 0;
class NestLoader : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad* element) override {
        const char* name = element->Attribute("name").AsString();
        if (name) LoadDataFile(name, nullptr);
    }
};
class LeafLoader : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override { ++g_leaves; }
};

int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class NestingTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        g_leaves = 0;
        start_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(dir_.str()));
        if (GetParam()) host_ = std::make_unique<DataHost>();
    }
    void TearDown() override {
        host_.reset();
        platform::SetWorkingDir(start_);
    }
    // The chain f0.xml -> f1.xml -> ... -> f<n-1>.xml, the last holding a leaf.
    void WriteChain(int n) {
        for (int i = 0; i < n; ++i)
            dir_.Write("f" + std::to_string(i) + ".xml",
                       i + 1 < n ? "<Nest name=\"f" + std::to_string(i + 1) + ".xml\"/>" : "<Leaf/>");
    }

    TempDir dir_;
    std::string start_;
    std::unique_ptr<DataHost> host_;
    LogCapture log_;
    ScopedLoader nest_{"Nest", [] () -> ILoadable* { return new NestLoader; }};
    ScopedLoader leaf_{"Leaf", [] () -> ILoadable* { return new LeafLoader; }};
};

TEST_P(NestingTest, AFileThatNamesItselfIsOpenedOnce) {
    dir_.Write("self.xml", "<Root><Nest name=\"self.xml\"/><Leaf/></Root>");
    EXPECT_TRUE(LoadDataFile("self.xml", nullptr));
    EXPECT_EQ(g_leaves, 1);
    EXPECT_EQ(Count(log_.Text(), "data file nesting:self.xml"), 1) << log_.Text();
}

TEST_P(NestingTest, ATwoFileCycleStopsAtTheFirstRepeat) {
    dir_.Write("a.xml", "<Root><Nest name=\"b.xml\"/><Nest name=\"b.xml\"/><Leaf/></Root>");
    dir_.Write("b.xml", "<Root><Nest name=\"a.xml\"/><Nest name=\"a.xml\"/><Leaf/></Root>");
    EXPECT_TRUE(LoadDataFile("a.xml", nullptr));
    // a, and b twice, each once: nothing multiplies.
    EXPECT_EQ(g_leaves, 3);
    EXPECT_EQ(Count(log_.Text(), "data file nesting:a.xml"), 4) << log_.Text();
}

TEST_P(NestingTest, SixteenLevelsLoadSeventeenDoNot) {
    WriteChain(16);
    EXPECT_TRUE(LoadDataFile("f0.xml", nullptr));
    EXPECT_EQ(g_leaves, 1);
    EXPECT_EQ(Count(log_.Text(), "data file nesting"), 0) << log_.Text();

    WriteChain(17);
    g_leaves = 0;
    EXPECT_TRUE(LoadDataFile("f0.xml", nullptr));
    EXPECT_EQ(g_leaves, 0) << "the 17th file is not opened";
    EXPECT_EQ(Count(log_.Text(), "data file nesting:f16.xml"), 1) << log_.Text();
    // A sibling after a deep chain is at level 2 again.
    EXPECT_TRUE(LoadDataFile("f15.xml", nullptr));
    EXPECT_EQ(g_leaves, 1);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutLoader, NestingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ThroughTheDataLoader" : "Direct";
                         });

// "ThreadNest" puts the file it names on the thread list, then loads it:
// the walk goes to a loading thread, as a configuration's "Thread" element
// before its "Data" does it.
class ThreadNestLoader : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad* element) override {
        const char* name = element->Attribute("name").AsString();
        if (!name || !GetDataLoader()) return;
        GetDataLoader()->AddLoadingFile(name, 1);
        LoadDataFile(name, nullptr);
    }
};

// Counts its visits from any thread.
std::atomic<int> g_threadLeaves{0};
class ThreadLeafLoader : public ILoadable {
public:
    void Begin(ILoadable*, IElementLoad*) override { ++g_threadLeaves; }
};

// A file walked on a loading thread goes on with its starter's chain: one
// whose thread walk names itself (a new thread each time) stops at the
// first repeat instead of starting threads without end.
TEST(ThreadNesting, AFileThatNamesItselfOnAThreadStops) {
    TempDir dir;
    const std::string start = std::filesystem::current_path().string();
    ASSERT_TRUE(platform::SetWorkingDir(dir.str()));
    {
        LogCapture log;
        DataHost host;
        ScopedLoader nest("ThreadNest", [] () -> ILoadable* { return new ThreadNestLoader; });
        ScopedLoader leaf("Leaf", [] () -> ILoadable* { return new ThreadLeafLoader; });
        g_threadLeaves = 0;
        dir.Write("self.xml", "<Config><ThreadNest name=\"self.xml\"/><Leaf/></Config>");
        dir.Write("a.xml", "<Config><ThreadNest name=\"b.xml\"/><Leaf/></Config>");
        dir.Write("b.xml", "<Config><ThreadNest name=\"a.xml\"/><Leaf/></Config>");
        EXPECT_TRUE(LoadDataFile("self.xml", nullptr));
        WaitForLoadingThreads();
        EXPECT_EQ(Count(log.Text(), "data file nesting:self.xml"), 1) << log.Text();
        EXPECT_EQ(g_threadLeaves.load(), 1);
        EXPECT_TRUE(LoadDataFile("a.xml", nullptr));
        WaitForLoadingThreads();
        EXPECT_EQ(Count(log.Text(), "data file nesting:a.xml"), 1) << log.Text();
        EXPECT_EQ(g_threadLeaves.load(), 3) << "a.xml, then b.xml on a thread, then a.xml refused";
        EXPECT_EQ(Count(log.Text(), "can't load data"), 0) << log.Text();
    }
    ResetLoadingState();
    platform::SetWorkingDir(start);
}

class DepthTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_leaves = 0;
        start_ = std::filesystem::current_path().string();
        ASSERT_TRUE(platform::SetWorkingDir(dir_.str()));
    }
    void TearDown() override { platform::SetWorkingDir(start_); }
    TempDir dir_;
    std::string start_;
    LogCapture log_;
    ScopedLoader leaf_{"Leaf", [] () -> ILoadable* { return new LeafLoader; }};
};

TEST_F(DepthTest, TwoHundredFiftySixElementsParseTwoHundredFiftySevenDoNot) {
    // Binary bytes hold '<' bytes as often as any other: a pack's bytes
    // would count as deep nesting.
    const std::string binary = std::string("QHPK\x02\0\0\0", 8) + Repeat(std::string("<\x01\xFE\0>", 5), 300);
    struct Case {
        const char* why;
        std::string text;
        bool loads;
        const char* line;  // the refusal's log line, "" when none
    } cases[] = {
        {"256 deep", Repeat("<Leaf>", 256) + Repeat("</Leaf>", 256), true, ""},
        {"257 deep", Repeat("<Leaf>", 257) + Repeat("</Leaf>", 257), false, "document too deep:deep.xml"},
        {"257 deep, never closed", Repeat("<Leaf>", 257), false, "document too deep:deep.xml"},
        {"200,000 deep", Repeat("<a>", 200000), false, "document too deep:deep.xml"},
        {"257 deep after a byte-order mark and a line feed", "\xEF\xBB\xBF\n" + Repeat("<Leaf>", 257), false,
         "document too deep:deep.xml"},
        {"1,000 empty elements side by side", "<Leaf>" + Repeat("<Leaf/>", 1000) + "</Leaf>", true, ""},
        {"closing tags count down", Repeat("<Leaf><Leaf></Leaf></Leaf>", 300), true, ""},
        {"'<' in a comment", "<Leaf><!--" + Repeat("<a>", 300) + "--></Leaf>", true, ""},
        {"'<' in quoted values", "<Leaf v=\"" + Repeat("<a>", 300) + "\" w='" + Repeat("<b>", 300) + "'/>", true, ""},
        {"'<' in CDATA", "<Leaf><![CDATA[" + Repeat("<a>", 300) + "]]></Leaf>", true, ""},
        {"'<' in a declaration", "<?xml version=\"1.0\"?><!DOCTYPE x><Leaf/>", true, ""},
        // Bytes that are no document at all say so, deep or not.
        {"binary bytes full of '<'", binary, false, "not a document:deep.xml"},
        {"a control byte before deep markup", "\x01" + Repeat("<a>", 300), false, "not a document:deep.xml"},
        {"binary bytes without '<'", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false,
         "not a document:deep.xml"},
        {"plain text", "just some words\n", false, "not a document:deep.xml"},
        {"a NUL inside the markup", std::string("<Leaf>\0</Leaf>", 14), false, "not a document:deep.xml"},
    };
    const std::vector<std::string> lines = {"document too deep:deep.xml", "not a document:deep.xml"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        dir_.Write("deep.xml", c.text);
        const std::string before = log_.Text();
        EXPECT_EQ(WalkDocument("deep.xml"), c.loads);
        for (const std::string& line : lines) {
            const int logged = Count(log_.Text(), line) - Count(before, line);
            EXPECT_EQ(logged, line == c.line ? 1 : 0) << line;
        }
    }
}

// A binary document without its magic or its root record is no document.
TEST_F(DepthTest, ABinaryDocumentWithoutItsMagicIsNoDocument) {
    for (const std::string& bytes : {std::string("_NIB"), std::string(24, 'x'), std::string()}) {
        SCOPED_TRACE(bytes);
        dir_.Write("bad.xmlb", bytes);
        const std::string before = log_.Text();
        EXPECT_FALSE(WalkDocument("bad.xmlb"));
        EXPECT_EQ(Count(log_.Text(), "not a document:bad.xmlb") - Count(before, "not a document:bad.xmlb"), 1);
    }
}

}  // namespace
