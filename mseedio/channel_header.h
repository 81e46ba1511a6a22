#pragma once
// The SAC header of a channel read from miniSEED: the header a fresh trace
// file of it holds (every field undefined but NVHDR 6, IFTYPE ITIME, LEVEN,
// LOVROK and LCALDA true), with the channel's codes, IDEP IUNKN (raw
// counts), the reference time at the first sample cut to the millisecond
// (IZTYPE IB) and B the rest of it, DELTA, NPTS and E.
#include <cstdint>

#include "mseedio/channel_id.h"
#include "traceio/header.h"

namespace mseedio::detail {

// start: the first sample, microseconds since 1970; rate in samples per
// second.
traceio::header channel_header(const channel_id& id, std::int64_t start, double rate,
                               std::int32_t count);

}  // namespace mseedio::detail
