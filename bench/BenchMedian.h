// The median of a benchmark's runs: each figure of a side is the median of
// several runs measured in turn with the other side's.
#pragma once

#include <algorithm>
#include <vector>

namespace Bench
{

// The middle value (of an even count, the upper of the two middle ones);
// 0 without values.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}
