/*
 * Times the random generator and the polygon hit test. Inputs are built before each state loop, so
 * drawing points and transforming the polygon stay out of the measurement.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Math.h"
#include "core/Random.h"

static void BM_RandomNext(benchmark::State& state) {
    math::random r;
    for (auto _ : state) benchmark::DoNotOptimize(r.Next());
}
BENCHMARK(BM_RandomNext);

// A rotated, scaled, moved regular octagon tested against points spread inside
// and outside it: the per-edge cost of the hit test.
static void BM_PolygonContains(benchmark::State& state) {
    math::polygon octagon;
    octagon.Allocate(8);
    for (int i = 0; i < 8; ++i) {
        math::vector2 corner(1.0f, 0.0f);
        // Steps of a quarter pi: corner 2 lies at 90 degrees.
        corner.Rotate(static_cast<float>(i) * 0.785398163f);
        octagon.SetPoint(i, corner);
    }
    octagon.Finish();
    math::matrix3 m(true);
    m.SetRotation(0.3f).Scale(math::vector2(40.0f, 30.0f));
    m.SetTranslation(math::vector2(320.0f, 240.0f));
    octagon.Transform(m);

    std::vector<math::vector2> points;
    math::random r;
    // The ranges centre on the octagon: a draw of 0.5 twice gives (320, 240).
    for (int i = 0; i < 256; ++i)
        points.emplace_back(260.0f + r.NextFloat() * 120.0f, 190.0f + r.NextFloat() * 100.0f);

    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(octagon.Contains(points[i]));
        // Wraps 255 to 0; the mask works only while the point count is 256.
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_PolygonContains);
