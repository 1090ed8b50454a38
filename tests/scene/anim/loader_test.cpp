// Animation definition files: names, keys, attributes, shapes, failures, and
// the binary twins.
#include <algorithm>

#include "platform/sys/Diag.h"
#include "scene/SpriteMorph.h"
#include "tests/scene/anim/AnimTestUtil.h"

using animtest::DescribeChain;
using animtest::Fixture;

namespace {

// The order matters: the last test compares the XML and binary chains by their position in this
// list.
const char* const kAnimFixtures[] = {"ease",     "door", "rotation", "scale", "modpos",  "tint", "alpha",
                                 "particle", "sort", "alpharef", "morph", "special", "show", "chime"};

// The cast is to a reference, so an animation of another key type throws std::bad_cast instead of
// giving null. The pointer must not be null, and the returned reference is valid only as long as
// the animation lives.
template <class T>
const std::vector<math::animKey<T>>& KeysOf(Animation* a) {
    return dynamic_cast<math::animCurve<T>&>(*a).GetKeys();
}

// Index 0 is the head. A chain that is too short gives null, so callers that go on to use the
// member check it or rely on the fixture's length.
Animation* Member(Animation* head, int index) {
    while (head && index-- > 0) head = head->GetNext();
    return head;
}

}  // namespace

// The name starts after the last slash or backslash and ends at its first dot, so "door.v2.xml"
// gives "door". Dots in folder names do not count: "a.b/c.d\e" gives "e".
TEST_F(AnimTest, ChainNamesComeFromTheFileName) {
    // Long enough that the folder, and below it the name, go past 511 characters, each in a case
    // of its own.
    const std::string longDir(590, 'd');
    const std::string longName(596, 'n');
    struct Case {
        std::string path, name;
    } cases[] = {
        {"data/anim/door.xml", "door"},
        {"data\\anim\\door.v2.xml", "door"},
        {"door", "door"},
        {"a.b/c.d\\e", "e"},
        {"", ""},
        {longDir + "/x.y.xml", "x"},
        {longName + ".xml", longName},
    };
    for (const Case& c : cases) EXPECT_EQ(AnimationChainName(c.path), c.name) << c.path.substr(0, 40);

    // A file whose path is longer than 511 characters still gets its name.
    testutil::TempDir dir;
    std::string folder;
    // The length is spread over five folders of 110 letters because common file systems limit a
    // single name to 255. With the slashes they come to 555 characters.
    for (int i = 0; i < 5; ++i) folder += std::string(110, static_cast<char>('a' + i)) + "/";
    const std::string path = dir.Write(folder + "wave.anim.xml", "<Splines><Spline type=\"show\"/></Splines>");
    // Folders and file name make 568 characters; the temporary directory's own path has to supply
    // the rest. This stops the test if it does not, as a short path would prove nothing.
    ASSERT_GT(path.size(), 600u);
    ASSERT_TRUE(LoadSplinesFile(path.c_str()));
    EXPECT_NE(Manager()->GetAnimationByName("wave"), nullptr);
}

TEST_F(AnimTest, AnAninameNamesTheChainAndIsTraced) {
    std::string traced;
    // The sink holds a reference to a local string, so it is replaced below before that string
    // goes away.
    platform::SetDebugSink([&traced](const char* text) { traced += text; });
    Load("chime.xml");
    platform::SetDebugSink({});
    EXPECT_EQ(traced, "chime_named\n");
    Animation* chain = Manager()->GetAnimationByName("chime_named");
    ASSERT_NE(chain, nullptr);
    // The name given in the file replaces the one from the path; the chain is not registered under
    // both.
    EXPECT_EQ(Manager()->FindAnimationId("chime"), -1);
    // The name is carried by each member of the chain, not just by its head.
    for (Animation* m = chain; m; m = m->GetNext()) EXPECT_STREQ(m->GetName(), "chime_named");
}

