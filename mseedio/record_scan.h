#pragma once
// The data records of a miniSEED file one by one, as libmseed decodes them:
// the first layer of the reader, which knows nothing of traces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mseedio/channel_id.h"

namespace mseedio::detail {

struct record_piece {
  channel_id id;
  std::size_t offset = 0;      // byte of the file where the record begins
  std::int64_t start = 0;      // time of the first sample, microseconds since 1970
  double rate = 0;             // samples per second
  std::vector<float> samples;  // decoded and converted to float
  std::string failure;         // why the record gives no samples; empty when it does
};

struct record_scan {
  std::vector<record_piece> records;  // in file order
  int error = 0;                      // 0, err_not_miniseed or err_bad_record
  std::string failure;                // its text
};

// Every record of the bytes, which libmseed may work on in place (they are
// given back as they came). A record
// whose data cannot be decoded, or that the end of the bytes cuts short, is
// kept with its failure; bytes that hold no record end the scan with an
// error, since the records after them cannot be found, unless they are
// zeros to the end (padding).
record_scan scan_records(std::string& bytes);

// The record the first bytes begin, recognised by its fixed header and the
// length its blockette 1000 gives (or the header of the record after it).
bool begins_a_record(std::string_view first_bytes);

}  // namespace mseedio::detail
