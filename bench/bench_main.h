// The benchmarks' main: runs the benchmarks the command line selects and
// fails when one of them reported an error (the benchmarks report one when
// they did no work) or when none ran, so that CTest sees it.
#pragma once

namespace vtxbench {

// After benchmark::Initialize: runs the selected benchmarks on the console;
// 0 when all ran without an error, else 1.
int RunBenchmarks();

} // namespace vtxbench

// A main that only runs the benchmarks.
#define VTX_BENCHMARK_MAIN()                                                                       \
    int main(int argc, char** argv) {                                                              \
        ::benchmark::Initialize(&argc, argv);                                                      \
        const int status = ::vtxbench::RunBenchmarks();                                            \
        ::benchmark::Shutdown();                                                                   \
        return status;                                                                             \
    }
