#include "figures.h"

#include <algorithm>
#include <cstdio>

namespace vexlot::bench {

void printRow(const Row& row) {
  const char* verdict = !row.met ? "" : *row.met ? "met" : "NOT MET";
  std::printf("%s\t%s\t%s\t%s\t%s\n", row.figure.c_str(), row.vexlot.c_str(), row.floor.c_str(),
              row.target.empty() ? "-" : row.target.c_str(), verdict);
  std::fflush(stdout);
}

void printMissing(const std::string& figure, const std::string& why) {
  printRow({figure, "(" + why + ")", "", "", std::nullopt});
}

std::string fixed(double value, int decimals, const std::string& unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return unit.empty() ? text : std::string(text) + " " + unit;
}

double quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5)];
}

}  // namespace vexlot::bench
