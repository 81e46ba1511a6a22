#pragma once
// The error numbers of the trace-file layer: 0 is success, a positive
// number a failure.
namespace traceio {

inline constexpr int err_cut = -803;            // more samples than the maximum (not a failure)
inline constexpr int err_cannot_create = 101;   // output file cannot be created
inline constexpr int err_no_such_file = 108;    // input file missing or unreadable
inline constexpr int err_write_failed = 115;    // writing the output failed
inline constexpr int err_not_evenly = 801;      // not evenly sampled
inline constexpr int err_not_sac = 1317;        // neither byte order fits
inline constexpr int err_undefined = 1336;      // header field undefined
inline constexpr int err_no_such_field = 1337;  // no such header field
inline constexpr int err_no_such_value = 1365;  // no such enumerated value
inline constexpr int err_short_file = 1380;     // file shorter than header + samples
inline constexpr int err_bad_npts = 1381;       // NPTS negative or too large
inline constexpr int err_no_npts = 1382;        // header in memory has no usable NPTS
inline constexpr int err_not_regular = 1383;    // a FIFO, device or socket, not read as a trace

}  // namespace traceio
