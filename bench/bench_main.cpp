/*
 * Runs the selected benchmarks through a console reporter that also keeps a line for each failed
 * run, then turns those lines and the number of benchmarks run into an exit status. The failures
 * go to stderr after the whole console report.
 */
#include "bench/bench_main.h"

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vtxbench {

namespace {

// The console report, counting the runs that ended in an error.
class CheckingReporter : public benchmark::ConsoleReporter {
public:
    CheckingReporter() : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred)
                failed_.push_back(run.benchmark_name() + ": " + run.error_message);
        ConsoleReporter::ReportRuns(runs);
    }

    const std::vector<std::string>& Failed() const { return failed_; }

private:
    std::vector<std::string> failed_;
};

} // namespace

int RunBenchmarks() {
    CheckingReporter reporter;
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string& line : reporter.Failed())
        fprintf(stderr, "benchmark failed: %s\n", line.c_str());
    if (ran == 0)
        fprintf(stderr, "no benchmark ran\n");
    // A filter that matches nothing leaves ran at 0 and so gives 1, even though no run failed.
    return ran > 0 && reporter.Failed().empty() ? 0 : 1;
}

} // namespace vtxbench
