// A row of the bench's table and the numbers in it.  The bench programs
// print their rows to standard output, one a line, fields split by tabs
// (figure, Vexlot, floor, target, verdict); scripts/bench.sh lines them up
// once every program has run.  What they say on the way goes to standard
// error.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexlot::bench {

struct Row {
  std::string figure, vexlot, floor, target;
  // Nothing for a figure without a target.
  std::optional<bool> met;
};

void printRow(const Row& row);
// A row that could not be measured, and why.
void printMissing(const std::string& figure, const std::string& why);

// `value` with `decimals` digits after the point, and `unit` after a space.
std::string fixed(double value, int decimals, const std::string& unit = "");
// The value below which a share `q` of the samples lie (0.5: the median).
double quantile(std::vector<double> samples, double q);

}  // namespace vexlot::bench
