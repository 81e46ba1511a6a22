#pragma once
// Reading RESP text: the channel epochs of a file, each with its stages.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "standins/evalresp/response_model.h"

namespace standins::evalresp {

// A file that cannot be read as RESP text, or whose structure is broken (a
// count that does not match its rows, a missing field, a gap in the stage
// numbers, stages without a stage-0 sensitivity); line counts from 1.
struct resp_error : std::runtime_error {
  resp_error(int line, const std::string& message);
  int line;
};

std::vector<channel_epoch> parse_resp(std::string_view text);

// "YYYY,DDD,HH:MM:SS.FFFF" with trailing parts possibly missing; throws
// std::invalid_argument when the text is not such a time.
epoch_time parse_epoch_time(std::string_view text);

}  // namespace standins::evalresp
