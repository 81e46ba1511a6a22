#pragma once
// A glob such as *.BHZ also names the response files and evalresp's
// spectra of the channel (RESP.IU.COLA.00.BHZ, SPECTRA.IU.COLA.00.BHZ):
// programs that take traces by the glob pass them over, not counting them
// as traces that failed.
#include <string>

namespace traceio {

// The note a program gives for such a file, after "PROGRAM: NAME: ".
inline constexpr const char* response_companion_note = "skipped: a response file, not a trace";

// A file whose name begins with "RESP.", "SPECTRA.", "SPECTRE.", "AMP." or
// "PHASE." and that is no trace file (neither byte order fits, or it is
// shorter than a header and its data).
bool is_response_companion(const std::string& name);

}  // namespace traceio
