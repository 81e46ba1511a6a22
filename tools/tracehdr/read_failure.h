#pragma once
// Why a trace file could not be read, in words.
#include <string_view>

#include "traceio/errors.h"

namespace tracehdr {

constexpr std::string_view read_failure(int nerr) {
  switch (nerr) {
    case traceio::err_not_sac:
      return "not in sac format, nor byteswapped sac format.";
    case traceio::err_short_file:
      return "file is shorter than its header and data";
    case traceio::err_not_regular:
      return "not a regular file";
    case traceio::err_bad_npts:
      return "number of points (NPTS) is negative or too large";
    default:
      return "cannot be opened or read";
  }
}

}  // namespace tracehdr
