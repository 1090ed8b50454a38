// Regression cases of the live boards' target: damaged stored boards as a
// hostile player file holds them, each restored into its minigame on the
// demo data and played (tests/fuzz/boards_live.cpp gives the layout: the
// block, nine-byte moves, the mode byte). Points are the demo panels' own
// (data/scenes/mg/*.scn, data/scenes/ch1/SeifFront.scn,
// data/scenes/ch2/Corridor2.scn).
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "player/Saver.h"
#include "tests/fuzz/Regress.h"

namespace {

// The mode bytes of the boards these cases use (player-file order), and of
// chapter 1's safe.
constexpr char kLockBox = 0;
constexpr char kPaperCracked = 1;
constexpr char kPrisonMine = 2;
constexpr char kPuzzleCircle = 3;
constexpr char kMuseumEntrance = 5;
constexpr char kTemplePrison = 6;
constexpr char kSafe = 9;
constexpr char kAxe = 11;

std::string Bytes(const Saver& s) { return std::string(s.GetBytes().begin(), s.GetBytes().end()); }

void PutPoint(std::string& out, int16_t x, int16_t y) {
    for (const int16_t v : {x, y}) {
        out += static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
        out += static_cast<char>(static_cast<uint16_t>(v) >> 8);
    }
}
// A move: op, P, Q.
std::string Move(uint8_t op, int16_t px, int16_t py, int16_t qx = 0, int16_t qy = 0) {
    std::string out(1, static_cast<char>(op));
    PutPoint(out, px, py);
    PutPoint(out, qx, qy);
    return out;
}

}  // namespace

// The hand "cr" stored in the slot "z_2" (middle (400, 99)), then two
// presses on the slot: once the hand's own child, now passed over.
QH_FUZZ_CASE(boards_live, LockBoxHandInASlot) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(1);
    s.WriteString("cr");
    s.WriteString("z_2");
    s.WriteInt(8);
    s.WriteBool(false);
    return Bytes(s) + Move(0, 400, 99) + Move(0, 400, 99) + kLockBox;
}

// Icons stored at the int's two ends, then a left press on icon 0 (middle
// (210, 210)) and a right press on icon 1 ((330, 210)): once an overflow.
QH_FUZZ_CASE(boards_live, IconsAtTheIntsEnds) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(2);
    s.WriteInt(0);
    s.WriteInt(INT32_MAX);
    s.WriteInt(1);
    s.WriteInt(INT32_MIN);
    return Bytes(s) + Move(0, 210, 210) + Move(2, 330, 210) + kPrisonMine;
}

// Chapter 1's dials stored at the int's end, both turned (the top dial's
// zone's middle (400, 105), the lower's (400, 295)): once an overflow.
QH_FUZZ_CASE(boards_live, SafeAngleAtTheIntsEnd) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(INT32_MAX);
    s.WriteInt(INT32_MAX - 20);
    return Bytes(s) + Move(0, 400, 105) + Move(0, 400, 295) + kSafe;
}

// The torn paper's loose pieces as its save writes them: a count, then
// each piece's name, sort, place, loose flag and colour.
struct LoosePiece {
    const char* name;
    float x, y;
};
void WriteLoosePieces(Saver& s, std::initializer_list<LoosePiece> pieces) {
    s.WriteInt(static_cast<int32_t>(pieces.size()));
    for (const LoosePiece& p : pieces) {
        s.WriteString(p.name);
        s.WriteInt(12);
        s.WriteFloat(p.x);
        s.WriteFloat(p.y);
        s.WriteBool(true);
        s.WriteUInt(0xFFBBBBBBu);
    }
}

// Loose pieces stored at no number and far off, then a drag across the
// desk: once kept and written back.
QH_FUZZ_CASE(boards_live, PiecesOffTheBoard) {
    Saver s;
    s.OpenWriteMemory();
    WriteLoosePieces(s, {{"pp_5", std::nanf(""), 40.0f}, {"pp_3", 1e9f, 40.0f}, {"pp_1", 40.0f, -INFINITY}});
    return Bytes(s) + Move(1, 400, 250, 100, 100) + Move(1, 400, 250, 700, 400) + kPaperCracked;
}

// One record a thousand times: once all kept and written back.
QH_FUZZ_CASE(boards_live, AThousandRepeats) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(1000);
    for (int i = 0; i < 1000; ++i) {
        s.WriteString("me1");
        s.WriteInt(14);
        s.WriteFloat(60.0f);
        s.WriteFloat(100.0f);
    }
    return Bytes(s) + Move(1, 375, 210, 100, 450) + kMuseumEntrance;
}

// A count no board could hold in the bytes after it: the store refuses the
// block (and says why); the box is dealt afresh and played.
QH_FUZZ_CASE(boards_live, ABoardCountPastTheEnd) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(0x7FFFFFFF);
    s.WriteString("s1");
    return Bytes(s) + kLockBox;
}

