#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Pack.h"
#include "tests/common/ShellQuote.h"
#include "tests/common/TempDir.h"

namespace {

using testutil::Quote;

std::string Source(const std::string& name) { return std::string(QH_SOURCE_DIR) + "/" + name; }
std::string Fixture(const std::string& name) {
    return std::string(QH_BINARY_DIR) + "/tests/fixtures/data/" + name;
}

class ToolsTest : public ::testing::Test {
protected:
    // Runs a tool with its output in files; true when it exits with 0.
    bool Run(const char* tool, const std::string& args) {
        const std::string command = Quote(tool) + " " + args + " >" + Quote(out_) + " 2>" + Quote(err_);
        return std::system(command.c_str()) == 0;
    }
    std::string Out() const { return testutil::ReadFile(out_); }
    std::string Err() const { return testutil::ReadFile(err_); }

    testutil::TempDir dir_;
    std::string out_ = dir_ / "stdout.txt";
    std::string err_ = dir_ / "stderr.txt";
};

TEST_F(ToolsTest, QhpackIsDeterministic) {
    const std::string a = Source("tests/fixtures/data/files/data/a.txt");
    const std::string longText = Source("tests/fixtures/data/files/data/long.txt");
    for (const char* code : {"", "--code "}) {
        SCOPED_TRACE(*code ? "coded" : "stored");
        const std::string first = dir_ / "first.dat";
        const std::string second = dir_ / "second.dat";
        ASSERT_TRUE(Run(QHPACK_EXE, "-o " + Quote(first) + " " + code + "data/a.txt=" + Quote(a) +
                                        " Data/Long.txt=" + Quote(longText)))
            << Err();
        // The same inputs in another order give the same bytes.
        ASSERT_TRUE(Run(QHPACK_EXE, "-o " + Quote(second) + " " + code + "data\\\\long.txt=" + Quote(longText) +
                                        " data/a.txt=" + Quote(a)))
            << Err();
        const std::string bytes = testutil::ReadFile(first);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, testutil::ReadFile(second));
        ASSERT_TRUE(Run(QHPACK_EXE, "--extract " + Quote(first) + " DATA/LONG.TXT")) << Err();
        EXPECT_EQ(Out(), testutil::ReadFile(longText));
    }
}

TEST_F(ToolsTest, QhpackListsADirPack) {
    const std::string pack = dir_ / "tree.dat";
    ASSERT_TRUE(Run(QHPACK_EXE, "-o " + Quote(pack) + " --dir " + Quote(Source("tests/fixtures/data/tree")))) << Err();
    ASSERT_TRUE(Run(QHPACK_EXE, "--list " + Quote(pack))) << Err();
    EXPECT_EQ(Out(), "readme.txt\ndata/one.txt\ndata/sub/two.txt\n");
    EXPECT_EQ(testutil::ReadFile(pack), testutil::ReadFile(Fixture("tree.dat")));  // what qh_pack made
}

TEST_F(ToolsTest, QhpackAppendsToAnExecutableWithoutTheMarker) {
    const std::string a = Source("tests/fixtures/data/files/data/a.txt");
    const std::string clean = dir_.Write("clean.exe", std::string(300, 'P') + "ACKFIL");
    const std::string out = dir_ / "game.exe";
    ASSERT_TRUE(Run(QHPACK_EXE, "-o " + Quote(out) + " --append-to " + Quote(clean) + " data/a.txt=" + Quote(a)))
        << Err();
    const std::string bytes = testutil::ReadFile(out);
    EXPECT_EQ(bytes.substr(0, 306), testutil::ReadFile(clean));
    EXPECT_EQ(bytes.substr(306, 8), file::PackMarker());
    ASSERT_TRUE(Run(QHPACK_EXE, "--extract " + Quote(out) + " data/a.txt")) << Err();
    EXPECT_EQ(Out(), "hello\n");

    // An executable that already holds the marker would hide the pack behind it.
    const std::string marked = dir_.Write("marked.exe", "abc" + file::PackMarker() + "xyz");
    const std::string refused = dir_ / "refused.exe";
    EXPECT_FALSE(Run(QHPACK_EXE, "-o " + Quote(refused) + " --append-to " + Quote(marked) + " data/a.txt=" + Quote(a)));
    EXPECT_NE(Err().find("marker"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(ToolsTest, QhpackRefusesNamesThatFoldTogether) {
    const std::string a = Source("tests/fixtures/data/files/data/a.txt");
    const std::string out = dir_ / "x.dat";
    EXPECT_FALSE(Run(QHPACK_EXE, "-o " + Quote(out) + " Data/A.txt=" + Quote(a) + " data\\\\a.TXT=" + Quote(a)));
    EXPECT_NE(Err().find("data/a.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(Run(QHPACK_EXE, "-o " + Quote(out) + " x=" + Quote(dir_ / "missing.txt")));
    EXPECT_FALSE(Run(QHPACK_EXE, "--extract " + Quote(Fixture("single.dat")) + " data/b.txt"));
    EXPECT_FALSE(Run(QHPACK_EXE, "--bogus"));
}

TEST_F(ToolsTest, QhxmlbDumpsAFixture) {
    ASSERT_TRUE(Run(QHXMLB_EXE, "--dump " + Quote(Fixture("docs/small.xmlb")))) << Err();
    EXPECT_EQ(Out(), "0 Config\n1 Data\n1 Data 0x37C50067 string x.xml\n");
    ASSERT_TRUE(Run(QHXMLB_EXE, "--dump " + Quote(Fixture("docs/config.xmlb")))) << Err();
    const std::string dump = Out();
    EXPECT_NE(dump.find("1 Initialisation\n"), std::string::npos);
    EXPECT_NE(dump.find("1 Initialisation 0x"), std::string::npos);
    EXPECT_NE(dump.find(" float 2.5\n"), std::string::npos);   // fader
    EXPECT_NE(dump.find(" bool true\n"), std::string::npos);   // online
    EXPECT_NE(dump.find("2 Logo\n"), std::string::npos);       // the nested logo
    EXPECT_NE(dump.find(" int 10\n"), std::string::npos);      // the thread's weight
}

TEST_F(ToolsTest, QhxmlbRejectsBadInput) {
    const std::string types = dir_.Write("types.txt", "Data name strange\n");
    const std::string xml = dir_.Write("c.xml", "<Config><Data name=\"x\"/></Config>");
    EXPECT_FALSE(Run(QHXMLB_EXE, "--types " + Quote(types) + " " + Quote(xml) + " " + Quote(dir_ / "c.xmlb")));
    EXPECT_NE(Err().find("types.txt:1"), std::string::npos);
    const std::string broken = dir_.Write("broken.xml", "<Config><Data></Config>");
    EXPECT_FALSE(Run(QHXMLB_EXE, "--types " + Quote(Source("tools/xmlb-types.txt")) + " " + Quote(broken) + " " +
                                     Quote(dir_ / "b.xmlb")));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "b.xmlb"));
    EXPECT_FALSE(Run(QHXMLB_EXE, "--dump " + Quote(dir_.Write("short.xmlb", "_NIB"))));
}

}  // namespace
