#pragma once
// Reading a response file, RESP text or a StationXML document, within
// bounds: only a regular file, and none larger than a cap, is read.
#include <cstdint>
#include <string>
#include <vector>

#include "standins/evalresp/response_model.h"

namespace standins::evalresp {

struct read_limits {
  std::uintmax_t max_bytes = 256ull << 20;
};

// The content of a regular file no larger than the cap; response_error
// naming the file otherwise ("not a regular file", "larger than ...").
std::string read_bounded_file(const std::string& path, const read_limits& limits);

// The channel epochs of the file: StationXML when stationxml says so or the
// content begins like it, RESP text otherwise. A fault in the text is a
// response_error "FILE: line N: ...".
std::vector<channel_epoch> read_response_file(const std::string& path, bool stationxml,
                                              const read_limits& limits);

}  // namespace standins::evalresp
