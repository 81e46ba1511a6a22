#pragma once
// A response that cannot be read, found or evaluated. what() is the whole
// first line of the reason, beginning with the user's file name
// ("RESP.IU.COLA.00.BHZ: line 21: ..."), ready to follow "not corrected: ".
#include <stdexcept>
#include <string>

namespace standins::evalresp {

struct response_error : std::runtime_error {
  response_error(const std::string& file, const std::string& reason)
      : std::runtime_error(file.empty() ? reason : file + ": " + reason), file(file), reason(reason) {}
  std::string file;    // the file as the user named it; empty when no file is concerned
  std::string reason;  // what() without the file name
};

}  // namespace standins::evalresp
