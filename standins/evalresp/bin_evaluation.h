#pragma once
// The response at the bins of a transform, as single-precision values equal
// bit for bit to those a reader of the evaluator's spectrum text gets: each
// part is the float its 9-significant-digit text reads back as.
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "standins/evalresp/response_index.h"
#include "standins/evalresp/unit_conversion.h"

namespace standins::evalresp {

// nhalf frequencies from 0 to fmax in equal steps: those of the command
// line "0 FMAX NHALF -s lin", fmax being the number its FMAX text reads as
// (frequency_from_text).
std::vector<double> bin_frequencies(long nhalf, double fmax);

struct bins_response {
  std::vector<double> frequencies;
  std::vector<std::complex<float>> values;  // every one finite
  std::vector<std::string> warnings;        // the evaluator's, then those of the finding
};

// A response_error (naming the response's file) when the response cannot be
// evaluated, is not finite or beyond single precision somewhere, or when
// nhalf frequencies do not fit in memory.
bins_response evaluate_at_bins(const found_response& response, long nhalf, double fmax,
                               ground_motion units);

// The values of evaluate_at_bins written straight into `into` (nhalf of
// them) a few thousand at a time, with no array of the whole length; its
// warnings returned, in at most max_threads threads side by side. Throws
// as evaluate_at_bins does.
std::vector<std::string> evaluate_at_bins_into(const found_response& response, long nhalf, double fmax,
                                               ground_motion units, std::complex<float>* into,
                                               std::size_t max_threads = SIZE_MAX);

// The float the 9-significant-digit text of value reads back as; false when
// that text reads as no finite float.
bool rounded_as_text(double value, float& rounded);

}  // namespace standins::evalresp
