#pragma once
// The ground motion a response relates counts to, and turning a response
// to one kind of ground motion into a response to another.
#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standins/evalresp/resp_parser.h"

namespace standins::evalresp {

enum class ground_motion { displacement, velocity, acceleration };

struct input_units {
  ground_motion motion = ground_motion::velocity;
  double per_metre = 1.0;  // the factor that turns a response per unit into one per metre
};

// M, M/S, M/S**2 and the same in nanometres (NM, NM/S, NM/S**2), in any
// case; none for anything else.
std::optional<input_units> parse_input_units(std::string_view units);

// The input units of the first filter of the lowest-numbered stage >= 1
// that has one, and that stage's number; an empty text when no stage has a
// filter.
std::string first_stage_input_units(const channel_epoch& epoch, int& stage_number);

// h, a response to `from` at the frequencies f, becomes the response in
// metres to `to`: each step from displacement towards acceleration divides
// by i 2 pi f, each step back multiplies by it; a division at 0 Hz gives 0.
void convert_units(std::vector<std::complex<double>>& h, const std::vector<double>& f,
                   input_units from, ground_motion to);
void convert_units(std::span<std::complex<double>> h, std::span<const double> f, input_units from,
                   ground_motion to);

}  // namespace standins::evalresp
