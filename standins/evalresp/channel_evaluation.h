#pragma once
// The response of one channel epoch at given frequencies in the ground
// motion asked for, with what the evaluator has to say about it: the whole
// evaluation the stand-in evaluator runs, for any caller.
#include <complex>
#include <span>
#include <string>
#include <vector>

#include "standins/evalresp/response_model.h"
#include "standins/evalresp/unit_conversion.h"

namespace standins::evalresp {

struct evaluated_response {
  std::vector<std::complex<double>> values;  // one per frequency, every one finite
  std::vector<std::string> warnings;         // "FILE: ...", one line each, in the order found
};

// file is the user's name for the file the epoch came from; it begins
// every warning and the text of a response_error.
evaluated_response evaluate_channel(const std::string& file, const channel_epoch& epoch,
                                    const std::vector<double>& f, ground_motion units);

// What evaluate_channel gives at some of the frequencies, into h (as many
// values), throwing what it throws there; its warnings come apart, for a
// grid running monotonically from the frequency first to last.
void evaluate_channel_part(const std::string& file, const channel_epoch& epoch, std::span<const double> f,
                           std::span<std::complex<double>> h, ground_motion units);
std::vector<std::string> channel_warnings(const std::string& file, const channel_epoch& epoch, double first,
                                          double last);

// A quoted value as messages show it: its first 80 characters.
std::string quoted_value(const std::string& value);

}  // namespace standins::evalresp
