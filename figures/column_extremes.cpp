/*
 * Walks once through the samples, keeping the indices of the smallest and largest value of the
 * open column and storing them when the column changes.
 */
#include "figures/column_extremes.h"

#include <cmath>

namespace figures {
namespace {

struct extreme_indices {
  std::size_t low;
  std::size_t high;
};

}  // namespace

// Samples 3, 1, 5 in one column give low 1, high 5 and low_first true, as index 1 comes before
// index 2.
std::vector<column_extreme> column_extremes(std::span<const float> samples,
                                            const std::function<int(std::size_t)>& column_of,
                                            bool positive_only) {
  std::vector<column_extreme> columns;
  int current = -1;
  extreme_indices at{};
  auto close_column = [&] {
    if (current < 0) return;
    columns.push_back({current, samples[at.low], samples[at.high], at.low <= at.high});
  };
  for (std::size_t i = 0; i < samples.size(); ++i) {
    float v = samples[i];
    if (!std::isfinite(v) || (positive_only && !(v > 0.0f))) continue;
    int column = column_of(i);
    if (column < 0) continue;
    if (column != current) {
      close_column();
      current = column;
      at = {i, i};
      continue;
    }
    // Strict comparisons keep the first of equal values.
    if (v < samples[at.low]) at.low = i;
    if (v > samples[at.high]) at.high = i;
  }
  // No later sample closes the last column, so it is done here.
  close_column();
  return columns;
}

}  // namespace figures
