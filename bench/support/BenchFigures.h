#pragma once
// Small helpers of the benchmark harnesses that print their figures.
#include <algorithm>
#include <vector>

namespace folioman::bench {

// The middle one of the measured figures (the upper middle of an even count).
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace folioman::bench
