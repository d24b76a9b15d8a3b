#pragma once

// Timing helpers shared by the benchmarks.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace BenchTiming {

// Runs work `runs` times and gives the median duration in milliseconds.
inline double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace BenchTiming
