#pragma once
// Tick marks for an axis in physical units. A linear axis is marked at
// steps of 1, 2 or 5 times a power of ten; very large or very small values
// are labelled in a power of ten shown once with the axis label. A
// logarithmic axis is marked at decades, with unlabelled ticks at 2 .. 9
// times each decade, and labelled in one notation: 0.001 .. 10000 in
// decimals when every labelled decade lies there, all as powers of ten
// (10^-3, 10^6) when one does not.
#include <string>
#include <vector>

namespace figures {

struct tick {
  double value;
  std::string label;  // empty for a minor tick
};

struct axis_ticks {
  std::vector<tick> ticks;
  int power_of_ten = 0;  // the labels show value / 10^power_of_ten
};

// At most `most` labelled ticks between low and high (low < high).
axis_ticks linear_ticks(double low, double high, int most);
// The same on a logarithmic axis (0 < low < high).
axis_ticks log_ticks(double low, double high, int most);

// A number with the given count of decimals, never "-0".
std::string decimal_text(double value, int decimals);

}  // namespace figures
