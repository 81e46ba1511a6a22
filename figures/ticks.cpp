#include "figures/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace figures {
namespace {

constexpr double step_factors[] = {1, 2, 5};
// Labels in plain decimals between these decades.
constexpr int lowest_decimal_decade = -3;
constexpr int highest_decimal_decade = 4;

int decimals_for(double step) {
  return std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 12);
}

// Values up to 10^5 and down to 10^-3 read well as they are; beyond, the
// labels are given in thousands, millions, thousandths ...
int common_power(double low, double high) {
  double largest = std::max(std::fabs(low), std::fabs(high));
  if (largest == 0 || (largest < 1e5 && largest >= 1e-3)) return 0;
  return 3 * static_cast<int>(std::floor(std::log10(largest) / 3));
}

int count_between(double low, double high, double step) {
  return static_cast<int>(std::floor(high / step + 1e-9) - std::ceil(low / step - 1e-9)) + 1;
}

double nice_step(double low, double high, int most) {
  double span = high - low;
  int decade = static_cast<int>(std::floor(std::log10(span / std::max(most, 1)))) - 1;
  for (;; ++decade)
    for (double f : step_factors) {
      double step = f * std::pow(10.0, decade);
      if (count_between(low, high, step) <= std::max(most, 2)) return step;
    }
}

// An axis is labelled in one notation: plain decimals when every labelled
// decade lies in the range that reads well so, powers of ten otherwise.
bool decimal_decades(int first, int last) {
  return first >= lowest_decimal_decade && last <= highest_decimal_decade;
}

std::string decade_label(int decade, bool decimal) {
  if (decimal) return decimal_text(std::pow(10.0, decade), std::max(0, -decade));
  return "10^" + std::to_string(decade);
}

std::string multiple_label(int factor, int decade, bool decimal) {
  if (decimal) return decimal_text(factor * std::pow(10.0, decade), std::max(0, -decade));
  if (factor == 1) return decade_label(decade, false);
  return std::to_string(factor) + "×10^" + std::to_string(decade);
}

bool inside(double value, double low, double high) {
  return value >= low * (1 - 1e-9) && value <= high * (1 + 1e-9);
}

}  // namespace

std::string decimal_text(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  if (s.find_first_not_of("-0.") == std::string::npos && s.front() == '-') s.erase(0, 1);
  return s;
}

axis_ticks linear_ticks(double low, double high, int most) {
  axis_ticks result;
  if (!(high > low) || !std::isfinite(high - low)) return result;
  result.power_of_ten = common_power(low, high);
  double scale = std::pow(10.0, result.power_of_ten);
  double step = nice_step(low, high, most);
  int decimals = decimals_for(step / scale);
  // Counted in whole steps: far from zero a range can be so narrow that
  // adding one to the step number no longer changes it.
  double first = std::ceil(low / step - 1e-9);
  int count = std::min(count_between(low, high, step), most + 1);
  for (int i = 0; i < count; ++i) {
    double value = (first + i) * step;
    if (std::fabs(value) < step * 1e-9) value = 0;
    result.ticks.push_back({value, decimal_text(value / scale, decimals)});
  }
  return result;
}

axis_ticks log_ticks(double low, double high, int most) {
  if (!(low > 0) || !(high > low) || !std::isfinite(high)) return {};
  int first = static_cast<int>(std::ceil(std::log10(low) - 1e-9));
  int last = static_cast<int>(std::floor(std::log10(high) + 1e-9));
  int decades = last - first + 1;
  axis_ticks result;
  if (decades < 2) {
    // Less than a decade and a bit: 1, 2 and 5 times the decades, or, in a
    // range narrower still, the ticks of a linear axis.
    bool decimal = decimal_decades(first - 1, last);
    for (int d = first - 1; d <= last; ++d)
      for (int f : {1, 2, 5}) {
        double value = f * std::pow(10.0, d);
        if (inside(value, low, high)) result.ticks.push_back({value, multiple_label(f, d, decimal)});
      }
    if (result.ticks.size() < 2) return linear_ticks(low, high, most);
    return result;
  }
  int label_every = std::max(1, (decades + most - 1) / std::max(most, 1));
  bool minor_ticks = decades <= 8;
  int first_labelled = first;
  while (first_labelled % label_every != 0) ++first_labelled;
  int last_labelled = last;
  while (last_labelled % label_every != 0) --last_labelled;
  bool decimal = decimal_decades(first_labelled, last_labelled);
  for (int d = first - 1; d <= last; ++d) {
    double decade = std::pow(10.0, d);
    if (d >= first) result.ticks.push_back({decade, (d % label_every == 0) ? decade_label(d, decimal) : ""});
    if (!minor_ticks) continue;
    for (int f = 2; f <= 9; ++f)
      if (inside(f * decade, low, high)) result.ticks.push_back({f * decade, ""});
  }
  std::sort(result.ticks.begin(), result.ticks.end(),
            [](const tick& a, const tick& b) { return a.value < b.value; });
  return result;
}

}  // namespace figures
