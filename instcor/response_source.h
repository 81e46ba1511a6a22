#pragma once
// Where a correction gets the instrument response: "give me r at these
// bins". The evalresp route (evalresp_source.h) is one way; an evaluation
// in the process is another implementation of the same interface.
#include <span>
#include <string>
#include <vector>

#include "posixio/failure.h"
#include "specaid/specaid.h"

namespace instcor {

class transcript;

// The channel as the trace header names it (KNETWK, KSTNM, KHOLE, KCMPNM),
// without trailing blanks; undefined fields read "-12345".
struct channel_id {
  std::string network;
  std::string station;
  std::string location;
  std::string channel;
};

// The time of the first sample: the reference time of the header
// (NZYEAR, NZJDAY, NZHOUR, NZMIN, NZSEC, NZMSEC) plus B seconds.
struct first_sample_time {
  int year = 0;
  int jday = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  float begin = 0;
};

struct response_query {
  channel_id channel;
  first_sample_time time;
  // Bins 0 .. bins - 1 at k * fmax / (bins - 1) Hz: 0 Hz to the Nyquist frequency.
  int bins = 0;
  float fmax = 0;
  std::string response_file;
  // Where the source says what it does, as the dialogue shows it.
  transcript* log = nullptr;
};

struct response_values {
  std::vector<specaid::cfloat> r;  // counts per m/s, bins entries
  std::vector<std::string> warnings;
};

// What response_into wrote: the number of bins the source gave, which a
// correction checks, and the source's warnings.
struct response_written {
  std::size_t bins = 0;
  std::vector<std::string> warnings;
  bool nonzero_beyond = false;  // a value given beyond the bins written is not zero
};

class response_source {
 public:
  virtual ~response_source() = default;
  // The velocity response at the bins, or why it cannot be had; a failure
  // of an evaluator carries its first error line in failure::detail.
  virtual posixio::result<response_values> response_at(const response_query& query) const = 0;
  // The same written into r (query.bins values), as many as fit. This one
  // copies response_at's; a source that can write in place saves the copy
  // and the memory of a second array.
  virtual posixio::result<response_written> response_into(const response_query& query,
                                                          std::span<specaid::cfloat> r) const;
};

}  // namespace instcor
