#pragma once
// miniSEED records for the tests, packed by libmseed's own writer.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class sample_encoding { steim1, steim2, int16, int32, float32, float64 };

// Microseconds since 1970 of a UTC time given by year, day of the year and
// time of day.
std::int64_t utc_time(int year, int jday, int hour, int min, int sec, int usec);

// A series of samples of one channel, packed into as many records as it
// takes.
struct channel_block {
  std::string network, station, location, channel;
  std::int64_t start = 0;  // utc_time of the first sample
  double rate = 20;
  std::vector<double> samples;  // whole numbers for the integer encodings
  sample_encoding encoding = sample_encoding::steim2;
  int record_length = 512;
};

// The records of the block, one after the other, in big-endian order
// (little-endian when asked), with blockette 1000.
std::string miniseed_records(const channel_block& block, bool little_endian = false);

// Offset of the first data frame in the records written: 48 bytes of fixed
// header, 8 of blockette 1000, padded to 64.
inline constexpr int data_offset = 64;

}  // namespace testsupport
