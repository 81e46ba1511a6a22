/*
 * Builds the output file names and turns frequencies with their complex responses into lines of
 * text. The string formatters share append_lines, which writes the frequency and leaves the rest
 * of the line to a callback that gets the index; write_spectrum_lines puts the spectrum lines into
 * a caller's buffer instead. Both paths end in the number routines of number_format.h, so their
 * characters agree. Values are looked up by the index of the frequency, so h must be at least as
 * long as f.
 */
#include "standins/evalresp/output_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "standins/evalresp/number_format.h"

namespace standins::evalresp {

std::string output_file_name(std::string_view prefix, const channel_epoch& epoch) {
  for (const std::string* part : {&epoch.network, &epoch.station, &epoch.location, &epoch.channel})
    if (part->find('/') != std::string::npos) return "";
  return std::string(prefix) + "." + epoch.network + "." + epoch.station + "." + epoch.location +
         "." + epoch.channel;
}

namespace {

void append_number(std::string& out, double value) { append_number_text(out, value); }

template <typename Columns>
void append_lines(std::string& out, const std::vector<double>& f, std::size_t first, std::size_t last,
                  std::size_t per_line, Columns columns) {
  // A number takes at most 16 characters and a blank or newline follows it, hence 17. A spectrum
  // line of three numbers gets 52 bytes, so out need not grow inside the loop.
  out.reserve(out.size() + (last - first) * (per_line * 17 + 1));
  for (std::size_t k = first; k < last; ++k) {
    append_number(out, f[k]);
    columns(out, k);
    out += '\n';
  }
}

template <typename Columns>
std::string format_lines(const std::vector<double>& f, std::size_t per_line, Columns columns) {
  std::string out;
  append_lines(out, f, 0, f.size(), per_line, columns);
  return out;
}

void append_spectrum_columns(std::string& out, const std::complex<double>& value) {
  out += ' ';
  append_number(out, value.real());
  out += ' ';
  append_number(out, value.imag());
}

}  // namespace

std::string format_number(double value) {
  std::string out;
  append_number(out, value);
  return out;
}

std::string format_spectrum(const std::vector<double>& f, const std::vector<std::complex<double>>& h) {
  return format_lines(f, 3, [&](std::string& out, std::size_t k) { append_spectrum_columns(out, h[k]); });
}

// Lines whose numbers' digits are found before any of them is written.
constexpr std::size_t lines_at_a_time = 16;

char* write_spectrum_lines(char* at, std::span<const double> f, std::span<const std::complex<double>> h) {
  number_digits numbers[3 * lines_at_a_time];
  for (std::size_t first = 0; first < f.size(); first += lines_at_a_time) {
    // The last batch may be short: 40 frequencies go as 16, 16 and 8 lines.
    const std::size_t lines = std::min(lines_at_a_time, f.size() - first);
    for (std::size_t j = 0; j < lines; ++j) {
      numbers[3 * j] = digits_of(f[first + j]);
      numbers[3 * j + 1] = digits_of(h[first + j].real());
      numbers[3 * j + 2] = digits_of(h[first + j].imag());
    }
    for (std::size_t j = 0; j < lines; ++j) {
      // write_digits may store bytes past the end of its text, so the numbers go strictly left to
      // right, each overwriting what the one before spilled.
      at = write_digits(at, numbers[3 * j]);
      *at++ = ' ';
      at = write_digits(at, numbers[3 * j + 1]);
      *at++ = ' ';
      at = write_digits(at, numbers[3 * j + 2]);
      *at++ = '\n';
    }
  }
  return at;
}

std::string format_amplitudes(const std::vector<double>& f, const std::vector<std::complex<double>>& h) {
  return format_lines(f, 2, [&](std::string& out, std::size_t k) {
    out += ' ';
    append_number(out, std::abs(h[k]));
  });
}

std::string format_phases(const std::vector<double>& f, const std::vector<std::complex<double>>& h) {
  return format_lines(f, 2, [&](std::string& out, std::size_t k) {
    out += ' ';
    // std::arg gives radians from -pi to pi, hence degrees from -180 to 180; phases are not
    // unwrapped from line to line.
    append_number(out, std::arg(h[k]) * (180.0 / std::numbers::pi));
  });
}

}  // namespace standins::evalresp
