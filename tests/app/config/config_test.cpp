// The configuration file's elements, data files and loading threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "core/Hash.h"
#include "tests/app/config/ConfigFixture.h"

namespace configtest {
namespace {

// A binary document: root "Config" with one child <Rec id="bin"/>.
std::string BinaryDocument() {
    // The offsets count from the start of the file: 4 bytes of tag, then three records of four
    // 32-bit words (16 bytes each) at 4, 20 and 36, so the strings begin at 4 + 48 = 52. "Config"
    // with its null takes 7 bytes, putting "Rec" at 59, and "Rec" takes 4, putting "bin" at 63.
    // 0xFFFFFFFF stands where a record has no link. Changing a name or adding a record moves every
    // later offset.
    std::string b = "_NIB";
    auto put = [&b](uint32_t v) { datatest::PutU32(b, v); };
    put(20), put(0xFFFFFFFFu), put(0xFFFFFFFFu), put(52);                       // root at 4
    put(0xFFFFFFFFu), put(0xFFFFFFFFu), put(36), put(59);                       // Rec at 20
    put(0xFFFFFFFFu), put(HashName("id")), put(5), put(63);                     // id at 36
    // The length is given because the text holds null bytes: 7 + 4 + 4 = 15. Without it the string
    // would end after "Config".
    b += std::string("Config\0Rec\0bin\0", 15);
    return b;
}

TEST_F(ConfigTest, InitialisationSetsFaderLanguageAndOnline) {
    struct Case {
        std::string attributes;
        float fade;
        std::string language;
        bool online;
    };
    // A fader of 0 or below gives the default of 3 seconds, while 2 is taken as it is. The last
    // case also shows that a missing online attribute turns the flag off again after the case
    // before set it.
    const std::vector<Case> cases{
        {R"(fader="0")", 3.0f, "EN", false},
        {R"(fader="-1" online="true")", 3.0f, "EN", true},
        {R"(fader="2" local="FR")", 2.0f, "FR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A value no case expects, so "EN" must come from the load and not from an earlier
        // setting.
        app_->SetLanguage("XX");
        ASSERT_TRUE(app_->LoadData(Config("<Initialisation " + c.attributes + "/>").c_str()));
        EXPECT_FLOAT_EQ(MusicManager::Instance()->GetFadeTime(), c.fade);
        EXPECT_STREQ(app_->GetLanguage(), c.language.c_str());
        EXPECT_EQ(app_->IsOnline(), c.online);
    }
}

TEST_F(ConfigTest, ShortLanguageCodeIsPutIntoPathsAsItIs) {
    Write("lang/e/d.xml", "<D>" + Rec("e") + "</D>");
    // A decoy: this path would be reached if the one-letter code overwrote just the first letter
    // of "EN". The correct result turns lang/%%/d.xml into lang/e/d.xml.
    Write("lang/eN/d.xml", "<D>" + Rec("wrong") + "</D>");
    ASSERT_TRUE(app_->LoadData(Config(R"(<Initialisation local="e"/><Data name="lang/%%/d.xml"/>)").c_str()));
    EXPECT_STREQ(app_->GetLanguage(), "e");
    EXPECT_EQ(Record().Ids(), std::vector<std::string>{"e"});
}

TEST_F(ConfigTest, DataFilesByNameAndWalker) {
    // The two names differ in case alone, so the test needs a file system that tells them apart.
    // The upper-case ending is read as XML text, the lower-case one as a binary document.
    Write("text.XMLB", "<D>" + Rec("xml") + "</D>");
    Write("text.xmlb", "<D>" + Rec("never") + "</D>");  // XML text where a binary document belongs
    Write("real.xmlb", BinaryDocument());
    ASSERT_TRUE(app_->LoadData(Config(R"(<Data name="missing.xml"/><Data name="text.XMLB"/><Data name="text.xmlb"/>)"
                                      R"(<Data name="real.xmlb"/><Data/>)" +
                                      Rec("after"))
                                   .c_str()));
    // The final "after" shows that neither a failed file nor a Data element without a name ends
    // the walk, and LoadData still returns true.
    EXPECT_EQ(Record().Ids(), (std::vector<std::string>{"xml", "bin", "after"}));
    const std::string log = Log();
    EXPECT_NE(log.find("can't load data:missing.xml"), std::string::npos);
    EXPECT_NE(log.find("can't load data:text.xmlb"), std::string::npos);
    EXPECT_EQ(Occurrences(log, "can't load data:"), 2u) << log;
}

TEST_F(ConfigTest, ThreadedFileIsWalkedOnItsOwnThreadOnce) {
    // The Block comes first, so the thread can't record "t" until the test releases it.
    Write("t.xml", "<D><Block/>" + Rec("t") + "</D>");
    // LoadData answers before the thread has read anything.
    ASSERT_TRUE(app_->LoadData(Config(R"(<Thread name="t.xml" val="1"/><Data name="t.xml"/>)").c_str()));
    EXPECT_GE(GetLoadingThreadCount(), 1);
    EXPECT_TRUE(Record().Ids().empty());
    // The entry is already off the list once its thread has been started, which is why the second
    // load of this name runs on the calling thread.
    EXPECT_TRUE(app_->GetLoadingFiles().empty());
    // The released flag stays set, so the Block in the second load passes straight through instead
    // of holding up the main thread.
    Record().Release();
    // The predicate reads visits directly because WaitUntil already holds the lock; calling
    // Visits() or Ids() here would lock the same mutex twice.
    ASSERT_TRUE(Record().WaitUntil([] { return Record().visits.size() == 1; }));
    WaitForThreads();
    // The same name again: on the calling thread.
    ASSERT_TRUE(app_->LoadData("t.xml"));
    const std::vector<Visit> visits = Record().Visits();
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_FALSE(visits[0].mainThread);
    EXPECT_TRUE(visits[0].background);
    EXPECT_TRUE(visits[1].mainThread);
    EXPECT_FALSE(visits[1].background);
}

TEST_F(ConfigTest, ThreadCountIsRaisedBeforeTheThreadRuns) {
    Write("t.xml", "<D><Block/></D>");
    // Registering a file starts nothing, so the count is still 0 on the next line.
    app_->AddLoadingFile("t.xml", 5);
    EXPECT_EQ(GetLoadingThreadCount(), 0);
    ASSERT_TRUE(app_->LoadData("t.xml"));
    // The Block keeps the thread from ending, so this can't already have dropped back to 0. The
    // second check, made inside the Block, shows that the running thread doesn't add itself again.
    EXPECT_EQ(GetLoadingThreadCount(), 1);
    ASSERT_TRUE(Record().WaitUntil([] { return Record().blockEntered; }));
    EXPECT_EQ(GetLoadingThreadCount(), 1);
    Record().Release();
    WaitForThreads();
    EXPECT_EQ(GetLoadingThreadCount(), 0);
    // After the phase the count runs from -1 to 0 and back.
    SetLoadingThreadCount(-1);
    // Clears the released flag so the Block holds again; otherwise the thread could finish and
    // lower the count before it is checked.
    Record().Reset();
    app_->AddLoadingFile("t.xml", 5);
    ASSERT_TRUE(app_->LoadData("t.xml"));
    EXPECT_EQ(GetLoadingThreadCount(), 0);
    // WaitForThreads would return at once with a count of 0, so the loop below waits for -1
    // itself.
    Record().Release();
    while (GetLoadingThreadCount() != -1) std::this_thread::yield();
}

// Two threaded files of weights 10 and 20 list 10 and 20 keyframe animation
// files; every "Animation" walked on a loading thread is one step.
TEST_F(ConfigTest, ProgressCountsAnimationsOfBothThreads) {
    Write("fade.xml", R"(<Splines><Spline type="alpha"><Point t="0" x="0"/><Point t="1" x="FF000000"/></Spline></Splines>)");
    // The optional Block stands before the animations, so a held file has counted none of them.
    // The Rec stands last, so its visit means that all n have been walked.
    auto list = [](int n, const std::string& id, bool block) {
        std::string s = block ? "<Animations><Block/>" : "<Animations>";
        for (int i = 0; i < n; ++i) s += R"(<Animation name="fade.xml"/>)";
        return s + Rec(id) + "</Animations>";
    };
    Write("ten.xml", list(10, "ten", false));
    Write("twenty.xml", list(20, "twenty", true));
    ASSERT_TRUE(app_->LoadData(Config(R"(<Thread name="ten.xml" val="10"/><Thread name="twenty.xml" val="20"/>)"
                                      R"(<Data name="ten.xml"/><Data name="twenty.xml"/>)")
                                   .c_str()));
    // The one visit must be "ten", as the other thread is held. That makes 10 steps out of a total
    // weight of 10 + 20, and releasing the second thread brings it to 30 of 30.
    ASSERT_TRUE(Record().WaitUntil([] { return Record().visits.size() == 1; }));
    EXPECT_FLOAT_EQ(GetLoadingProgress(), 10.0f / 30.0f);
    Record().Release();
    ASSERT_TRUE(Record().WaitUntil([] { return Record().visits.size() == 2; }));
    EXPECT_FLOAT_EQ(GetLoadingProgress(), 1.0f);
    WaitForThreads();
    EXPECT_FLOAT_EQ(GetLoadingProgress(), 1.0f);
    EXPECT_EQ(Log().find("not found"), std::string::npos) << Log();
}

TEST_F(ConfigTest, ProgressWithoutThreadsIsComplete) {
    // With no weights registered, progress is 1 rather than a division by zero.
    EXPECT_FLOAT_EQ(GetLoadingProgress(), 1.0f);
    ASSERT_TRUE(app_->LoadData(Config(Rec("a")).c_str()));
    EXPECT_FLOAT_EQ(GetLoadingProgress(), 1.0f);
}

TEST_F(ConfigTest, ProgressIsCompletedWhenTheLastThreadEnds) {
    Write("short.xml", "<D><Block/></D>");  // weight 10, nothing counted
    ASSERT_TRUE(app_->LoadData(Config(R"(<Thread name="short.xml" val="10"/><Data name="short.xml"/>)").c_str()));
    // The thread is held with 0 of 10 steps done. The file has no Animation to count, so the later
    // 1.0 comes from the thread's end.
    EXPECT_FLOAT_EQ(GetLoadingProgress(), 0.0f);
    Record().Release();
    WaitForThreads();
    EXPECT_FLOAT_EQ(GetLoadingProgress(), 1.0f);
}

TEST_F(ConfigTest, FailingThreadedFileIsLoggedOnce) {
    // LoadData succeeds because the file is opened on the loading thread; the log can be checked
    // once that thread has ended.
    ASSERT_TRUE(app_->LoadData(Config(R"(<Thread name="gone.xml" val="3"/><Data name="gone.xml"/>)").c_str()));
    WaitForThreads();
    EXPECT_EQ(Occurrences(Log(), "can't load data:gone.xml"), 1u) << Log();
}

TEST_F(ConfigTest, VersionLineNamesApplicationVersionAndLanguage) {
    EXPECT_EQ(GetConfigVersionMajor(), 0);
    EXPECT_EQ(GetConfigVersionMinor(), 1);
    // Set before the load because the version line is written during the walk, with the language
    // of that moment.
    app_->SetLanguage("EN");
    ASSERT_TRUE(app_->LoadData(Config(R"(<Version major="1" minor="0"/>)").c_str()));
    EXPECT_EQ(GetConfigVersionMajor(), 1);
    EXPECT_EQ(GetConfigVersionMinor(), 0);
    EXPECT_NE(Log().find("Application:Quillhart 1.0 EN"), std::string::npos) << Log();
}

TEST_F(ConfigTest, FirstPassThatCannotReadTheFileFails) {
    // Cut off inside a tag, so it can't be parsed, while the second path doesn't exist. Both must
    // give the same error text, and the half-read Logo must not be kept.
    Write("Data/config.xml", "<Config><Logo name=\"x\"");
    for (const char* path : {"Data/config.xml", "Data/none.xml"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(app_->LoadConfig(path, true));
        EXPECT_STREQ(app_->GetErrorText(), (std::string("can't load:") + path).c_str());
        EXPECT_TRUE(app_->GetLogos().empty());
    }
}

}  // namespace
}  // namespace configtest
