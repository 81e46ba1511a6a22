// evalresp: evaluates the response of a channel, read from a RESP file or a
// StationXML document, at NFREQ frequencies and writes it to the working
// directory.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "posixio/common_options.h"
#include "posixio/exit_status.h"
#include "posixio/file_io.h"
#include "posixio/replace_file.h"
#include "standins/evalresp/channel_selection.h"
#include "standins/evalresp/command_line.h"
#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/output_writer.h"
#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/stage_evaluation.h"
#include "standins/evalresp/stationxml_reader.h"
#include "standins/evalresp/unit_conversion.h"

namespace {

using namespace standins::evalresp;

// A stage-0 sensitivity further than this (relative) from the evaluated
// |H| at its frequency is reported, though the run goes on.
constexpr double sensitivity_tolerance = 0.05;

// Ends the run with a message on the error stream.
struct run_failure {
  std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw run_failure{message}; }

std::string read_text(const std::string& name) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) fail(name + ": cannot read the file (a directory)");
  std::string text;
  if (!posixio::read_file(name, text)) fail(name + ": cannot read the file");
  return text;
}

struct found_channel {
  std::string file;
  std::vector<channel_epoch> epochs;
  std::size_t index = 0;
  const channel_epoch& epoch() const { return epochs[index]; }
};

std::string wanted(const request& r) { return r.station + " " + r.channel; }
std::string when(const request& r) { return std::to_string(r.year) + "," + std::to_string(r.jday); }

// A file is StationXML when -x says so or its content begins like it.
std::vector<channel_epoch> epochs_of(const std::string& file, bool stationxml) {
  const std::string text = read_text(file);
  try {
    if (stationxml || looks_like_stationxml(text)) return parse_stationxml(text);
    return parse_resp(text);
  } catch (const resp_error& e) {
    fail(file + ": line " + std::to_string(e.line) + ": " + e.what());
  } catch (const stationxml_error& e) {
    fail(file + ": line " + std::to_string(e.line) + ": " + e.what());
  }
}

// The matching epoch of the file named with -f, or of the first RESP.* file
// of the working directory that has one.
found_channel find_channel(const request& r) {
  std::vector<std::string> files = r.file ? std::vector<std::string>{*r.file} : resp_files_in(".");
  if (files.empty()) fail("no RESP.* file in the working directory");
  bool channel_seen = false;
  for (const std::string& file : files) {
    found_channel found{file, epochs_of(file, r.stationxml)};
    selection s = select_epoch(found.epochs, r.station, r.channel, r.year, r.jday);
    channel_seen = channel_seen || s.channel_seen;
    if (!s.epoch) continue;
    found.index = static_cast<std::size_t>(s.epoch - found.epochs.data());
    return found;
  }
  const std::string where = r.file ? *r.file : "no RESP.* file of the working directory";
  if (r.file) {
    if (!channel_seen) fail(where + ": no channel " + wanted(r) + " in the file");
    fail(where + ": no epoch of " + wanted(r) + " contains " + when(r));
  }
  if (!channel_seen) fail(where + " holds the channel " + wanted(r));
  fail(where + " holds an epoch of " + wanted(r) + " that contains " + when(r));
}

input_units units_of(const found_channel& c) {
  int stage_number = 0;
  std::string units = first_stage_input_units(c.epoch(), stage_number);
  if (stage_number == 0) fail(c.file + ": no stage gives the input units of the response");
  std::optional<input_units> parsed = parse_input_units(units);
  if (!parsed)
    fail(c.file + ": stage " + std::to_string(stage_number) + ": unknown input units \"" + units +
         "\" (M, M/S, M/S**2, NM, NM/S or NM/S**2 expected)");
  return *parsed;
}

void warn_on_uncovered_lists(const found_channel& c, const std::vector<double>& f) {
  for (const list_range& range : uncovered_lists(c.epoch(), f))
    std::cerr << "evalresp: warning: " << c.file << ": stage " << range.stage
              << ": the response list covers " << format_number(range.lowest) << " to "
              << format_number(range.highest) << " Hz; the response is 0 outside it\n";
}

void warn_on_sensitivity(const found_channel& c) {
  std::optional<sensitivity_check> check = check_sensitivity(c.epoch());
  if (!check || check->stated == 0.0) return;
  if (std::abs(check->evaluated - check->stated) <= sensitivity_tolerance * std::abs(check->stated))
    return;
  std::cerr << "evalresp: warning: " << c.file << ": the response at "
            << format_number(check->frequency) << " Hz is " << format_number(check->evaluated)
            << ", the stated sensitivity " << format_number(check->stated) << "\n";
}

[[noreturn]] void out_of_memory(const request& r) {
  posixio::end_run(posixio::exit_status::failure,
                   "evalresp: not enough memory for " + std::to_string(r.nfreq) + " frequencies");
}

std::string name_for(const char* prefix, const found_channel& c) {
  std::string name = output_file_name(prefix, c.epoch());
  if (name.empty()) fail(c.file + ": the channel's names cannot form a file name (they hold a '/')");
  return name;
}

void write(const std::string& name, const std::string& content) {
  if (posixio::replace_file(name, content, posixio::replace_mode::fresh_file) != posixio::replace_result::ok)
    fail(name + ": cannot write the file");
}

void run(const request& r) {
  found_channel c = find_channel(r);
  std::vector<double> f = frequency_grid(r.fmin, r.fmax, r.nfreq, r.grid);
  std::vector<std::complex<double>> h;
  try {
    h = evaluate_response(c.epoch(), f);
    warn_on_uncovered_lists(c, f);
    warn_on_sensitivity(c);
  } catch (const evaluation_error& e) {
    fail(c.file + ": " + e.what());
  }
  convert_units(h, f, units_of(c), r.units);
  if (r.output == output_form::complex_spectrum) {
    write(name_for("SPECTRA", c), format_spectrum(f, h));
  } else {
    const std::string amp = name_for("AMP", c), phase = name_for("PHASE", c);
    write(amp, format_amplitudes(f, h));
    write(phase, format_phases(f, h));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    const posixio::common_option option = posixio::common_option_of(arg);
    if (option == posixio::common_option::end_of_options) break;
    if (option != posixio::common_option::none)
      posixio::answer_common_option(option, "evalresp", usage_text);
  }
  request r;
  try {
    r = parse_command_line(args);
  } catch (const usage_error& e) {
    std::string usage = usage_text;
    if (!usage.empty() && usage.back() == '\n') usage.pop_back();
    posixio::end_run(posixio::exit_status::input_error, "evalresp: " + std::string(e.what()) + "\n" + usage);
  }
  try {
    run(r);
  } catch (const run_failure& e) {
    posixio::end_run(posixio::exit_status::failure, "evalresp: " + e.message);
  } catch (const std::bad_alloc&) {
    out_of_memory(r);
  } catch (const std::length_error&) {
    // More frequencies than a vector can ever hold.
    out_of_memory(r);
  }
  posixio::end_run(posixio::exit_status::success);
}
