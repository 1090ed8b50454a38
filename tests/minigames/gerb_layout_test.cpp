// The demo's emblem as its manifest lays it out (data/scenes/mg/GerbMG.scn):
// a person rebuilds the emblem by eye, so the fragments must cover the
// whole of it, and what fits by eye must be what joins. Sampled at every
// pixel's centre of the emblem's box: each point of the emblem's outline
// (the shape of "gerb") lies in exactly one fragment, and two fragments
// share an edge exactly when the game's neighbour table makes them
// neighbours.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "minigames/qhGerb.h"
#include "tools/scenekit/Manifest.h"

namespace {

using Polygon = std::vector<std::pair<double, double>>;

bool Inside(const Polygon& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto& [ax, ay] = poly[i];
        const auto& [bx, by] = poly[j];
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) in = !in;
    }
    return in;
}

Polygon WorldPolygon(const scenekit::Node& n) {
    Polygon poly;
    for (const scenekit::Point2& p : n.poly) poly.emplace_back(n.x + p.x, n.y + p.y);
    return poly;
}

// Shorter shared runs are corners met, which a person does not read as a fit.
constexpr int kBorder = 3;

TEST(gerbLayout, TheFragmentsTileTheEmblemAndBorderExactlyTheirNeighbours) {
    const std::string path = std::string(QH_SOURCE_DIR) + "/data/scenes/mg/GerbMG.scn";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    scenekit::Manifest manifest;
    std::vector<scenekit::Fault> faults;
    ASSERT_TRUE(scenekit::ParseManifest(text.str(), path, manifest, faults));
    ASSERT_TRUE(faults.empty());

    const scenekit::Node* emblem = nullptr;
    std::map<int32_t, Polygon> fragments;
    for (const scenekit::Node& n : manifest.nodes) {
        if (n.path == "gerb") emblem = &n;
        const int32_t number = qhGerb::NumberOf(n.Name());
        if (n.Name().rfind("oskolki_", 0) == 0 && number >= 0) fragments[number] = WorldPolygon(n);
    }
    ASSERT_NE(emblem, nullptr);
    ASSERT_EQ(emblem->shape, scenekit::Shape::Poly) << "the emblem's outline";
    ASSERT_EQ(fragments.size(), static_cast<size_t>(qhGerb::kFragments));
    const Polygon outline = WorldPolygon(*emblem);

    // Whose each pixel of the emblem's box is: -1 none, -2 more than one.
    const int w = emblem->w, h = emblem->h;
    std::vector<int32_t> owner(static_cast<size_t>(w * h), -1);
    int holes = 0, overlaps = 0;
    std::string firstHole, firstOverlap;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double px = emblem->x + x + 0.5, py = emblem->y + y + 0.5;
            int32_t& o = owner[static_cast<size_t>(y * w + x)];
            for (const auto& [number, poly] : fragments)
                if (Inside(poly, px, py)) o = o == -1 ? number : -2;
            if (!Inside(outline, px, py)) continue;
            const std::string at = "(" + std::to_string(emblem->x + x) + ", " + std::to_string(emblem->y + y) + ")";
            if (o == -1 && holes++ == 0) firstHole = at;
            if (o == -2 && overlaps++ == 0) firstOverlap = at;
        }
    EXPECT_EQ(holes, 0) << "pixels of the emblem in no fragment, the first at " << firstHole;
    EXPECT_EQ(overlaps, 0) << "pixels of the emblem in two fragments, the first at " << firstOverlap;

    std::map<std::pair<int32_t, int32_t>, int> border;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int32_t a = owner[static_cast<size_t>(y * w + x)];
            if (a < 0) continue;
            for (const auto& [dx, dy] : {std::pair<int, int>{1, 0}, std::pair<int, int>{0, 1}}) {
                if (x + dx >= w || y + dy >= h) continue;
                const int32_t b = owner[static_cast<size_t>((y + dy) * w + x + dx)];
                if (b >= 0 && b != a) ++border[{std::min(a, b), std::max(a, b)}];
            }
        }
    for (int32_t a = 0; a < qhGerb::kFragments; ++a)
        for (int32_t b = a + 1; b < qhGerb::kFragments; ++b) {
            SCOPED_TRACE(testing::Message() << "fragments " << a << " and " << b);
            const bool neighbours = (qhGerb::NeighbourMask(a) >> b & 1) != 0;
            const auto it = border.find({a, b});
            const bool bordering = it != border.end() && it->second >= kBorder;
            EXPECT_EQ(bordering, neighbours) << (neighbours ? "neighbours that do not border each other"
                                                            : "bordering each other, yet they never join");
        }
}

}  // namespace
