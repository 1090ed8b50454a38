// Particle definitions: the element defaults and attributes, children, emission
// zones from pictures, the shared current name, definitions read from other
// files (and files that name themselves), limits, the XML and binary forms,
// and 'PTCL' records in the file map, whole and cut short.
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "core/FileMap.h"
#include "scene/ParticleEmitter.h"
#include "scene/ParticleLoad.h"
#include "tests/scene/fx/FxFixture.h"
#include "tests/scene/fx/ParticleTestUtil.h"

namespace fxtest {
namespace {

// Checks that particle definitions arrive intact from XML, from the binary form of the same file,
// through files named by other files, and through a saved file map. Loaded definitions land in the
// shared ParticleManager, where the tests look them up by name with Get. Where two sources are
// compared, the first result is turned into text with Describe, the manager is destroyed, and the
// second source then has to supply everything itself. Refused input shows up as a null definition
// and, in several cases, as a line in the log.
TEST_F(ParticleTest, AChildlessElementGetsTheElementDefaultsAndItsOwnAttributes) {
    ASSERT_TRUE(LoadParticleFile("defs.xml"));
    auto plain = Get("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->limit, 0u) << "the attribute overwrites the default 1";
    EXPECT_FALSE(plain->holdLast);
    EXPECT_EQ(plain->intensity, 0.0f);
    EXPECT_EQ(plain->texture, "");
    EXPECT_EQ(plain->beginColor, 0xFFFF0000u);
    EXPECT_EQ(plain->middleColor, 0xFF00FF00u);
    EXPECT_EQ(plain->endColor, 0xFF0000FFu);
    EXPECT_EQ(plain->lastColor, 0u);
    EXPECT_EQ(plain->beginSize, 10.0f);
    EXPECT_EQ(plain->middleSize, 20.0f);
    EXPECT_EQ(plain->endSize, 10.0f);
    EXPECT_EQ(plain->lifetime, 2.0f);
    // The spread is the full width of the range, not the distance to either side: a spread of 1
    // around a lifetime of 2 gives lives from 1.5 to 2.5 s.
    EXPECT_EQ(plain->lifetimeSpread, 1.0f) << "2 +- 0.5 s: the spread times a centred draw";
    EXPECT_EQ(plain->velocity.x, 10.0f);
    EXPECT_EQ(plain->velocity.y, 10.0f);
    EXPECT_EQ(plain->gravity.x, 0.0f);
    EXPECT_EQ(plain->gravity.y, -5.0f);
    // A full turn in radians.
    EXPECT_EQ(plain->angleMax, 6.2831855f);
    EXPECT_EQ(plain->friction, 0.1f);
    EXPECT_EQ(plain->GetZoneCount(), 1u);
    EXPECT_EQ(plain->zoneSize.x, 10.0f);
    EXPECT_TRUE(plain->reservedFlag);

    auto counted = Get("counted");
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->limit, 7u);
    EXPECT_EQ(counted->intensity, 3.5f);
    EXPECT_EQ(counted->blend, static_cast<uint32_t>(BLEND_ADDITIVE));
    EXPECT_EQ(counted->texture, "tex/strip4.png");
    EXPECT_EQ(counted->sort, 5);
    EXPECT_EQ(counted->frames, 4);
    EXPECT_EQ(counted->fps, 8.0f);
    EXPECT_EQ(counted->randomStart, 2);
    EXPECT_TRUE(counted->holdLast);
    EXPECT_EQ(counted->zoneSize.x, 4.0f);
    EXPECT_EQ(counted->zoneSize.y, 10.0f) << "an absent sizey becomes 10";
    // The texture is loaded at once and keeps its reference.
    const int32_t strip = gfx_->FindTexture("tex/strip4.png");
    // The value -1 means that no such texture is loaded.
    EXPECT_NE(strip, -1);
    // Pairs with the FindTexture above, so that the lookup leaves no extra reference behind after
    // the test.
    gfx_->ReleaseTexture(strip);
}

TEST_F(ParticleTest, ChildrenOverwriteTheirFieldsAndOrTheirTypes) {
    ASSERT_TRUE(LoadParticleFile("defs.xml"));
    auto keys = Get("keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->beginTime, 0.1f);
    EXPECT_EQ(keys->beginColor, 0xFF102030u);
    EXPECT_EQ(keys->beginSize, 3.0f);
    EXPECT_EQ(keys->middleColor, 0xFF405060u);
    EXPECT_EQ(keys->endTime, 0.9f);
    EXPECT_EQ(keys->endSize, 5.0f);
    EXPECT_EQ(keys->lastColor, 0x11223344u);
    EXPECT_EQ(keys->lifetime, 3.0f);
    EXPECT_EQ(keys->lifetimeSpread, 0.25f);
    EXPECT_EQ(keys->velocity.y, 2.0f);
    EXPECT_EQ(keys->angleMin, 0.5f);
    EXPECT_EQ(keys->angleMax, 1.5f);
    EXPECT_EQ(keys->friction, 0.3f);
    EXPECT_EQ(keys->velocitySpread, 0.7f);
    EXPECT_EQ(keys->gravity.x, 3.0f);
    EXPECT_EQ(keys->spring, 0.6f);
    EXPECT_EQ(keys->timeDeviationOffset, 2.0f);
    EXPECT_EQ(keys->timeDeviationFrequency, 3.0f);
    EXPECT_EQ(keys->velocityDeviationFrequency, 6.0f);
    EXPECT_EQ(keys->attractor.y, 8.0f);
    EXPECT_EQ(keys->influence, -2.0f);
    // Type children add their bits to one another instead of replacing the earlier ones, so three
    // bits from different groups have to be present together, and no others.
    EXPECT_EQ(keys->typeBits,
              static_cast<uint32_t>(PARTICLE_VELOCITY_TANGENT | PARTICLE_INFLUENCE_SQUARE | PARTICLE_FORCE_TANGENT));
    EXPECT_EQ(keys->zoneSize.y, 10.0f) << "a sizey of 0 becomes 10";

    // Two unnamed definitions take the name in force; the second wins, and
    // the stray child after them changes nothing.
    auto twice = Get("twice");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->limit, 3u);
    EXPECT_EQ(twice->lifetime, 2.0f);
    // The name in force is static state of ParticleLoad rather than of one load, so it can still
    // be read after the file is done.
    EXPECT_EQ(ParticleLoad::GetCurrentName(), "twice");
}

TEST_F(ParticleTest, ZonesComeFromTheLitTexelsOfAPicture) {
    ASSERT_TRUE(LoadParticleFile("defs.xml"));
    auto three = Get("three");
    ASSERT_NE(three, nullptr);
    // ((x - w / 2 + 0.5) / w) x 16384 in an 8 x 8 picture, in row order; the
    // texel with only alpha is not lit.
    ASSERT_EQ(three->GetZoneCount(), 3u);
    // Worked back through the formula, the lit texels are (1, 1), (6, 2) and (3, 6). For the
    // first, (1 - 4 + 0.5) / 8 = -0.3125, and times 16384 that is -5120. The order matters, since
    // the points are compared by index.
    const int16_t expected[3][2] = {{-5120, -5120}, {5120, -3072}, {-1024, 5120}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three->zonePoints[static_cast<size_t>(i)].x, expected[i][0]) << i;
        EXPECT_EQ(three->zonePoints[static_cast<size_t>(i)].y, expected[i][1]) << i;
    }
    EXPECT_EQ(three->zoneWidth, 8u);
    EXPECT_EQ(three->zoneHeight, 8u);
    EXPECT_EQ(three->zoneSize.x, 16.0f);
    // The zone texture's reference is given back.
    EXPECT_EQ(gfx_->FindTexture("tex/zone3.png"), -1);

