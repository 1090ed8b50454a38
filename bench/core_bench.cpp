#include <benchmark/benchmark.h>

#include "platform/base/Crt.h"

static void BM_CrtRand(benchmark::State& state) {
    platform::Srand(1);
    for (auto _ : state) benchmark::DoNotOptimize(platform::Rand());
}
BENCHMARK(BM_CrtRand);
