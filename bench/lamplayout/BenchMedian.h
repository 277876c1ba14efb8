#pragma once

#include <algorithm>
#include <vector>

// The middle value of a benchmark's repetitions (0 when there were none).
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
