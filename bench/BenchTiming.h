#pragma once

// How every benchmark of this tree times what it measures: an operation against a
// baseline that does the plain form of the same work, both timed in the same run, so that
// a shared or loaded machine slows both alike and the figure that counts is their ratio.
// A goal bounds that ratio; a run beyond it is reported as an error naming the figures
// and the bound, and the benchmark program then exits with 1 (BenchmarkRunner.h).
//
// A bounded case runs a fixed number of iterations (->Iterations(n)): the bound is checked
// on a run of a known length, never on the short runs that would otherwise size the
// iteration count.
//
// The figures quoted next to the goals were measured in the default build on a machine of 8
// cores shared with other builds (load 13 to 30). A goal the code states keeps its value as
// the bound; a bound chosen from the figures is about twice the highest of them, room for a
// loaded machine of two cores.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace BenchTiming {

// What an operation is timed against and the most it may cost. Declare it next to the
// case it bounds, with how the bound was chosen.
struct Goal
{
    const char* baseline; // names the baseline: the ratio's counter is "x_<baseline>"
    double bound = 0;     // the operation may take at most this many baselines; 0: only reported
};

enum class Clock
{
    Wall,      // steady wall time: for work that waits (disks, other threads, other processes)
    ThreadCpu, // the calling thread's processor time: for work that only computes, which a
               // loaded machine taking the processor away hardly changes
};

struct Timing
{
    int block = 1;                         // calls of each side in one timed block
    Clock clock = Clock::Wall;             // what both sides are timed with
    std::function<void()> prepare;         // untimed, right before each block of the operation
    std::function<void()> prepareBaseline; // untimed, right before each block of the baseline
};

// Blocks of `block` calls timed in the thread's processor time, without preparations.
Timing threadCpuTiming(int block = 1);

// The medians of the timed blocks, per call, and their ratio.
struct Ratio
{
    double ratio = 0;
    double operationMs = 0;
    double baselineMs = 0;
};

// Times, in every iteration, one block of `baseline` calls and one block of `operation`
// calls (each after its untimed preparation), their order alternating from one iteration
// to the next so that neither always finds the other's caches. The iteration's time is the
// operation block's (register the case with UseManualTime()). Counters: "x_<baseline>"
// (the ratio of the median blocks), "ms" and "<baseline>_ms" (median times of one call),
// and "bound" when there is one. Beyond the bound the run reports an error.
Ratio timeAgainst(benchmark::State& state, const Goal& goal, const std::function<void()>& operation,
                  const std::function<void()>& baseline, const Timing& timing = {});

// For a ratio measured otherwise: sets its counter ("x_<baseline>" and "bound") and reports
// an error, with `detail` (the figures behind it), beyond the bound. True within it.
bool checkGoal(benchmark::State& state, const Goal& goal, double ratio, const std::string& detail = {});

// Clocks for cases that time their own steps, in seconds.
double wallSeconds();
double threadCpuSeconds();
double secondsOn(Clock clock);

// The middle value (0 for none).
double median(std::vector<double> values);

} // namespace BenchTiming
