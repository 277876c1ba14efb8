#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The middle value of a benchmark's repetitions (0 when there were none).
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Prints as the console does and keeps each benchmark's repetition times in seconds, so the
// program can report ratios to the baselines measured in the same run.
class TimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name].push_back(
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double medianOf(const std::string& name) const
    {
        const auto it = seconds.find(name);
        return it == seconds.end() ? 0 : median(it->second);
    }
    std::map<std::string, std::vector<double>> seconds;
};