    // A black picture, and one that does not load: the single centre point.
    for (const char* name : {"dark", "nozone"}) {
        // Both failures must still leave one point, because a definition with an empty zone would
        // give its particles no place to be born.
        auto d = Get(name);
        ASSERT_NE(d, nullptr) << name;
        ASSERT_EQ(d->GetZoneCount(), 1u) << name;
        EXPECT_EQ(d->zonePoints[0].x, 0) << name;
        EXPECT_EQ(d->zoneWidth, 1u) << name;
        EXPECT_EQ(d->zoneHeight, 1u) << name;
    }
}

TEST_F(ParticleTest, TheBinaryTwinGivesTheSameDefinitions) {
    // The order of this list ties the two passes together: fromXml[i] holds the text of names[i].
    const char* names[] = {"plain", "counted", "keys", "three", "dark", "nozone", "twice"};
    ASSERT_TRUE(LoadParticleFile("defs.xml"));
    std::vector<std::string> fromXml;
    for (const char* name : names) fromXml.push_back(Describe(*Get(name)));
    // Without this the XML definitions would still be registered, and a binary load that did
    // nothing would pass. The texts in fromXml are copies and outlive the manager.
    Singleton<ParticleManager>::Destroy();
    ASSERT_TRUE(LoadParticleFile("defs.xmlb"));
    for (size_t i = 0; i < std::size(names); ++i) {
        auto d = Get(names[i]);
        ASSERT_NE(d, nullptr) << names[i];
        EXPECT_EQ(Describe(*d), fromXml[i]) << names[i];
    }
}

TEST_F(ParticleTest, AFileNamedByAnElementRegistersUnderThatElementsName) {
    ASSERT_TRUE(LoadParticleFile("nest.xml"));
    auto d = Get("fromfile");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->limit, 9u) << "the nested file's definition, not the naming element";
    // The count shows that the nested definition is registered once, under the element's name, and
    // not a second time under a name of its own.
    EXPECT_EQ(Manager()->GetObjectCount(0), 1u);
}

