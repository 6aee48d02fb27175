// What a set of run times says about itself: where it lies and how far it spreads.
#pragma once

#include <span>

namespace report {

struct Statistics {
  double min = 0;
  double median = 0;  // of an even count, the mean of the two middle values
  double max = 0;
  double mean = 0;
  double stdev = 0;  // the sample standard deviation (n - 1); 0 for fewer than two values
  double cv = 0;     // stdev / mean as a fraction; 0 where the mean is 0
};

// The statistics of `values`; all 0 for no values.
Statistics StatisticsOf(std::span<const double> values);

}  // namespace report
