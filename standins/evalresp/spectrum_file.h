#pragma once
// The complex spectrum file, written as it is formatted: a few threads each
// take the next chunk of bins, get its frequencies and response and make
// its lines of text, while the chunks before it are written in order, so
// that only a few chunks are ever held in memory.
#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "posixio/replacement.h"

namespace standins::evalresp {

// The frequencies and response of a chunk's bins: views of whole arrays,
// or of the worker's own arrays, which the chunk maker may fill.
struct chunk_bins {
  std::span<const double> f;
  std::span<const std::complex<double>> h;
};
using chunk_maker = std::function<chunk_bins(std::size_t first, std::size_t count, std::vector<double>& f,
                                             std::vector<std::complex<double>>& h)>;

struct frequency_range {
  double lowest = 0.0;
  double highest = 0.0;
};

// The lines of `bins` bins, made chunk by chunk by `make` in up to
// `workers` threads (on the calling thread when none can start), written
// in order to `output`, which is left for the caller to commit. The
// lowest and highest frequency written; none when a chunk maker threw or a
// write failed.
std::optional<frequency_range> write_spectrum_chunks(posixio::replacement& output, std::size_t bins,
                                                     std::size_t workers, const chunk_maker& make);

// The text of format_spectrum(f, h) as the file `name`, replaced as scratch
// (not synced: the program that asked for it reads it back and leaves it
// behind); false when it cannot be written.
bool write_spectrum_file(const std::string& name, const std::vector<double>& f,
                         const std::vector<std::complex<double>>& h);

}  // namespace standins::evalresp
