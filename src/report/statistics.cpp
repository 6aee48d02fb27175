/*
 * Sorts a copy of the values to read off the extremes and the median, then takes the mean and the
 * n - 1 standard deviation in two passes.
 */
#include "report/statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace report {

Statistics StatisticsOf(std::span<const double> values) {
  Statistics s;
  if (values.empty()) return s;
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  s.min = sorted.front();
  s.max = sorted.back();
  // For 1, 3, 4, 8 the median is (3 + 4) / 2 = 3.5.
  s.median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  double sum = 0;
  for (const double v : sorted) sum += v;
  s.mean = sum / static_cast<double>(n);
  if (n >= 2) {
    double squares = 0;
    for (const double v : sorted) squares += (v - s.mean) * (v - s.mean);
    s.stdev = std::sqrt(squares / static_cast<double>(n - 1));
  }
  s.cv = s.mean != 0 ? s.stdev / s.mean : 0;
  return s;
}

}  // namespace report
