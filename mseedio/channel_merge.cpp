/*
 * Joins a channel's records into one run of samples, or says why they do not join. Records with
 * samples are sorted by start time, then each is checked against the one before it, and the
 * samples are copied once every check has passed. The first record in time sets the start and the
 * rate for the whole series.
 */
#include "mseedio/channel_merge.h"

#include <libmseed.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace mseedio::detail {
namespace {

// Rates that differ by less than this fraction are the same nominal rate.
constexpr double rate_tolerance = 1e-4;

// A rate whose interval is a positive, finite DELTA.
bool has_usable_rate(double rate) {
  if (!std::isfinite(rate) || rate <= 0) return false;
  // Checked again as a float: a rate of 1e50 is finite, yet its interval becomes 0.
  const auto delta = static_cast<float>(1.0 / rate);
  return std::isfinite(delta) && delta > 0;
}

// The tolerance scales with the first rate: at 20 Hz, a difference of up to 0.002 Hz passes.
bool same_rate(double a, double b) { return std::fabs(a - b) <= rate_tolerance * a; }

std::string rate_text(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", rate);
  return text;
}

// Why the next record does not continue the series that ends with the
// samples so far, or nothing when it does.
std::string break_between(const record_piece& previous, const record_piece& next, double rate) {
  // 400 samples at 20 Hz cover 20 s, so the next record is due 20 s after this one's start; one
  // that begins after 30 s is a gap of 10 s.
  const double covered = static_cast<double>(previous.samples.size()) / rate;
  const auto due = previous.start + std::llround(covered * 1e6);
  if (!same_rate(rate, next.rate))
    return "sample rate changes from " + rate_text(rate) + " to " + rate_text(next.rate) +
           " Hz at " + time_text(next.start);
  const double offset = static_cast<double>(next.start - previous.start) / 1e6 - covered;
  // Half a sample is 0.025 s at 20 Hz. The offset is taken from the previous record's own start,
  // so small offsets of earlier records do not add up here.
  if (std::fabs(offset) <= 0.5 / rate) return {};
  return (offset > 0 ? "gap of " : "overlap of ") + seconds_text(std::fabs(offset)) + " s at " +
         time_text(due);
}

merged_channel failed(std::string why) {
  merged_channel m;
  m.failure = std::move(why);
  return m;
}

}  // namespace

std::string time_text(std::int64_t microseconds) {
  char text[40];
  if (ms_hptime2isotimestr(microseconds, text, 1) == nullptr) return std::to_string(microseconds);
  return text;
}

std::string seconds_text(double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // The zeros stop at the point, so 10.000000 is "10." here and keeps the zero of its 10.
  if (s.back() == '.') s.pop_back();
  return s;
}

merged_channel merge_records(std::span<const record_piece* const> pieces) {
  std::vector<const record_piece*> in_time;
  for (const record_piece* p : pieces) {
    if (!p->failure.empty()) return failed(p->failure);
    if (!p->samples.empty()) in_time.push_back(p);
  }
  if (in_time.empty()) return failed("holds no samples");
  // Records with equal starts stay in file order; at the same rate the second is then reported as
  // an overlap.
  auto earlier = [](const record_piece* a, const record_piece* b) { return a->start < b->start; };
  std::stable_sort(in_time.begin(), in_time.end(), earlier);

  const double rate = in_time.front()->rate;
  if (!has_usable_rate(rate)) return failed("has no sample rate");
  std::size_t count = 0;
  for (std::size_t i = 0; i < in_time.size(); ++i) {
    if (i > 0)
      if (std::string why = break_between(*in_time[i - 1], *in_time[i], rate); !why.empty())
        return failed(why);
    count += in_time[i]->samples.size();
  }
  // The sample count must fit the 32-bit count that the trace header is made with.
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return failed("holds more samples than a trace can");

  merged_channel m;
  m.start = in_time.front()->start;
  m.rate = rate;
  m.samples.reserve(count);
  for (const record_piece* p : in_time)
    m.samples.insert(m.samples.end(), p->samples.begin(), p->samples.end());
  return m;
}

}  // namespace mseedio::detail