TEST_F(ParticleTest, FilesNamedByAnElementAreReadThroughTheDataLoader) {
    ScopedDataLoader loader;
    ASSERT_TRUE(LoadParticleFile("nest.xml"));
    ASSERT_NE(Get("fromfile"), nullptr);
    testutil::TempDir dir;
    const std::string path =
        dir.Write("missing.xml", "<Particles><Particle filename=\"nowhere.xml\" name=\"lost\"/></Particles>");
    // A nested file that cannot be read costs only its own element: the outer load still returns
    // true, the name stays unregistered and the log tells which file was missing.
    ASSERT_TRUE(LoadParticleFile(path.c_str())) << "the naming file itself was read";
    EXPECT_EQ(Get("lost"), nullptr);
    EXPECT_NE(LogText().find("can't load data:nowhere.xml\n"), std::string::npos) << LogText();
}

TEST_F(ParticleTest, AFileThatNamesItselfStopsAtTheNestingLimit) {
    ASSERT_TRUE(LoadParticleFile("self.xml"));
    EXPECT_EQ(Get("loop"), nullptr);
    const std::string log = LogText();
    // The data loader refuses the file at its first repeat (a cycle), before
    // the particles' own depth limit is reached.
    EXPECT_NE(log.find("data file nesting:self.xml\n"), std::string::npos) << log;
    // The first and the last match are the same place only if the word occurs once. That it occurs
    // at all is settled by the check before, as two failed searches would also compare equal.
    EXPECT_EQ(log.find("nesting"), log.rfind("nesting")) << "one refusal";
}

TEST_F(ParticleTest, LimitsAboveTheCapAreClamped) {
    ASSERT_TRUE(LoadParticleFile("huge.xml"));
    auto d = Get("huge");
    ASSERT_NE(d, nullptr);
    // The limit is cut to the cap and the definition is kept, not refused: 100000 in the file
    // becomes 65536 here, with a line in the log.
    EXPECT_EQ(d->limit, PARTICLE_DESCRIPTOR_PD::kMaxLimit);
    EXPECT_NE(LogText().find("particle limit 100000 clamped to 65536\n"), std::string::npos) << LogText();
}

