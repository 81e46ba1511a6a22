#pragma once
// The files the evaluator writes in the working directory: the complex
// spectrum SPECTRA.NET.STA.LOC.CHA, or the amplitude and phase files
// AMP.NET.STA.LOC.CHA and PHASE.NET.STA.LOC.CHA.
#include <complex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standins/evalresp/number_format.h"
#include "standins/evalresp/resp_parser.h"

namespace standins::evalresp {

// prefix + ".NET.STA.LOC.CHA"; an empty text when a name part holds a '/',
// which would take the file out of the working directory.
std::string output_file_name(std::string_view prefix, const channel_epoch& epoch);

// A number with 9 significant digits, in plain or exponent form.
std::string format_number(double value);

// One line per frequency: "frequency real imaginary".
std::string format_spectrum(const std::vector<double>& f, const std::vector<std::complex<double>>& h);
// The longest line of the spectrum.
constexpr std::size_t spectrum_line_bound = 3 * number_text_bound + 3;
// The same lines for the frequencies f and values h written at `at`, which
// has room for f.size() lines of spectrum_line_bound and number_text_room
// bytes more; the end of them.
char* write_spectrum_lines(char* at, std::span<const double> f, std::span<const std::complex<double>> h);
// One line per frequency: "frequency amplitude".
std::string format_amplitudes(const std::vector<double>& f, const std::vector<std::complex<double>>& h);
// One line per frequency: "frequency phase", the phase in degrees.
std::string format_phases(const std::vector<double>& f, const std::vector<std::complex<double>>& h);

}  // namespace standins::evalresp
