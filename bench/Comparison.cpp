#include "Comparison.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace Comparison {

namespace {

    double timeMs(const std::function<void(int)>& work, int run)
    {
        const auto began = std::chrono::steady_clock::now();
        work(run);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    }

} // namespace

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double medianMs(int runs, const std::function<void(int)>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(timeMs(work, run));
    return median(times);
}

std::pair<double, double> medianMsInTurn(
    int runs, const std::function<void(int)>& program, const std::function<void(int)>& plain)
{
    std::vector<double> programTimes, plainTimes;
    for (int run = 0; run < runs; ++run) {
        programTimes.push_back(timeMs(program, run));
        plainTimes.push_back(timeMs(plain, run));
    }
    return { median(programTimes), median(plainTimes) };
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
