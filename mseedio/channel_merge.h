#pragma once
// The records of one channel joined into one evenly spaced series: in time
// order, each record must begin where the one before it ends, to within
// half a sample.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mseedio/record_scan.h"

namespace mseedio::detail {

struct merged_channel {
  std::int64_t start = 0;  // the first sample, microseconds since 1970
  double rate = 0;         // samples per second, the first record's
  std::vector<float> samples;
  std::string failure;     // why the records make no trace; empty when they do
};

// The pieces are the channel's records in file order. A record's own
// failure fails the channel; so do a gap or overlap of more than half a
// sample ("gap of X s at TIME", "overlap of X s at TIME", TIME when the next
// sample was due), a change of sample rate, and no samples at all. Records
// without samples are left out.
merged_channel merge_records(std::span<const record_piece* const> pieces);

// A time as the failures give it: 2024-04-09T01:02:03.456800 (UTC).
std::string time_text(std::int64_t microseconds);

// Seconds with up to six decimals and no trailing zeros: 10, 0.0125.
std::string seconds_text(double seconds);

}  // namespace mseedio::detail
