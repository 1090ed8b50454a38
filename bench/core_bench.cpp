/*
 * Times two small helpers: platform::Rand, seeded once before the loop, and StrFormat building
 * strings such as ch1_room1, then ch2_room1.
 */
#include <benchmark/benchmark.h>

#include "core/Log.h"
#include "platform/base/Crt.h"

static void BM_CrtRand(benchmark::State& state) {
    platform::Srand(1);
    for (auto _ : state) benchmark::DoNotOptimize(platform::Rand());
}
BENCHMARK(BM_CrtRand);

static void BM_StrFormat(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(StrFormat("ch%i_%s", ++i, "room1"));
}
BENCHMARK(BM_StrFormat);
