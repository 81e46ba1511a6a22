#pragma once
// SAC trace files for the benchmarks, made from the bundled IU.COLA.00.BHZ
// record: its header (so that station, channel and date match the bundled
// RESP file and the event of the bundled eqinfo) and its samples, repeated
// or cut to the length wanted, in this machine's byte order.
#include <string>

namespace bench {

// The bundled record as a file of the given number of samples: NPTS and E
// set to match, the samples of the record repeated from the start.
std::string record_of_length(int samples);

void write_bytes(const std::string& path, const std::string& bytes);
std::string read_bytes(const std::string& path);

// A file of the source tree, by its path relative to the top.
std::string source_file(const std::string& relative);

}  // namespace bench