TEST_F(AnimTest, FrameKeysAreNormalisedTimedKeysAreNot) {
    testutil::TempDir dir;
    const std::string doc =
        "<Splines>"
        "<Spline type=\"rotation\"><Point f=\"0\" x=\"0\"/><Point f=\"5\" x=\"50\"/><Point f=\"10\" "
        "x=\"100\"/></Spline>"
        "<Spline type=\"rotation\" name=\"t\"><Point t=\"0\" x=\"0\"/><Point t=\"5\" x=\"50\"/>"
        "<Point t=\"10\" x=\"100\"/></Spline>"
        "<Spline type=\"rotation\" name=\"m\"><Point f=\"-1\" t=\"0.5\" x=\"1\"/><Point t=\"0.25\" x=\"2\"/></Spline>"
        "</Splines>";
    // The first spline uses frame numbers, the second uses times, and the third mixes a negative
    // frame number with times and lists its keys out of order.
    ASSERT_TRUE(LoadSplinesFile(dir.Write("frames.xml", doc).c_str()));
    Animation* chain = Manager()->GetAnimationByName("frames");
    ASSERT_NE(chain, nullptr);
    const auto& frames = KeysOf<float>(chain);
    ASSERT_EQ(frames.size(), 3u);
    // Frames 0, 5 and 10 are divided by the last one, 10, giving 0, 0.5 and 1.
    EXPECT_FLOAT_EQ(frames[1].t, 0.5f);
    EXPECT_FLOAT_EQ(frames[2].t, 1.0f);

    auto* timed = dynamic_cast<AnimRotation*>(Member(chain, 1));
    ASSERT_NE(timed, nullptr);
    EXPECT_FLOAT_EQ(timed->GetKeys()[2].t, 10.0f);
    // A tenth of the way from the key at 0 to the key at 5, so a tenth of 50.
    EXPECT_FLOAT_EQ(timed->Evaluate(0.5f), 5.0f);    // between the keys at 0 and 5
    // Blending the keys at 0 and 5 would give 10 here. From t 1.0 on, the last key's value is
    // taken, whatever the key times are.
    EXPECT_FLOAT_EQ(timed->Evaluate(1.0f), 100.0f);  // the last key's value

    // A negative frame number falls back to "t"; keys are sorted.
    const auto& mixed = KeysOf<float>(Member(chain, 2));
    // The keys were written as 0.5 and then 0.25. They are sorted but not divided by the last
    // time, which would have turned 0.5 into 1.
    EXPECT_FLOAT_EQ(mixed[0].t, 0.25f);
    EXPECT_FLOAT_EQ(mixed[1].t, 0.5f);
}

TEST_F(AnimTest, TargetNamesShareIndicesInOrderOfFirstAppearance) {
    testutil::TempDir dir;
    const std::string doc =
        "<Splines><Spline type=\"show\" name=\"a\"/><Spline type=\"show\" name=\"a\"/><Spline type=\"show\"/>"
        "<Spline type=\"show\" name=\"b\"/><Spline type=\"show\"/></Splines>";
    ASSERT_TRUE(LoadSplinesFile(dir.Write("slots.xml", doc).c_str()));
    std::vector<int32_t> indices;
    std::vector<std::string> targets;
    for (Animation* m = Manager()->GetAnimationByName("slots"); m; m = m->GetNext()) {
        indices.push_back(m->GetTargetIndex());
        // A member without a target returns null, and a std::string cannot be built from null.
        targets.push_back(m->GetTarget() ? m->GetTarget() : "<null>");
    }
    // Members without a name share one index among themselves, just as equal names do: both
    // unnamed splines get 1, and "b", which appears after the first of them, gets 2.
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 0, 1, 2, 1}));
    EXPECT_EQ(targets, (std::vector<std::string>{"a", "a", "<null>", "b", "<null>"}));
}

TEST_F(AnimTest, ShapesInsertTheProfileOfARotation) {
    // Loaded before the two chains that are checked for the keys it inserts, so that its profile
    // can be found while they load.
    Load("ease.xml");
    Load("rotation.xml");
    Load("tint.xml");
    const auto& rotation = KeysOf<float>(Manager()->GetAnimationByName("rotation"));
    // The two inner keys come from the profile. They lie at 0.25 and 0.75 and reach 50 and 90 of
    // the way to 100.
    const float expected[][2] = {{0, 0}, {0.25f, 50}, {0.75f, 90}, {1, 100}};
    ASSERT_EQ(rotation.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(rotation[i].t, expected[i][0]);
        EXPECT_FLOAT_EQ(rotation[i].value, expected[i][1]);
    }
    const auto& tint = KeysOf<uint32_t>(Manager()->GetAnimationByName("tint"));
    std::vector<uint32_t> colours;
    for (const auto& k : tint) colours.push_back(k.value);
    // The same profile applied to colours: half of FF is 127.5 and nine tenths is 229.5, and both
    // are cut down to whole numbers, 7F and E5. Alpha stays at FF.
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFF000000u, 0xFF7F7F7Fu, 0xFFE5E5E5u, 0xFFFFFFFFu}));

    // Shapes that cannot serve insert nothing.
    testutil::TempDir dir;
    // Three reasons for a shape not to serve: no chain is called "nope", "tint" is a colour chain
    // and not a rotation, and the scale spline's only key has no earlier key to start from.
    const std::string doc =
        "<Splines><Spline type=\"position\"><Point t=\"0\"/><Point t=\"1\" x=\"8\" s=\"nope\"/>"
        "<Point t=\"2\" x=\"9\" s=\"tint\"/></Spline>"
        "<Spline type=\"scale\"><Point t=\"0.5\" x=\"1\" s=\"ease\"/></Spline></Splines>";
    ASSERT_TRUE(LoadSplinesFile(dir.Write("unshaped.xml", doc).c_str()));
    Animation* unshaped = Manager()->GetAnimationByName("unshaped");
    // Just the three keys as written, with nothing inserted between them.
    EXPECT_EQ(KeysOf<math::vector2>(unshaped).size(), 3u);
    EXPECT_EQ(KeysOf<math::vector2>(unshaped->GetNext()).size(), 1u);  // no key before the first
}

