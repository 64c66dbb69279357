/*
 * Runs small sets of benchmarks through vtxbench::RunBenchmarks and compares the status it returns
 * with the expected one. The sets share the library's process-wide registry, so they run one after
 * another.
 */
#include "bench/bench_main.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Works(benchmark::State& state) {
    int sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum += 1);
    state.counters["work"] = sum;
}

void DidNoWork(benchmark::State& state) {
    for (auto _ : state) {
    }
    // Called after the loop, this still marks the whole run as failed.
    state.SkipWithError("no work done");
}

// A benchmark that reports an error, or a run of none, fails the program.
TEST(BenchMain, AnErrorOrNoBenchmarkFailsTheRun) {
    struct Case {
        const char* name;
        std::vector<bool> fails; // the benchmarks registered, in order
        int status;
    };
    const Case cases[] = {
        {"one that works", {false}, 0},
        {"two that work", {false, false}, 0},
        {"one that did no work", {true}, 1},
        {"a good one and one that did no work", {false, true}, 1},
        {"none at all", {}, 1},
    };
    for (const Case& c : cases) {
        // Without this, the empty set would inherit the failing case1 of the set before it and
        // could return 1 for the wrong reason.
        benchmark::ClearRegisteredBenchmarks();
        // {false, true} registers case0 as Works and case1 as DidNoWork.
        for (size_t i = 0; i < c.fails.size(); ++i)
            benchmark::RegisterBenchmark(("case" + std::to_string(i)).c_str(),
                                         c.fails[i] ? DidNoWork : Works)
                ->Iterations(10);
        EXPECT_EQ(vtxbench::RunBenchmarks(), c.status) << c.name;
    }
    benchmark::ClearRegisteredBenchmarks();
}

} // namespace
