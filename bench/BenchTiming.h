#pragma once

// How every benchmark of this tree times what it measures: an operation against a
// baseline that does the plain form of the same work, both timed in the same run, so that
// a shared or loaded machine slows both alike and the figure that counts is their ratio.
// A goal bounds that ratio; a run beyond it is reported as an error naming the figures
// and the bound, and the benchmark program then exits with 1 (BenchmarkRunner.h). A case
// also fails when the work it times did not happen (nothing sent, painted or stopped).
//
// The baseline does comparable work: the same records serialised by a plain loop, the same
// bytes parsed, the same frames sent by the best plain means, a frame drawn and presented.
// A copy of bytes is no baseline for work that computes: a copy that fits in the caches of
// one machine and not of another moves the ratio from machine to machine. Where the goal is
// that the work grows linearly, timeGrowth() bounds how its ratio grows from a small size to
// a large one.
//
// A bounded case runs a fixed number of iterations (->Iterations(n)): the bound is checked
// on a run of a known length, never on the short runs that would otherwise size the
// iteration count.
//
// The figures quoted next to the goals were measured in the default build pinned to two
// processors (taskset -c 0,1) of a machine of 8 cores shared with other builds, alone and
// with a second copy of the same benchmark running beside it on the same two. A goal the code
// states keeps its value as the bound; a bound chosen from the figures is about twice the
// highest of them, and still fails a three times slower operation where it can.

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
    std::function<double()> seconds;       // a clock of the case's own, in seconds, for `clock`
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

// One size of a growth check: the operation at that size and its baseline at the same size,
// each called `block` times a timed block.
struct Sized
{
    std::function<void()> operation;
    std::function<void()> baseline;
    int block = 1;
};

// How the operation's ratio to its baseline grows from a small to a large size: in every
// iteration it times a block of each of the four, in an order that turns from one iteration to
// the next, and the figure is the large size's ratio over the small one's (each of the medians).
// A baseline that grows linearly with the size and meets the caches and memory as the operation
// does makes it about 1 for an operation that grows linearly, whatever the machine's caches:
// a large size read from memory slows both sides alike. Counters "x_<baseline>_small" and
// "x_<baseline>_large" (the two ratios, with `baselineName` naming the baseline) and the goal's
// "x_<goal baseline>", with its error beyond the bound. The iteration's time is the large
// operation's block. Returns the growth as `ratio`, with the large size's times of one call.
Ratio timeGrowth(benchmark::State& state, const Goal& goal, const char* baselineName, const Sized& small,
                 const Sized& large, Clock clock = Clock::ThreadCpu);

// For a ratio measured otherwise: sets its counter ("x_<baseline>" and "bound") and reports
// an error, with `detail` (the figures behind it), beyond the bound. True within it.
bool checkGoal(benchmark::State& state, const Goal& goal, double ratio, const std::string& detail = {});

// The checks that the work a case timed happened, each on the figure that proves it (bytes
// written and read back, lamps read, pixels painted, frames presented, calls made): a run
// whose work did not happen timed nothing, so it fails whatever its ratio. Each reports an
// error unless its work happened (the first error of a run is the one shown) and returns
// whether it did. Cheap enough for a timed body; what costs more is checked between blocks
// (Timing::prepare) or after the timing.
// `done`, else the error "<what>".
bool checkWork(benchmark::State& state, bool done, const char* what);
// `counted` equal to `expected`, else the error "<what>: <counted>, not <expected>".
bool checkCount(benchmark::State& state, const char* what, double counted, double expected);

// Clocks for cases that time their own steps, in seconds.
double wallSeconds();
double threadCpuSeconds();
double secondsOn(Clock clock);

// The middle value (0 for none).
double median(std::vector<double> values);

} // namespace BenchTiming