TEST_F(AnimTest, ClassAttributesAreReadByPrefixAndCase) {
    for (const char* name : {"ease", "tint", "scale", "alpharef", "modpos", "particle", "door"})
        Load(std::string(name) + ".xml");
    // The cast to a reference makes a member of the wrong class fail by exception instead of
    // comparing a wrong value.
    auto mode = [](Animation* a) { return dynamic_cast<AnimColor&>(*a).GetColorMode(); };
    Animation* tint = Manager()->GetAnimationByName("tint");
    // The value only has to begin with a known word: "alphaish" counts as alpha and "color_rgb" as
    // color. With no attribute the mode is 3, the whole colour.
    EXPECT_EQ(mode(tint), 2);             // "alphaish"
    EXPECT_EQ(mode(Member(tint, 1)), 1);  // "color_rgb"
    EXPECT_EQ(mode(Member(tint, 2)), 3);  // none
    EXPECT_EQ(Member(tint, 1)->GetInterpolation(), 1);
    // Letter case does not matter for the interpolation names, which give 2 for bezier and 1 for
    // step; without one the result is 0.
    EXPECT_EQ(Manager()->GetAnimationByName("scale")->GetInterpolation(), 2);     // "BEZIER"
    EXPECT_EQ(Manager()->GetAnimationByName("alpharef")->GetInterpolation(), 1);  // "Step"
    EXPECT_EQ(Manager()->GetAnimationByName("modpos")->GetInterpolation(), 0);
    EXPECT_EQ(Manager()->GetAnimationByName("particle")->GetInterpolation(), 0);  // not read for particles

    // Scale: y 0 copies x; frame keys normalised.
    const auto& scale = KeysOf<math::vector2>(Manager()->GetAnimationByName("scale"));
    EXPECT_FLOAT_EQ(scale[0].value.y, 1.0f);
    EXPECT_FLOAT_EQ(scale[1].value.y, 3.0f);
    EXPECT_FLOAT_EQ(scale[2].value.y, 0.5f);
    // The time of the middle key after division by the last frame number.
    EXPECT_FLOAT_EQ(scale[1].t, 0.5f);
    EXPECT_STREQ(Manager()->GetAnimationByName("scale")->GetTarget(), "leaf");

    // Loop from "Splines"; durations: "time", and 1.0 for 0 or none.
    for (Animation* m = Manager()->GetAnimationByName("modpos"); m; m = m->GetNext()) EXPECT_TRUE(m->IsLoop());
    Animation* door = Manager()->GetAnimationByName("door");
    EXPECT_FALSE(door->IsLoop());
    EXPECT_FLOAT_EQ(door->GetDuration(), 0.5f);
    // This member has no duration of its own and does not take over the 0.5 of the head.
    EXPECT_FLOAT_EQ(door->GetNext()->GetDuration(), 1.0f);
    testutil::TempDir dir;
    ASSERT_TRUE(
        LoadSplinesFile(dir.Write("zero.xml", "<Splines><Spline type=\"show\" time=\"0\"/></Splines>").c_str()));
    EXPECT_FLOAT_EQ(Manager()->GetAnimationByName("zero")->GetDuration(), 1.0f);
}

