/*
 * Turns a unit name into a kind of ground motion and a scale, finds the units at the input of an
 * epoch, and moves a response from one kind of motion to another. The scale to metres is applied
 * in the same pass as the steps between motions, so it takes effect even when both motions are the
 * same.
 */
#include "standins/evalresp/unit_conversion.h"

#include <cctype>
#include <numbers>

namespace standins::evalresp {

std::optional<input_units> parse_input_units(std::string_view units) {
  std::string upper;
  for (char c : units) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  double per_metre = 1.0;
  std::string_view metric = upper;
  // Only the N is dropped, so NM/S goes on as M/S and shares the comparisons below.
  if (metric.starts_with("NM")) {
    per_metre = 1e9;
    metric.remove_prefix(1);
  }
  if (metric == "M") return input_units{ground_motion::displacement, per_metre};
  if (metric == "M/S") return input_units{ground_motion::velocity, per_metre};
  if (metric == "M/S**2") return input_units{ground_motion::acceleration, per_metre};
  return std::nullopt;
}

std::string first_stage_input_units(const channel_epoch& epoch, int& stage_number) {
  for (const auto& [number, s] : epoch.stages) {
    // The first match is the lowest-numbered stage only because the stages are walked in ascending
    // order; stage 0 is passed over.
    if (number < 1 || s.filters.empty()) continue;
    stage_number = number;
    return s.filters.front().input_units;
  }
  stage_number = 0;
  return "";
}

namespace {

int order_of(ground_motion m) {
  switch (m) {
    case ground_motion::displacement: return 0;
    case ground_motion::velocity: return 1;
    case ground_motion::acceleration: return 2;
  }
  return 1;
}

}  // namespace

void convert_units(std::span<std::complex<double>> h, std::span<const double> f, input_units from,
                   ground_motion to) {
  // The sign picks which of the two loops below runs: velocity to acceleration gives 2 - 1 = 1,
  // one division, and acceleration to displacement gives 0 - 2 = -2, two multiplications.
  const int steps = order_of(to) - order_of(from.motion);
  // The length of h sets the count, so f must hold at least as many values.
  for (std::size_t k = 0; k < h.size(); ++k) {
    const std::complex<double> iw(0.0, 2.0 * std::numbers::pi * f[k]);
    std::complex<double> value = h[k] * from.per_metre;
    for (int i = 0; i < steps; ++i) value = f[k] == 0.0 ? 0.0 : value / iw;
    for (int i = 0; i > steps; --i) value *= iw;
    h[k] = value;
  }
}

void convert_units(std::vector<std::complex<double>>& h, const std::vector<double>& f,
                   input_units from, ground_motion to) {
  convert_units(std::span<std::complex<double>>(h), std::span<const double>(f), from, to);
}

}  // namespace standins::evalresp