// Presses and a drag far off the window and at no number: once a cast of a
// float past the int's range on the way to the window.
QH_FUZZ_CASE(boards_live, PressesFarOffTheWindow) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(0);
    return Bytes(s) + Move(0x10, 30000, -30000) + Move(0x20, 100, 100) + Move(0x11, -32768, 32767, 400, 300) +
           kMuseumEntrance;
}

// The sliding blocks' bars stored far off, between cells, out of the frame
// and across each other, then the key bar (its middle (216, 229) as dealt)
// dragged right: once taken silently, however far off.
QH_FUZZ_CASE(boards_live, BarsOffTheFramesCells) {
    Saver s;
    s.OpenWriteMemory();
    const struct {
        const char* name;
        float x, y;
    } bars[] = {{"bm3", 1e30f, 122.0f}, {"bv3_1", -5000.0f, 0.0f}, {"bh3_1", 30.5f, 244.0f}, {"bv2_1", 427.0f, 305.0f}};
    s.WriteInt(4);
    for (const auto& b : bars) {
        s.WriteString(b.name);
        s.WriteFloat(b.x);
        s.WriteFloat(b.y);
    }
    return Bytes(s) + Move(1, 216, 229, 700, 229) + Move(1, 400, 130, 400, 400) + kTemplePrison;
}

// Two bars each on the frame's cells but one across the other, then a drag
// of the key bar: the board is dealt anew.
QH_FUZZ_CASE(boards_live, BarsAcrossEachOther) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(2);
    s.WriteString("bh3_1");
    s.WriteFloat(183.0f);
    s.WriteFloat(0.0f);
    s.WriteString("bv3_1");
    s.WriteFloat(244.0f);
    s.WriteFloat(0.0f);
    return Bytes(s) + Move(1, 216, 229, 700, 229) + kTemplePrison;
}

// A bar stored half a thousandth above the key bar's row, across its
// cells, then a drag of the key bar: once held a row up (drawn over the
// key bar, no line); now on the key bar's row, two bars on one cell, the
// board dealt anew.
QH_FUZZ_CASE(boards_live, BarJustAboveACellLine) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(2);
    s.WriteString("bm3");
    s.WriteFloat(0.0f);
    s.WriteFloat(122.0f);
    s.WriteString("bh3_1");
    s.WriteFloat(61.0f);
    s.WriteFloat(122.0f - 0.0005f);
    return Bytes(s) + Move(1, 216, 229, 700, 229) + kTemplePrison;
}

// Loose pieces stored with a sliver of their 300 x 200 box on the screen,
// at each edge, where their drawn part may lie wholly off it: once taken
// by the box; now only where some of what a piece draws shows. Then a
// drag across the desk.
QH_FUZZ_CASE(boards_live, PiecesShowingASliverOfTheirBox) {
    Saver s;
    s.OpenWriteMemory();
    WriteLoosePieces(s, {{"pp_1", -290.0f, 40.0f}, {"pp_2", 790.0f, 40.0f}, {"pp_3", 40.0f, -190.0f}, {"pp_4", 40.0f, 599.0f}});
    return Bytes(s) + Move(1, 5, 100, 400, 250) + Move(1, 795, 100, 400, 250) + kPaperCracked;
}

// Every ring stored locked, turned a radian or more from upright, then a
// drag round the middle ring (centre (400, 260)): once won on entry.
QH_FUZZ_CASE(boards_live, RingsLockedAskew) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(3);
    for (const char* ring : {"pc_1", "pc_2", "pc_3"}) {
        s.WriteString(ring);
        s.WriteFloat(1.0f + static_cast<float>(ring[3] - '1'));
        s.WriteUInt(0xFFFFFFFFu);
        s.WriteInt(1);
    }
    return Bytes(s) + Move(1, 460, 260, 400, 200) + kPuzzleCircle;
}

// The axe's pull count stored at the int's start, then three pulls on the
// axe (its zone's middle (620, 240)): once counted up from there, about
// 2^31 pulls from freeing it.
QH_FUZZ_CASE(boards_live, AxePullsAtTheIntsStart) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(INT32_MIN);
    return Bytes(s) + Move(0xC0, 620, 240) + Move(0xC0, 620, 240) + Move(0xC0, 620, 240) + kAxe;
}

// More records than any board holds, each of a name of its own (150 bytes):
// once all kept and written back with every save.
QH_FUZZ_CASE(boards_live, MoreRecordsThanAnyBoardHolds) {
    Saver s;
    s.OpenWriteMemory();
    s.WriteInt(300);
    for (int i = 0; i < 300; ++i) {
        std::string name = "bx" + std::to_string(i);
        name.resize(150, 'x');
        s.WriteString(name);
        s.WriteFloat(0.0f);
        s.WriteFloat(0.0f);
    }
    return Bytes(s) + kTemplePrison;
}