TEST_F(AnimTest, KeysOfEveryKind) {
    for (const char* name : {"door", "chime", "morph", "alpha", "special"}) Load(std::string(name) + ".xml");
    // Sounds: the key's value indexes the lists; "val" is an attenuation.
    auto* sound = dynamic_cast<AnimSound*>(Member(Manager()->GetAnimationByName("door"), 3));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSoundNames(), std::vector<std::string>{"door_creak"});
    // The expected volume is rounded to four decimals, hence the tolerance.
    EXPECT_NEAR(sound->GetVolumes()[0], 0.8128f, 0.0001f);
    auto* chimes = dynamic_cast<AnimSound*>(Member(Manager()->GetAnimationByName("chime_named"), 1));
    ASSERT_NE(chimes, nullptr);
    // The second sound has no name but keeps its place. If it were left out, "late" would move to
    // index 1 and its key value 2 would point past the list.
    EXPECT_EQ(chimes->GetSoundNames(), (std::vector<std::string>{"ding", "", "late"}));
    EXPECT_FLOAT_EQ(chimes->GetVolumes()[0], 1.0f);
    std::vector<int32_t> values;
    for (const auto& k : chimes->GetKeys()) values.push_back(k.value);
    EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 2}));

    // Events resolved through the table; the unknown one is 0.
    values.clear();
    for (const auto& k : KeysOf<int32_t>(Manager()->GetAnimationByName("chime_named"))) values.push_back(k.value);
    // Only the set of resolved values matters here, so the copy is sorted and the check does not
    // depend on the order of the keys.
    std::vector<int32_t> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{0, 0, 1}));

    // Morph: vertices at or past "num" are ignored; keys kept as given.
    auto* morph = dynamic_cast<AnimMorph*>(Manager()->GetAnimationByName("morph"));
    ASSERT_NE(morph, nullptr);
    ASSERT_EQ(morph->GetVertexCount(), 3);
    EXPECT_EQ(morph->GetVertexCurve(0).GetKeyCount(), 2);
    // The vertex exists because the count covers it, but its curve is empty. An empty curve is how
    // a vertex that the file leaves alone is stored.
    EXPECT_EQ(morph->GetVertexCurve(1).GetKeyCount(), 0);
    EXPECT_EQ(morph->GetVertexCurve(2).GetKeyCount(), 1);

    // Alpha keys are hexadecimal numbers.
    EXPECT_EQ(KeysOf<uint32_t>(Manager()->GetAnimationByName("alpha"))[0].value, 0x80FFFFFFu);

    // Special keys only for type 1.
    Animation* special = Manager()->GetAnimationByName("special");
    EXPECT_EQ(dynamic_cast<AnimSpecial&>(*special).GetCurve()->GetKeyCount(), 2);
    // Any other type has no curve at all, which is null and not an empty curve, so it must be
    // tested before use.
    EXPECT_EQ(dynamic_cast<AnimSpecial&>(*special->GetNext()).GetCurve(), nullptr);
}

TEST_F(AnimTest, UnknownTypesAndEventsAreLogged) {
    // In place before the file is read, since the messages come out during loading.
    animtest::LogCapture log;
    testutil::TempDir dir;
    const std::string doc =
        "<Splines><Spline><Point t=\"0\" x=\"1\"/></Spline><Spline type=\"wobble\"/><Spline type=\"Show\"/>"
        "<Spline type=\"show\" name=\"kept\"/><Spline type=\"event\"><Point x=\"nothing\"/></Spline></Splines>";
    // Loading succeeds although three of the five splines cannot be created; those are logged and
    // left out, and the rest still form a chain.
    ASSERT_TRUE(LoadSplinesFile(dir.Write("odd.xml", doc).c_str()));
    const std::string text = log.Text();
    // A spline without a type is reported under the word "unknown".
    EXPECT_NE(text.find("can't create animation:unknown\n"), std::string::npos) << text;
    EXPECT_NE(text.find("can't create animation:wobble\n"), std::string::npos);
    // Type names must match in case, unlike the interpolation names.
    EXPECT_NE(text.find("can't create animation:Show\n"), std::string::npos);
    // The "xx" is part of the message text; the name of the loaded file does not appear there.
    EXPECT_NE(text.find("Animation event:nothing not defined in file:xx\n"), std::string::npos);
    Animation* chain = Manager()->GetAnimationByName("odd");
    ASSERT_NE(chain, nullptr);
    // What remains is the show spline and the event spline. An unknown event name does not cost
    // the spline its place.
    EXPECT_EQ(chain->GetChainLength(), 2u);
    EXPECT_STREQ(chain->GetTarget(), "kept");
    // Splines that were left out use up no target index, so the first one kept starts at 0.
    EXPECT_EQ(chain->GetTargetIndex(), 0);
    EXPECT_EQ(chain->GetNext()->GetTargetIndex(), 1);
}

