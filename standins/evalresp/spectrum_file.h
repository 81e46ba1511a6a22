#pragma once
// The complex spectrum file, written as it is formatted: chunks of lines
// are formatted side by side in threads while the chunks before them are
// written, so that only a few chunks are ever held in memory.
#include <complex>
#include <string>
#include <vector>

namespace standins::evalresp {

// The text of format_spectrum(f, h) as the file `name`, replaced as scratch
// (not synced: the program that asked for it reads it back and leaves it
// behind); false when it cannot be written.
bool write_spectrum_file(const std::string& name, const std::vector<double>& f,
                         const std::vector<std::complex<double>>& h);

}  // namespace standins::evalresp
