// The material sorting's board: "back" (the forbidden area) is a polygon
// that decides hits (`shape=poly:... hit=poly`) and holds, as its own
// children, the pliers "item" and the pieces "me*"; each of them a convex
// polygon deciding hits, each piece with a material 0..2 as its value; no
// "me*" node elsewhere (the game would not count it); two pieces or more on
// the pliers at the start (else the first press takes them); and the free
// floor of the picture (800 x 520, off back's polygon and the back control)
// takes every piece at once, clear of each other and of the pliers.
#include <algorithm>
#include <string>
#include <vector>

#include "tools/scenekit/Boards.h"

namespace scenekit {
namespace {

constexpr int kLastMaterial = 2;
constexpr int kLeastOnItem = 2;
constexpr int kFloorWidth = 800;
constexpr int kFloorHeight = 520;
constexpr int kFloorStep = 4;

struct P {
    double x = 0, y = 0;
};
using Poly = std::vector<P>;

// The node's polygon placed at (dx, dy) more than its own position.
Poly Placed(const Node& n, double dx, double dy) {
    Poly out;
    for (const Point2& p : n.poly) out.push_back({n.x + p.x + dx, n.y + p.y + dy});
    return out;
}

double Cross(const P& o, const P& a, const P& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Every turn the same way (no straight corner counts against it).
bool IsConvex(const Poly& poly) {
    int sign = 0;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const double c = Cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]);
        if (c == 0) continue;
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return sign != 0;
}

// Separating axes of two convex polygons: shapes that only touch do not
// overlap, as in the game.
bool Overlap(const Poly& a, const Poly& b) {
    for (const Poly* shape : {&a, &b}) {
        const size_t n = shape->size();
        for (size_t i = 0; i < n; ++i) {
            const P& p = (*shape)[i];
            const P& q = (*shape)[(i + 1) % n];
            const double ax = q.y - p.y, ay = p.x - q.x;
            double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
            for (const P& v : a) minA = std::min(minA, v.x * ax + v.y * ay), maxA = std::max(maxA, v.x * ax + v.y * ay);
            for (const P& v : b) minB = std::min(minB, v.x * ax + v.y * ay), maxB = std::max(maxB, v.x * ax + v.y * ay);
            if (maxA <= minB || maxB <= minA) return false;
        }
    }
    return true;
}

Poly Box(int x, int y, int w, int h) {
    return {{double(x), double(y)}, {double(x + w), double(y)}, {double(x + w), double(y + h)}, {double(x), double(y + h)}};
}

bool Inside(const Poly& poly, double w, double h) {
    return std::all_of(poly.begin(), poly.end(), [w, h](const P& p) { return p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h; });
}

bool IsPolyShape(const Node& n) { return n.shape == Shape::Poly && n.hit == Hit::Poly; }

void CheckMuseumEntrance(const Manifest& m, std::vector<Fault>& faults) {
    const Node* back = nullptr;
    const Node* item = nullptr;
    const Node* backControl = nullptr;
    std::vector<const Node*> pieces;
    for (const Node& n : m.nodes) {
        if (n.main) continue;
        const std::string name = n.Name();
        if (n.path == "back") back = &n;
        else if (n.path == "back/item") item = &n;
        else if (n.path == "mini_back") backControl = &n;
        else if (name.rfind("me", 0) == 0 && n.Parent() == "back") pieces.push_back(&n);
        else if (name.rfind("me", 0) == 0)
            faults.push_back({m.file, n.line, "\"" + n.path + "\" begins with \"me\" but is no piece: pieces are "
                                                  "\"back\"'s own children"});
    }
    if (!back) {
        faults.push_back({m.file, m.line, "the table \"back\" is missing"});
        return;
    }
    if (!item) faults.push_back({m.file, m.line, "the pliers \"back/item\" are missing"});
    if (pieces.empty()) faults.push_back({m.file, m.line, "no pieces \"back/me*\""});

    // Each shape decides hits and overlaps as a convex polygon.
    bool shapes = true;
    std::vector<const Node*> shaped = pieces;
    shaped.insert(shaped.begin(), back);
    if (item) shaped.insert(shaped.begin() + 1, item);
    for (const Node* n : shaped) {
        if (!IsPolyShape(*n)) {
            faults.push_back({m.file, n->line, "\"" + n->path + "\" needs shape=poly:... hit=poly (its polygon "
                                                   "decides hits and overlaps)"});
            shapes = false;
        } else if (!IsConvex(Placed(*n, 0, 0))) {
            faults.push_back({m.file, n->line, "\"" + n->path + "\"'s polygon is not convex"});
            shapes = false;
        }
    }
    for (const Node* n : pieces)
        if (!n->hasValue || n->value < 0 || n->value > kLastMaterial)
            faults.push_back({m.file, n->line, "piece \"" + n->path + "\" needs a material 0.." +
                                                   std::to_string(kLastMaterial) + " as its value"});
    if (!shapes || !item) return;

    // Pieces and pliers lie in back's space; back's polygon is placed in the panel.
    int onItem = 0;
    for (const Node* n : pieces) onItem += Overlap(Placed(*n, 0, 0), Placed(*item, 0, 0)) ? 1 : 0;
    if (onItem < kLeastOnItem)
        faults.push_back({m.file, item->line, std::to_string(onItem) + " pieces lie on the pliers at the start, not " +
                                                  std::to_string(kLeastOnItem) + " or more"});

    // The floor: each piece in turn at the first free place, row by row.
    const Poly table = Placed(*back, 0, 0);
    std::vector<Poly> taken = {Placed(*item, back->x, back->y)};
    if (backControl) taken.push_back(Box(backControl->x, backControl->y, backControl->w, backControl->h));
    for (const Node* n : pieces) {
        bool placed = false;
        const Poly own = Placed(*n, -n->x, -n->y);  // its corners about (0, 0)
        for (int y = 0; y <= kFloorHeight && !placed; y += kFloorStep) {
            for (int x = 0; x <= kFloorWidth && !placed; x += kFloorStep) {
                Poly at = own;
                for (P& p : at) p.x += x, p.y += y;
                if (!Inside(at, kFloorWidth, kFloorHeight) || Overlap(at, table)) continue;
                if (std::any_of(taken.begin(), taken.end(), [&at](const Poly& t) { return Overlap(at, t); })) continue;
                taken.push_back(at);
                placed = true;
            }
        }
        if (!placed)
            faults.push_back({m.file, n->line, "the floor off \"back\" has no room left for piece \"" + n->path + "\""});
    }
}

BoardCheckRegistration s_museumEntrance("MuseumEntrance", &CheckMuseumEntrance);

}  // namespace
}  // namespace scenekit