// A morph's vertex count up to the largest grid's points is kept; past it the
// spline loads without vertices (its keys are dropped) and the count is logged.
TEST_F(AnimTest, MorphVertexCountsPastTheLargestGridAreRefused) {
    struct Case {
        // Wider than the 32-bit count it is compared with, so that a number past the limit can be
        // written down in the table as it is.
        int64_t num;
        int32_t vertices;
        bool logged;
    } cases[] = {{3, 3, false}, {SpriteMorph::kMaxPoints, int32_t(SpriteMorph::kMaxPoints), false},
                 {SpriteMorph::kMaxPoints + 1, 0, true}, {2147483647, 0, true}, {-4, 0, false}};
    testutil::TempDir dir;
    int file = 0;
    // Five counts: a small one, the limit itself, one past it, the largest 32-bit value and a
    // negative one. The negative count also ends with no vertices but is not logged as too large.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        animtest::LogCapture log;
        // A new name per case keeps the lookup below from finding the chain of an earlier one.
        const std::string name = "m" + std::to_string(file++);
        const std::string doc = "<Splines><Spline type=\"morph\" num=\"" + std::to_string(c.num) +
                                "\"><Vertex2 id=\"0\"><Point t=\"0\" x=\"1\" y=\"2\"/></Vertex2></Spline></Splines>";
        ASSERT_TRUE(LoadSplinesFile(dir.Write(name + ".xml", doc).c_str()));
        auto* morph = dynamic_cast<AnimMorph*>(Manager()->GetAnimationByName(name.c_str()));
        ASSERT_NE(morph, nullptr);
        EXPECT_EQ(morph->GetVertexCount(), c.vertices);
        // Vertex 0 may be asked for only when there is at least one vertex.
        if (c.vertices > 0) {
            EXPECT_EQ(morph->GetVertexCurve(0).GetKeyCount(), 1);
        }
        // The message repeats the count as it stood in the file, not the 0 that is used instead.
        const bool logged = log.Text().find("morph vertex count too large:" + std::to_string(c.num)) != std::string::npos;
        EXPECT_EQ(logged, c.logged) << log.Text();
    }
}

TEST_F(AnimTest, MisplacedElementsAreIgnored) {
    testutil::TempDir dir;
    // A spline outside "Splines" is skipped, and so are points and vertices outside a spline. None
    // of this makes the load fail; such a file simply registers no chain.
    ASSERT_TRUE(LoadSplinesFile(dir.Write("loose.xml", "<Spline type=\"position\"><Point t=\"0\"/></Spline>").c_str()));
    ASSERT_TRUE(LoadSplinesFile(
        dir.Write("stray.xml", "<Splines><Point t=\"0\"/><Vertex2 id=\"0\"><Point/></Vertex2></Splines>").c_str()));
    ASSERT_TRUE(LoadSplinesFile(
        dir.Write("vert.xml", "<Splines><Spline type=\"show\"><Vertex2 id=\"0\"><Point/></Vertex2></Spline></Splines>")
            .c_str()));
    // Only the third file counts. Its show spline is kept, and just the vertex inside it, which
    // that class has no use for, is ignored.
    EXPECT_EQ(Manager()->GetAnimationCount(), 1);
    EXPECT_NE(Manager()->GetAnimationByName("vert"), nullptr);
}

TEST_F(AnimTest, XmlAndBinaryDocumentsGiveEqualChains) {
    std::vector<std::string> fromXml;
    for (const char* name : kAnimFixtures) {
        Load(std::string(name) + ".xml");
        // Each load adds one chain at the end, so the newest is at count - 1. That also puts chain
        // i in step with fixture i.
        fromXml.push_back(DescribeChain(Manager()->GetAnimation(Manager()->GetAnimationCount() - 1)));
    }
    Singleton<AnimationManager>::Destroy();
    // The event table belongs to the manager and went away with the old one. Event names are
    // resolved through it, so it has to be set again before the binary files are loaded.
    Manager()->SetEventTable(kEvents);
    for (size_t i = 0; i < std::size(kAnimFixtures); ++i) {
        Load(std::string(kAnimFixtures[i]) + ".xmlb");
        // The manager was empty before this loop, so the position in the list is also the
        // animation's index.
        EXPECT_EQ(DescribeChain(Manager()->GetAnimation(static_cast<int32_t>(i))), fromXml[i]) << kAnimFixtures[i];
    }
}
