#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Times an operation of the program beside plain SQLite doing the same work, in the same process
// on the same file, and prints both and their ratio.
namespace Comparison {

// The middle one of some times (the higher of the two middle ones of an even number).
double median(std::vector<double> times);

// The median time of `runs` calls of `work`, in milliseconds; `work` gets the run's number.
double medianMs(int runs, const std::function<void(int)>& work);

// The median times of `program` and `plain`, run in turn, so that both meet the same moments of a
// busy machine or disk: {program, plain}.
std::pair<double, double> medianMsInTurn(
    int runs, const std::function<void(int)>& program, const std::function<void(int)>& plain);

// Prints one line: what, the program's time, plain SQLite's time, their ratio and the goal.
void print(const std::string& what, double programMs, double plainMs, double goalRatio = 1.3);
// Prints a line for a time with an absolute goal (no plain counterpart).
void printAlone(const std::string& what, double programMs, double goalMs);

} // namespace Comparison
