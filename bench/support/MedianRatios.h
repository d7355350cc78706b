#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace nuvora::bench {

enum class Clock { wall, cpu };

// Keeps the median time of every benchmark, so that a program can print its ratios
// against the reference measured in the same run.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianReporter(Clock clock) : m_clock(clock) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] =
                    m_clock == Clock::wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> medians;

private:
    Clock m_clock;
};

// Runs the benchmarks with their repetitions shuffled (a flag given by the caller
// still wins), so that a change of clock speed or machine load meets all alike, and
// prints each measured benchmark's median against the reference's.
inline int runAndPrintRatios(int argc, char **argv, Clock clock, const std::string &reference,
                             const std::vector<std::string> &measured, const char *label, double target)
{
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    MedianReporter reporter(clock);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double floor = reporter.medians[reference];
    if (floor <= 0)
        return 0;
    for (const std::string &name : measured) {
        if (reporter.medians.count(name))
            std::printf("%s / %s (median %s time): %.4f (target <= %g)\n", name.c_str(), label,
                        clock == Clock::wall ? "wall" : "CPU", reporter.medians[name] / floor, target);
    }
    return 0;
}

} // namespace nuvora::bench
