/*
 * Runs the selected benchmarks through a reporter that passes everything to the library's default
 * display while keeping the name and message of each run that reported an error; runBenchmarks
 * then prints that list to stderr and returns 1 when it is not empty.
 */
#include "BenchmarkRunner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The usual display, keeping every case that reported an error.
class ErrorNotingReporter final : public benchmark::BenchmarkReporter
{
public:
    ErrorNotingReporter() : m_display(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override
    {
        // The wrapped display is handed the streams this reporter was given before it writes
        // anything, so its output goes where the library sends this reporter's.
        m_display->SetOutputStream(&GetOutputStream());
        m_display->SetErrorStream(&GetErrorStream());
        return m_display->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Each run with an error is kept, so a case whose several runs fail is listed once for
            // each of them.
            if (run.error_occurred)
                m_errors.emplace_back(run.benchmark_name(), run.error_message);
        }
        m_display->ReportRuns(runs);
    }
    void Finalize() override { m_display->Finalize(); }

    const std::vector<std::pair<std::string, std::string>>& errors() const { return m_errors; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_display;
    std::vector<std::pair<std::string, std::string>> m_errors; // case, what it said
};

} // namespace

int runBenchmarks(int& argc, char** argv)
{
    // Initialize removes the flags it understands from argc and argv, which is why argc is taken
    // by reference.
    benchmark::Initialize(&argc, argv);
    ErrorNotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The list of errors is printed after Shutdown, below all of the benchmark output.
    benchmark::Shutdown();
    if (reporter.errors().empty())
        return 0;
    std::fprintf(stderr, "\n%zu case(s) failed or broke their bound:\n", reporter.errors().size());
    for (const auto& [name, message] : reporter.errors())
        std::fprintf(stderr, "  %s: %s\n", name.c_str(), message.c_str());
    return 1;
}
