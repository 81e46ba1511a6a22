/*
 * Gives the chunk writer a function that computes the frequencies and response of one run of bins,
 * and puts the finished spectrum in place only at the end. The output is opened as scratch first,
 * then filled by the chunk writer, then the warnings are worked out from the frequency range that
 * the writer returns, and the commit comes last. A step that fails returns an empty result before
 * the commit is reached.
 */
#include "standins/evalresp/streamed_spectrum.h"

#include <algorithm>
#include <complex>

#include "posixio/replacement.h"
#include "standins/evalresp/channel_evaluation.h"
#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/parallel_parts.h"
#include "standins/evalresp/spectrum_file.h"

namespace standins::evalresp {

std::optional<std::vector<std::string>> write_spectrum_streamed(const std::string& name, const std::string& file,
                                                                const channel_epoch& epoch, linear_grid grid,
                                                                ground_motion units) {
  if (grid.n < 1) return std::nullopt;
  posixio::replacement output(name, {}, posixio::replace_mode::scratch);
  if (output.result() != posixio::replace_result::ok) return std::nullopt;
  const chunk_maker evaluated = [&](std::size_t first, std::size_t count, std::vector<double>& f,
                                    std::vector<std::complex<double>>& h) {
    f.resize(count);
    h.resize(count);
    // The frequency comes from the bin's place in the whole grid, not in the chunk: with first =
    // 1000, element 0 is bin 1000 of grid.n.
    for (std::size_t k = 0; k < count; ++k)
      f[k] = linear_grid_frequency(grid.fmin, grid.fmax, grid.n, static_cast<long>(first + k));
    evaluate_channel_part(file, epoch, f, h, units);
    return chunk_bins{f, h};
  };
  const std::size_t bins = static_cast<std::size_t>(grid.n);
  const std::optional<frequency_range> range =
      write_spectrum_chunks(output, bins, std::max<std::size_t>(1, part_count(bins)), evaluated);
  if (!range) return std::nullopt;
  std::vector<std::string> warnings;
  try {
    // A list covers an interval, so the lowest and highest frequency tell
    // whether it covers them all.
    warnings = channel_warnings(file, epoch, range->lowest, range->highest);
  } catch (...) {
    return std::nullopt;
  }
  // The warnings must be known by now, because they can still fail and a committed file could no
  // longer be withdrawn here.
  if (output.commit() != posixio::replace_result::ok) return std::nullopt;
  return warnings;
}

}  // namespace standins::evalresp
