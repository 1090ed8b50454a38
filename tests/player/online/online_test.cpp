// The score client without a network: the request document and its
// scrambling, the reply's checks, the server address checks, the tables and
// the frame's poll.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "tests/player/online/OnlineFixture.h"

namespace {

using testutil::OnlineTest;
using testutil::ReplyDocument;
using testutil::ScrambledReply;

// The byte-exact test depends on these values: a longer name or a different id changes the
// expected text and both sizes.
OnlineSender Anna() {
    OnlineSender sender;
    sender.application = "Quillhart";
    sender.name = u"Anna";
    sender.id = 1;
    sender.copyNumber = 0;
    return sender;
}

// One entry in the mode "m0". Its name does not appear in the document, where a Player element
// carries just the score and the id; the player's name is sent once, as sender_name.
OnlineTable UploadOf(int32_t score, int32_t id) {
    OnlineTable table;
    table["m0"].push_back(OnlineEntry{u"Anna", score, id});
    return table;
}

// Pins the request down to its white space, including the blank before the tab of the closing Mode
// tag. A tidier layout would be a different request.
TEST(OnlineRequest, TheDayRequestOfAnnaIsByteExact) {
    const std::string document = OnlineWininet::BuildDocument(Anna(), "Day", "demo", 0, UploadOf(50, 1));
    EXPECT_EQ(document,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<HighestScores application=\"Quillhart\" sender_name=\"Anna\" sender_id=\"1\" modes=\"1\" "
              "extracts=\"Day\" birthmark=\"demo\" copy_number=\"0\" betta_mark=\"0\">\n"
              "\t<Mode name=\"m0\" length=\"1\">\n"
              "\t\t<Player score=\"50\" id=\"1\"/>\n"
              " \t</Mode>\n"
              "</HighestScores>\n");
    EXPECT_EQ(document.size(), 272u);
    const std::string body = OnlineWininet::BuildRequest(Anna(), "Day", "demo", 0, UploadOf(50, 1));
    // Two hex digits for each of the 272 bytes make 544, and the prefix "dat=" adds 4.
    EXPECT_EQ(body.size(), 548u);
    EXPECT_EQ(body.substr(0, 16), "dat=0101472D2D62");
    EXPECT_EQ(OnlineWininet::Scramble("<a/>\n"), "015F107E4B");
}

// Scrambling doubles the length and Unscramble restores the text exactly, whatever the bytes are.
TEST(OnlineRequest, ScramblingIsUpperCaseHexAndUndoesItself) {
    const std::string document = OnlineWininet::BuildDocument(Anna(), "All", "demo", 0, UploadOf(70, 3));
    const std::string body = OnlineWininet::BuildRequest(Anna(), "All", "demo", 0, UploadOf(70, 3));
    ASSERT_EQ(body.size(), 4 + 2 * document.size());
    EXPECT_EQ(body.substr(0, 4), "dat=");
    EXPECT_EQ(body.find_first_not_of("0123456789ABCDEF", 4), std::string::npos);
    std::string back;
    // Unscramble expects bare hex digits, so the four characters of "dat=" are cut off first.
    ASSERT_TRUE(OnlineWininet::Unscramble(body.substr(4), &back));
    EXPECT_EQ(back, document);
    // Every byte value survives, and after 256 bytes the key is back at its start.
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // Byte 256 is a second zero after the one at index 0. With the key back at its start, both
    // must scramble to the same digits.
    all += '\0';
    const std::string scrambled = OnlineWininet::Scramble(all);
    // Byte 256 begins at digit 512, as every byte takes two digits.
    EXPECT_EQ(scrambled.substr(512, 2), "3D");
    EXPECT_EQ(scrambled.substr(0, 2), "3D");
    // The target still holds the earlier document, so this also shows that Unscramble replaces the
    // content and does not append to it.
    ASSERT_TRUE(OnlineWininet::Unscramble(scrambled, &back));
    EXPECT_EQ(back, all);
}

// With nothing to upload the request is still a whole document: it counts zero modes and names the
// period it asks for.
TEST(OnlineRequest, AnEmptyUploadHasNoMode) {
    const std::string document = OnlineWininet::BuildDocument(Anna(), "Week", "demo", 0, OnlineTable{});
    EXPECT_NE(document.find("modes=\"0\""), std::string::npos);
    EXPECT_EQ(document.find("<Mode"), std::string::npos);
    EXPECT_NE(document.find("extracts=\"Week\""), std::string::npos);
}

// The markup characters are checked by parsing the document again, so the test does not depend on
// which entity spelling is used. Characters that are replaced cannot be read back and are compared
// as raw bytes further down.
TEST(OnlineRequest, ValuesAreEscapedAndReadBack) {
    OnlineSender sender = Anna();
    sender.name = u"A\"B<C&";
    sender.application = "App'>";
    const std::string document = OnlineWininet::BuildDocument(sender, "Day", "b&m", 0, UploadOf(50, 1));
    TiXmlDocument xml;
    xml.Parse(document.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // Fatal, because a document that failed to parse may have no root to take attributes from.
    ASSERT_FALSE(xml.Error()) << xml.ErrorDesc();
    const TiXmlElement* root = xml.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("sender_name"), "A\"B<C&");
    EXPECT_STREQ(root->Attribute("application"), "App'>");
    EXPECT_STREQ(root->Attribute("birthmark"), "b&m");

    struct Case {
        std::u16string name;
        const char* written;
    };
    // Half a surrogate pair becomes U+FFFD, which is EF BF BD in UTF-8, while the full pair D83D
    // DE00 is U+1F600 and takes four bytes. A control character turns into one question mark, so
    // the number of characters stays the same.
    const Case cases[] = {
        {u"a\tb\nc", "a?b?c"},                      // control characters
        {u"x\x7Fy\x85z", "x?y?z"},                  // DEL and the second control set
        {u"\xD800x", "\xEF\xBF\xBDx"},              // a lone high surrogate
        {u"y\xDC00", "y\xEF\xBF\xBD"},              // a lone low surrogate
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},      // a pair is one character
        {u"\x00E9t\x00E9", "\xC3\xA9t\xC3\xA9"},    // UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        sender.name = c.name;
        const std::string text = OnlineWininet::BuildDocument(sender, "Day", "", 0, OnlineTable{});
        // The quotes around the expected value make the match cover the whole attribute and not
        // just a part of it.
        EXPECT_NE(text.find(std::string("sender_name=\"") + c.written + "\""), std::string::npos) << text;
    }
}

