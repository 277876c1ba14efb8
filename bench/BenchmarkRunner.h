#pragma once

// Runs the benchmarks that the command line selects, shown as Google Benchmark shows them,
// then lists each case that reported an error (a step that failed, or a figure beyond its
// bound) with what it said. Returns the program's exit status: 1 when any case reported
// one, else 0. Every benchmark program ends through it, most of them through the shared
// main (BenchmarkMain.cpp).
int runBenchmarks(int& argc, char** argv);