TEST_F(ParticleTest, DefinitionsTravelThroughTheFileMapWithTheirZones) {
    ASSERT_TRUE(LoadParticleFile("defs.xml"));
    // A copy, so clearing its points leaves the registered "plain" as it was.
    PARTICLE_DESCRIPTOR empty = *Get("plain");
    empty.zonePoints.clear();  // never written by the program itself
    Manager()->AddDescriptor("empty", empty);
    const std::string three = Describe(*Get("three")), counted = Describe(*Get("counted"));

    testutil::TempDir dir;
    const std::string path = dir / "qh.data";
    {
        FileMapperSaver saver;
        // Offsets are assigned before the file is written; keep the two calls in this order.
        ASSERT_TRUE(saver.AssignStringOffsets());
        ASSERT_TRUE(saver.WriteFile(path));
    }
    // Drops the definitions in memory, so that what Get returns below can only come from the file
    // just written.
    Singleton<ParticleManager>::Destroy();
    ASSERT_TRUE(Singleton<FileMapperLoad>::Instance()->LoadFile(path));
    // This has to run before the first Get of any name. Loading the map brings in the directory
    // only, and a Get reads the record and would make this lookup succeed.
    EXPECT_EQ(Manager()->GetObject(0, 0), nullptr) << "read on first use";
    ASSERT_NE(Get("three"), nullptr);
    EXPECT_EQ(Describe(*Get("three")), three);
    EXPECT_EQ(Describe(*Get("counted")), counted);
    EXPECT_STREQ(Get("three")->entryName, "three");
    // A record without points: the single centre point of a 1 x 1 zone.
    auto centre = Get("empty");
    ASSERT_NE(centre, nullptr);
    ASSERT_EQ(centre->GetZoneCount(), 1u);
    EXPECT_EQ(centre->zonePoints[0].x, 0);
    EXPECT_EQ(centre->zoneWidth, 1u);
}

TEST_F(ParticleTest, EveryCutOfARecordReadsAsNothing) {
    PARTICLE_DESCRIPTOR d;
    ParticleDescriptorSetDefaults(d);
    d.texture = "tex/spark.png";
    d.zonePoints.assign(3, ParticleZonePoint{-7, 9});
    BufferSaver saver;
    d.Save(&saver);
    // 48 fixed words and two words for each of the three zone points, at 4 bytes a word: 54 words,
    // 216 bytes. A field added to the record changes this number.
    ASSERT_EQ(saver.bytes.size(), (48u + 3u * 2u) * 4u);
    // Tries each length from 0 to 215 bytes, so a cut inside a fixed field, inside the point list
    // and one byte before the end are all covered.
    for (size_t cut = 0; cut < saver.bytes.size(); ++cut) {
        BufferLoader loader(saver, cut);
        EXPECT_EQ(Manager()->LoadObject(&loader, 0), nullptr) << cut;
    }
    BufferLoader whole(saver, saver.bytes.size());
    // LoadObject returns a raw pointer that the caller owns. The calls in the loop above need no
    // such holder as long as they return null.
    std::unique_ptr<IFileMapperObject> read(Manager()->LoadObject(&whole, 0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Describe(*dynamic_cast<PARTICLE_DESCRIPTOR*>(read.get())), Describe(d));

    // A zone count that the bytes left could not hold is refused before anything is allocated.
    std::memset(saver.bytes.data() + 8 * 4, 0xFF, 4);
    // The zone count is the word at index 8, bytes 32 to 35, now 0xFFFFFFFF. The buffer is
    // otherwise the complete record that was read successfully above, so the count alone causes
    // the refusal.
    BufferLoader counted(saver, saver.bytes.size());
    EXPECT_EQ(Manager()->LoadObject(&counted, 0), nullptr);
}

}  // namespace
}  // namespace fxtest