TEST(OnlineRequest, ThePeriodNames) {
    EXPECT_STREQ(OnlineWininet::PeriodName(1), "All");
    EXPECT_STREQ(OnlineWininet::PeriodName(2), "Month");
    EXPECT_STREQ(OnlineWininet::PeriodName(3), "Week");
    EXPECT_STREQ(OnlineWininet::PeriodName(4), "Day");
    // Numbers outside 1 to 4 fall back to "All", so the function yields a usable name for 0 and 9
    // as well.
    EXPECT_STREQ(OnlineWininet::PeriodName(0), "All");
    EXPECT_STREQ(OnlineWininet::PeriodName(9), "All");
}

// ParseReply has three verdicts. A reply is ignored when it is empty, too long or not hex,
// rejected when it unscrambles but the document is unacceptable, and read otherwise. The copy
// number stays 0 unless the reply was read.
TEST(OnlineReplyCheck, RepliesAreJudgedBeforeAnythingIsRead) {
    const std::string good = ScrambledReply(ReplyDocument("Quillhart", "5"));
    std::string lower = good;
    // The digits are accepted in either case, although Scramble itself writes upper case.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string nested = "<HighestScores application=\"Quillhart\" copy_number=\"5\">";
    for (int i = 0; i < 40000; ++i) nested += "<a>";  // left open: the reply stays under the cap
    // The root counts as the first level, so fifteen nested elements reach exactly the permitted
    // depth of 16.
    std::string sixteen = "<HighestScores application=\"Quillhart\" copy_number=\"5\">";
    for (int i = 0; i < 15; ++i) sixteen += "<a>";
    for (int i = 0; i < 15; ++i) sixteen += "</a>";
    sixteen += "</HighestScores>";
    // One element more than above, which makes 17 levels. Together the two documents pin the limit
    // from both sides.
    std::string seventeen = "<HighestScores application=\"Quillhart\">";
    for (int i = 0; i < 16; ++i) seventeen += "<a>";
    for (int i = 0; i < 16; ++i) seventeen += "</a>";
    seventeen += "</HighestScores>";

    // refusal: what the reply's refusal says ("" when nothing is refused).
    struct Case {
        const char* what;
        std::string reply;
        OnlineReply::Kind kind;
        int32_t copyNumber;
        std::string refusal;
    };
    // The common end of the copy number refusals; the upper bound is the largest int32_t. A 0 is
    // outside the range but is not refused, since it means that no number was handed out.
    const std::string range = " is not a number from 1 to 2147483647";
    // The reply over the cap has 262146 characters, an even count of valid digits, so nothing but
    // its length can refuse it. The "Z" shows that an odd last character is dropped without being
    // checked. The application with the control byte has 62 characters; its refusal quotes the
    // first 40, "A?" and 38 times "b", and then adds dots.
    const Case cases[] = {
        {"good", good, OnlineReply::kRead, 5, ""},
        {"lower-case hex", lower, OnlineReply::kRead, 5, ""},
        {"a last odd character", good + "Z", OnlineReply::kRead, 5, ""},
        {"empty", "", OnlineReply::kIgnored, 0, "empty"},
        {"HTML", "<html><body>Not here</body></html>", OnlineReply::kIgnored, 0,
         "not scrambled text (a character that is no hex digit)"},
        {"the request's prefix", "dat=" + good, OnlineReply::kIgnored, 0,
         "not scrambled text (a character that is no hex digit)"},
        {"a NUL", good.substr(0, 10) + std::string(1, '\0') + good.substr(11), OnlineReply::kIgnored, 0,
         "not scrambled text (a character that is no hex digit)"},
        {"over the cap", std::string(256 * 1024 + 2, '0'), OnlineReply::kIgnored, 0, "longer than 262144 bytes"},
        {"not XML", ScrambledReply("just some text"), OnlineReply::kRejected, 0,
         "bad XML: Error document empty."},
        {"broken XML", ScrambledReply("<HighestScores application=\"Quillhart\" copy_number=\"5\"><Mode>"),
         OnlineReply::kRejected, 0, "bad XML: Error reading"},
        {"only a comment", ScrambledReply("<!-- nothing -->"), OnlineReply::kRejected, 0, "no root element"},
        {"another root", ScrambledReply("<Scores application=\"Quillhart\" copy_number=\"5\"/>"),
         OnlineReply::kRejected, 0, "the root element is \"Scores\", not \"HighestScores\""},
        {"another application", ScrambledReply(ReplyDocument("Other", "5")), OnlineReply::kRejected, 0,
         "for another application: \"Other\""},
        {"an application with control bytes", ScrambledReply(ReplyDocument("A\x01" + std::string(60, 'b'), "5")),
         OnlineReply::kRejected, 0, "for another application: \"A?" + std::string(38, 'b') + "...\""},
        {"no application", ScrambledReply("<HighestScores copy_number=\"5\"/>"), OnlineReply::kRejected, 0,
         "no \"application\""},
        {"40000 nested", ScrambledReply(nested), OnlineReply::kRejected, 0, "nested deeper than 16 elements"},
        {"16 deep", ScrambledReply(sixteen), OnlineReply::kRead, 5, ""},
        {"17 deep", ScrambledReply(seventeen), OnlineReply::kRejected, 0, "nested deeper than 16 elements"},
        {"not UTF-8", ScrambledReply("<HighestScores application=\"Quillhart\">\xC0\xAF</HighestScores>"),
         OnlineReply::kRejected, 0, "not UTF-8 text"},
        {"copy number abc", ScrambledReply(ReplyDocument("Quillhart", "abc")), OnlineReply::kRead, 0,
         "the copy number \"abc\"" + range},
        {"copy number 5x", ScrambledReply(ReplyDocument("Quillhart", "5x")), OnlineReply::kRead, 0,
         "the copy number \"5x\"" + range},
        {"copy number 99999999999", ScrambledReply(ReplyDocument("Quillhart", "99999999999")), OnlineReply::kRead, 0,
         "the copy number \"99999999999\"" + range},
        {"copy number 0: none handed out", ScrambledReply(ReplyDocument("Quillhart", "0")), OnlineReply::kRead, 0,
         ""},
        {"no copy number", ScrambledReply(ReplyDocument("Quillhart")), OnlineReply::kRead, 0, ""},
        {"copy number -3", ScrambledReply(ReplyDocument("Quillhart", "-3")), OnlineReply::kRead, 0,
         "the copy number \"-3\"" + range},
        {"copy number 2147483647", ScrambledReply(ReplyDocument("Quillhart", "2147483647")), OnlineReply::kRead,
         2147483647, ""},
        {"copy number 2147483648", ScrambledReply(ReplyDocument("Quillhart", "2147483648")), OnlineReply::kRead, 0,
         "the copy number \"2147483648\"" + range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OnlineReply verdict = OnlineWininet::ParseReply(c.reply, "Quillhart");
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(verdict.copyNumber, c.copyNumber);
        // An empty expectation needs its own branch, because an empty prefix would match any
        // refusal.
        if (c.refusal.empty()) {
            EXPECT_EQ(verdict.refusal, "");
        } else {
            // A match at position 0 compares the beginning alone, so a row such as "bad XML: Error
            // reading" need not repeat the rest of the parser's message.
            EXPECT_EQ(verdict.refusal.rfind(c.refusal, 0), 0u) << verdict.refusal;
        }
    }
    // The good reply's entries are walked, as the protocol has them.
    const OnlineReply read = OnlineWininet::ParseReply(good, "Quillhart");
    EXPECT_EQ(read.modes, 1);
    EXPECT_EQ(read.players, 2);
}

// Checks the UTF-8 test by itself and then through ParseReply, with the same text placed inside a
// valid root element, so the two must agree.
TEST(OnlineReplyCheck, OnlyWellFormedUtf8IsParsed) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    // E2 announces two continuation bytes but gets one before the NUL. C0 AF spells a slash in two
    // bytes where one is enough. The highest code point is F4 8F BF BF, so F4 90 80 80 lies just
    // beyond it.
    const Case cases[] = {
        {"ASCII", "abc", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"a lead byte at the end", "ab\xF0", false},
        {"a lead byte before a NUL", std::string("a\xE2\x82") + '\0' + "bc", false},
        {"a stray continuation", "a\x80", false},
        {"an overlong", "\xC0\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::IsUtf8(c.text), c.ok);
        const std::string reply = ScrambledReply("<HighestScores application=\"Quillhart\" copy_number=\"5\">" + c.text +
                                                 "</HighestScores>");
        EXPECT_EQ(OnlineWininet::ParseReply(reply, "Quillhart").kind, c.ok ? OnlineReply::kRead : OnlineReply::kRejected);
    }
    // The same cut at the very end of the document.
    EXPECT_EQ(OnlineWininet::ParseReply(ScrambledReply("<HighestScores application=\"Quillhart\"/>\xF1"), "Quillhart").kind,
              OnlineReply::kRejected);
}

// A refused address still leaves a connection object behind. That is why a later Request can
// finish a chain with an error and signal it in the usual way.
TEST_F(OnlineTest, ConfigureRefusesMalformedAddressesButKeepsTheConnection) {
    EXPECT_FALSE(Client()->IsConfigured());
    EXPECT_FALSE(Client()->Request(kOnlineChain)) << "no connection";
    EXPECT_TRUE(Client()->Configure("127.0.0.1:9", "/hs", "demo"));
    EXPECT_TRUE(Client()->IsConfigured());
    // A failed Configure returns false while IsConfigured stays true, so the return value is what
    // tells whether the address is usable.
    for (const char* host : {"a b", "h@x", "x/y", "h:70000", ""}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(Client()->Configure(host, "/hs", "demo"));
        EXPECT_TRUE(Client()->IsConfigured());
    }
    for (const char* path : {"p", "/a#b", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Client()->Configure("h", path, "demo"));
    }
    // Null for all three arguments is refused like a malformed address. The chain below runs on
    // the connection that this call leaves.
    EXPECT_FALSE(Client()->Configure(nullptr, nullptr, nullptr));
    // A chain of an unusable connection starts no worker and ends at once,
    // with the error.
    signals_ = 0;
    // The result is ready when Request returns: done and in error, with no worker busy. The signal
    // is held back until the next Update.
    EXPECT_FALSE(Client()->Request(kOnlineChain));
    EXPECT_FALSE(Client()->IsBusy());
    EXPECT_TRUE(Client()->HasError());
    EXPECT_TRUE(Client()->IsDone());
    Client()->Update();
    EXPECT_EQ(signals_, 1);
    EXPECT_EQ(lastArgument_, 1);
    // Update clears the done mark as it signals, which is why the second Update has nothing left
    // to report.
    EXPECT_FALSE(Client()->IsDone());
    Client()->Update();
    EXPECT_EQ(signals_, 1) << "once per chain";
    Client()->Close();
    EXPECT_FALSE(Client()->IsConfigured());
    EXPECT_FALSE(Client()->HasError());
}

// A period that does not exist starts no chain at all, so neither the error nor the done mark is
// set. This differs from a valid request on an unusable connection, which ends as a failed chain.
TEST_F(OnlineTest, RequestsOutsideThePeriodsAreRefused) {
    ASSERT_FALSE(Client()->Configure("h", "p", "demo"));
    for (int32_t period : {-1, 0, 6, 0x14}) {
        SCOPED_TRACE(period);
        EXPECT_FALSE(Client()->Request(period));
        EXPECT_FALSE(Client()->HasError());
        EXPECT_FALSE(Client()->IsDone());
    }
}

TEST_F(OnlineTest, TheTablesByNameAndByModeNumber) {
    StoreWithAnna();
    // Nothing without a connection.
    Client()->AddEntry(kOnlineDay, "m0", u"A", 1, 1);
    EXPECT_EQ(Client()->GetEntryCount(kOnlineDay, "m0"), 0);

    ASSERT_TRUE(Client()->Configure("h", "/p", "demo"));
    Client()->AddEntry(kOnlineDay, "m0", u"A", 30, 7);
    Client()->AddEntry(kOnlineDay, "m0", u"B", 20, 8);
    // The overload with a number builds the table name from it, so mode 3 and "Mode3" reach the
    // same entries, as the two counts below show.
    Client()->AddEntry(kOnlineWeek, 3, u"C", 10, 9);  // "Mode3"
    // Entries for a period outside the range are dropped and do not end up in a neighbouring
    // table.
    Client()->AddEntry(5, "m0", u"X", 1, 1);           // no such period
    Client()->AddEntry(-1, "m0", u"X", 1, 1);
    EXPECT_EQ(Client()->GetEntryCount(kOnlineDay, "m0"), 2);
    EXPECT_EQ(Client()->GetEntryCount(kOnlineDay, "m1"), 0);
    EXPECT_EQ(Client()->GetEntryCount(kOnlineWeek, "Mode3"), 1);
    EXPECT_EQ(Client()->GetEntryCount(kOnlineWeek, 3), 1);
    EXPECT_EQ(Client()->GetEntryCount(5, "m0"), 0);

    std::u16string name = u"junk";
    int32_t score = -5;
    int32_t id = -5;
    // Indexes start at 0 and follow the order of adding, so 1 gives the second entry, B.
    EXPECT_TRUE(Client()->GetEntry(kOnlineDay, "m0", 1, &name, &score, &id));
    EXPECT_EQ(name, u"B");
    EXPECT_EQ(score, 20);
    EXPECT_EQ(id, 8);
    EXPECT_TRUE(Client()->GetEntry(kOnlineWeek, 3, 0, &name, &score, &id));
    EXPECT_EQ(name, u"C");
    // The table has two entries, so 2 is the first index past the end.
    for (int32_t index : {2, -1}) {
        SCOPED_TRACE(index);
        // The values are spoilt before each try to prove that a failed GetEntry clears its outputs
        // and does not leave the old ones standing.
        name = u"junk";
        score = id = -5;
        EXPECT_FALSE(Client()->GetEntry(kOnlineDay, "m0", index, &name, &score, &id));
        EXPECT_TRUE(name.empty());
        EXPECT_EQ(score, 0);
        EXPECT_EQ(id, 0);
    }
    EXPECT_FALSE(Client()->GetEntry(kOnlineDay, "none", 0, &name, &score, &id));
    // The downloaded tables keep no places.
    EXPECT_EQ(Client()->GetPlayerPlace(kOnlineDay, "m0"), -1);
    EXPECT_EQ(Client()->GetPlayerPlace(kOnlineDay, 0), -1);

    // A new connection starts with empty tables; Close leaves none.
    ASSERT_TRUE(Client()->Configure("h", "/p", "demo"));
    EXPECT_EQ(Client()->GetEntryCount(kOnlineDay, "m0"), 0);
    Client()->Close();
    EXPECT_EQ(Client()->GetEntryCount(kOnlineDay, "m0"), 0);
}

// Request fills the upload table from the player store. What counts is an online mode and a score
// that belongs to a known player.
TEST_F(OnlineTest, TheStoreExportsItsOnlineTables) {
    Profile* store = StoreWithAnna();
    ASSERT_EQ(store->Add(u"Bert"), 0);
    EXPECT_TRUE(store->GetCommon()->AddScore("m0", 70));
    EXPECT_TRUE(store->GetCommon()->AddScore("adv", 99));  // not an online table
    // Written straight into the score table under a name that no player has, so there is no id to
    // send with it.
    store->GetCommon()->GetScores()->InsertScore("m0", u"nobody", 10);  // no player's: not sent

    // The export fills the upload table of the request, as it is when the
    // request is made (a second request does not add to it).
    ASSERT_FALSE(Client()->Configure("h", "p", "demo"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(Client()->Request(kOnlineChain));
        EXPECT_EQ(Client()->GetEntryCount(kOnlineUpload, "adv"), 0);
        // Stays at 2 in the second round as well; an export that appended would give 4. The check
        // is fatal because the entries are read by index below.
        ASSERT_EQ(Client()->GetEntryCount(kOnlineUpload, "m0"), 2);
        std::u16string name;
        int32_t score = 0;
        int32_t id = 0;
        // The higher score comes first: Bert's 70 at index 0, ahead of Anna's 50, although Anna
        // was stored earlier and has the lower id.
        EXPECT_TRUE(Client()->GetEntry(kOnlineUpload, "m0", 0, &name, &score, &id));
        EXPECT_EQ(name, u"Bert");
        EXPECT_EQ(score, 70);
        EXPECT_EQ(id, 2);
        EXPECT_TRUE(Client()->GetEntry(kOnlineUpload, "m0", 1, &name, &score, &id));
        EXPECT_EQ(name, u"Anna");
        EXPECT_EQ(score, 50);
        EXPECT_EQ(id, 1);
    }
}

TEST_F(OnlineTest, TheFramePollsTheClientOnceItExists) {
    testutil::TestApp* app = static_cast<testutil::TestApp*>(Application::Get());
    app->Update();
    // Has to be checked before this test first calls Client(), because from then on the object
    // exists.
    EXPECT_FALSE(OnlineScores::Exists()) << "the frame makes none";
    ASSERT_TRUE(Client()->Configure("h", "/p", "demo"));
    {
        // Plays the part of a worker that has finished, so no request is needed. The flag is set
        // under the connection's lock, and the inner braces release it before the frame runs.
        platform::CsLock hold(Client()->GetConnection()->GetLock());
        Client()->GetConnection()->done = true;
    }
    app->Update();
    // Nothing here calls the client's Update directly, so the signal proves that the application's
    // frame did the polling.
    EXPECT_EQ(signals_, 1);
    EXPECT_FALSE(Client()->IsDone());
}

}  // namespace
