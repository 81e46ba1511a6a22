#pragma once
// The complex spectrum of a linear grid evaluated, formatted and written
// chunk by chunk: a few threads each take the next chunk of bins, compute
// its frequencies, its response and its lines of text, and the chunks are
// written in order, so no array of the grid's whole length is ever made.
#include <optional>
#include <string>
#include <vector>

#include "standins/evalresp/response_model.h"
#include "standins/evalresp/unit_conversion.h"

namespace standins::evalresp {

struct linear_grid {
  double fmin = 0.0;
  double fmax = 0.0;
  long n = 0;
};

// The file `name` as write_spectrum_file writes it for the grid's
// frequencies and evaluate_channel's response there, and the warnings
// evaluate_channel gives. None, with nothing left behind, when anything
// fails (an evaluation error, a write, a thread): the caller then takes the
// whole-array path, which fails where and as it always has.
std::optional<std::vector<std::string>> write_spectrum_streamed(const std::string& name, const std::string& file,
                                                                const channel_epoch& epoch, linear_grid grid,
                                                                ground_motion units);

}  // namespace standins::evalresp
