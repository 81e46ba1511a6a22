#pragma once
// Drawing a long trace at the resolution of the figure without losing its
// peaks: the samples that fall in one pixel column are reduced to their
// smallest and largest value, in the order they occur, so that a line
// drawn through them reaches every extreme. Taking every n-th sample
// instead would skip a spike that lies between the samples taken.
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace figures {

struct column_extreme {
  int column;
  float low;
  float high;
  bool low_first;  // the smallest value comes before the largest
};

// The extremes of each column that holds samples, in column order.
// column_of gives the column of a sample index, not decreasing with the
// index, or -1 for a sample outside the figure. Samples that are not
// finite, and with positive_only those that are not above zero (which a
// logarithmic axis cannot show), are left out.
std::vector<column_extreme> column_extremes(std::span<const float> samples,
                                            const std::function<int(std::size_t)>& column_of,
                                            bool positive_only);

}  // namespace figures
