#include "Comparison.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace Comparison {

double medianMs(int runs, const std::function<void(int)>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto began = std::chrono::steady_clock::now();
        work(run);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void print(const std::string& what, double programMs, double plainMs, double goalRatio)
{
    const double ratio = programMs / plainMs;
    std::printf("%-52s %10.4f ms  plain %10.4f ms  ratio %5.2f  %s\n", what.c_str(), programMs, plainMs,
        ratio, ratio <= goalRatio ? "ok" : "OVER");
    std::fflush(stdout);
}

void printAlone(const std::string& what, double programMs, double goalMs)
{
    std::printf("%-52s %10.4f ms  goal %8.1f ms  %s\n", what.c_str(), programMs, goalMs,
        programMs <= goalMs ? "ok" : "OVER");
    std::fflush(stdout);
}

} // namespace Comparison
