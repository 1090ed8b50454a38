// Regression cases of the document target.
#include <string>

#include "tests/fuzz/Regress.h"

// A configuration whose "Data" names itself: nested walks stop at 16.
QH_FUZZ_CASE(document, SelfNamingData) { return "<Config><Data name=\"in.xml\"/></Config>"; }

// The same through "Animations" (no application needed on that path).
QH_FUZZ_CASE(document, SelfNamingAnimations) {
    return "<Config><Animations><Animation name=\"in.xml\"/></Animations></Config>";
}

// A logo's "files" naming the document itself.
QH_FUZZ_CASE(document, SelfNamingLogoFiles) {
    return "<Config><Logo panel=\"p\" files=\"in.xml,in.xml\"/></Config>";
}

// 200,000 nested elements: the parser would recurse that deep.
QH_FUZZ_CASE(document, DeepNesting) { return fuzz::Repeat("<a>", 200000); }

// Deep nesting inside a comment and a quoted value counts for nothing.
QH_FUZZ_CASE(document, DeepNestingInCommentAndValue) {
    return "<Models><!--" + fuzz::Repeat("<a>", 1000) + "--><Model id=\"" + fuzz::Repeat("<b>", 1000) +
           "\"/></Models>";
}

// A configuration that walks a data file on a loading thread (the document
// again, under another name) and ends at once: the thread went on walking,
// locking through the application's data loader, after the target's
// application was gone (the demo configuration's binary twin showed it).
QH_FUZZ_CASE(document, LoadingThreadOutlivesInput) {
    return "<Config><Loading name=\"Loading\" val=\"512\" offset=\"0\" load=\"true\"/>"
           "<Thread name=\"./in.xml\" val=\"23\"/><Data name=\"./in.xml\"/></Config>";
}

// An emitter at the largest accepted limit (65,536 particles, sorted every
// step): its ten steps and frames took over the 10 s input limit in the
// unoptimised fuzzing build.
QH_FUZZ_CASE(document, LargestParticleLimit) {
    return "<Particles><Particle name=\"huge\" limit=\"65536\"/></Particles>";
}

// Particle colour keys at a time that is no number (or a lifetime or key time
// that is infinite) made each step's blend factor NaN, converted to an integer
// channel (found by the file-map target).
QH_FUZZ_CASE(document, ParticleKeyTimeNoNumber) {
    return "<Particles><Particle name=\"n\" limit=\"4\" intensity=\"0\"><end time=\"nan\"/></Particle>"
           "<Particle name=\"i\" limit=\"4\" intensity=\"0\"><lifetime val=\"inf\"/></Particle></Particles>";
}

// Frame repeat counts whose sum wraps 32 bits to 2: two frames were made and
// the fill wrote past them; one count alone asked for gigabytes of frames
// (found by the file-map target).
QH_FUZZ_CASE(document, FrameRepeatCountsWrap) {
    return "<Models><Model id=\"m\"><Animation fps=\"4\">"
           "<Sprite texture=\"t.png\" w=\"4\" h=\"4\" num=\"4294967295\"/>"
           "<Sprite texture=\"t.png\" w=\"4\" h=\"4\" num=\"3\"/></Animation></Model></Models>";
}

// A loading thread started after the loading phase ended: the thread count
// reads -1 + 1 = 0 then, and the wait at the end took it for no thread.
QH_FUZZ_CASE(document, LoadingThreadAfterThePhase) {
    return "<Config><Loading name=\"Loading\" val=\"0\" load=\"true\"/>"
           "<Thread name=\"./in.xml\" val=\"1\"/><Data name=\"./in.xml\"/></Config>";
}

// A morph spline asking for two thousand million vertex curves: the loader
// reserved them all (tens of gigabytes) before any key arrived.
QH_FUZZ_CASE(document, MorphVertexCountPastAnyGrid) {
    return "<Splines><Spline type=\"morph\" num=\"2147483647\"><Vertex2 id=\"0\"><Point t=\"0\" x=\"1\" y=\"1\"/>"
           "</Vertex2></Spline></Splines>";
}

// A cloth grid of 301 by 301 points: joining its neighbours
// searched every pair made so far, past the 10 s input limit. Now past the
// largest grid, so the largest accepted one (256 x 256 points) stands beside it.
QH_FUZZ_CASE(document, LargeClothGrid) {
    return "<Models><Model id=\"big\"><Morph class=\"cloth\" x=\"300\" y=\"300\">"
           "<Sprite texture=\"t.png\" w=\"64\" h=\"64\"/></Morph></Model></Models>";
}
QH_FUZZ_CASE(document, LargestClothGrid) {
    return "<Models><Model id=\"big\"><Morph class=\"cloth\" x=\"255\" y=\"255\">"
           "<Sprite texture=\"t.png\" w=\"64\" h=\"64\"/></Morph></Model></Models>";
}

// A picture whose far edge (corner + size) lies past the 32-bit range: the
// sprite set-up added them in int (a file map's record had it first).
QH_FUZZ_CASE(document, PictureEdgePastTheIntegerRange) {
    return "<Models><Model id=\"far\"><Sprite texture=\"t.png\" tx=\"-1610612736\" ty=\"2147483647\""
           " w=\"-805306309\" h=\"2147483647\"/></Model></Models>";
}

// A panel of 24 controls sharing a model with the largest morph grid: every
// grid is inside the limits, but all of them drawn for every frame of the
// harness took minutes (the file-map target had 264 large grids). Drawing
// stops at the harness's per-input budget of morph cells.
QH_FUZZ_CASE(document, PanelOfLargestMorphGrids) {
    std::string controls;
    for (int i = 0; i < 24; ++i) controls += "<PanelControl name=\"c" + std::to_string(i) + "\" mdl_idx=\"big\"/>";
    return "<UI><Models><Model id=\"big\"><Morph x=\"255\" y=\"255\">"
           "<Sprite texture=\"t.png\" w=\"64\" h=\"64\"/></Morph></Model></Models>"
           "<Panels><Panel name=\"p\">" +
           controls + "</Panel></Panels></UI>";
}
