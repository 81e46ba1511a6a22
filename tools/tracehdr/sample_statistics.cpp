/*
 * Sums up the samples of a trace as text in a single pass that keeps the indexes of the extremes
 * rather than their values, since the time of each is worked out from its index.
 */
#include "tools/tracehdr/sample_statistics.h"

#include <cmath>
#include <cstddef>

#include "freeform/output.h"

namespace tracehdr {
namespace {

// The time of a sample counted from B: with B = 10 and DELTA = 0.5, index 5 gives 12.5.
std::string at_time(const traceio::header& h, std::size_t index) {
  // In double, so that a long trace does not show the rounding of its index.
  double t = h.real(traceio::field::B) + static_cast<double>(index) * h.real(traceio::field::DELTA);
  return " at " + freeform::format_real(static_cast<float>(t)) + " s";
}

}  // namespace

std::string sample_statistics(const traceio::trace& t) {
  const traceio::header& h = t.header;
  const std::vector<float>& samples = t.samples;
  // The code below reads the first sample and divides by the count, so an empty trace has to leave
  // here.
  if (samples.empty()) return "samples: none\n";
  std::size_t lowest = 0, highest = 0;
  double sum = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The strict comparisons keep the earliest of equal extremes.
    if (samples[i] < samples[lowest]) lowest = i;
    if (samples[i] > samples[highest]) highest = i;
    sum += samples[i];
  }
  // The largest absolute value is at one of the two extremes: for -3, 1, 2 it is the minimum,
  // giving 3. On a tie the maximum is taken.
  std::size_t peak = std::fabs(samples[lowest]) > std::fabs(samples[highest]) ? lowest : highest;
  auto mean = static_cast<float>(sum / static_cast<double>(samples.size()));
  return "samples: " + std::to_string(samples.size()) + "\n" +
         "minimum = " + freeform::format_real(samples[lowest]) + at_time(h, lowest) + "\n" +
         "maximum = " + freeform::format_real(samples[highest]) + at_time(h, highest) + "\n" +
         "mean = " + freeform::format_real(mean) + "\n" +
         "peak amplitude = " + freeform::format_real(std::fabs(samples[peak])) + at_time(h, peak) + "\n";
}

}  // namespace tracehdr
