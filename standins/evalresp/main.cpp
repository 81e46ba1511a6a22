// evalresp: evaluates the response of a channel, read from a RESP file or a
// StationXML document, at NFREQ frequencies and writes it to the working
// directory.
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "posixio/common_options.h"
#include "posixio/exit_status.h"
#include "posixio/failure.h"
#include "posixio/replace_file.h"
#include "standins/evalresp/channel_evaluation.h"
#include "standins/evalresp/channel_selection.h"
#include "standins/evalresp/command_line.h"
#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/memory_budget.h"
#include "standins/evalresp/output_writer.h"
#include "standins/evalresp/response_error.h"
#include "standins/evalresp/response_file.h"
#include "standins/evalresp/response_index.h"
#include "standins/evalresp/spectrum_file.h"

namespace {

using namespace standins::evalresp;

// Ends the run with a message on the error stream.
struct run_failure {
  std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw run_failure{message}; }

// The epoch is kept as an index, not as a pointer, so that it stays right when the struct is
// copied or moved with its vector.
struct found_channel {
  std::string file;
  std::vector<channel_epoch> epochs;
  std::size_t index = 0;
  const channel_epoch& epoch() const { return epochs[index]; }
};

std::string wanted(const request& r) { return r.station + " " + r.channel; }
std::string when(const request& r) { return std::to_string(r.year) + "," + std::to_string(r.jday); }

channel_key key_of(const request& r) {
  return {r.network, r.station, r.location, r.channel, {r.year, r.jday, r.seconds.value_or(0.0)}};
}

// Selecting by network, location or time of day: the channel as an id.
bool selects_by_id(const request& r) { return r.network || r.location || r.seconds; }

// A part that was not asked for shows as "*", a blank location as nothing: station STA and channel
// BHZ with "-l --" and no network give "*.STA..BHZ".
std::string id_of(const request& r) {
  const std::string location = r.location ? blank_location_as_empty(*r.location) : "*";
  return r.network.value_or("*") + "." + r.station + "." + location + "." + r.channel;
}

// A request by network, location or time of day gets one message with the full id. Otherwise
// channel_seen decides between a channel that was not found and one whose epochs miss the day.
// Without -f, the text in where already begins a negative sentence, which the last two messages
// complete.
[[noreturn]] void no_match(const request& r, bool channel_seen) {
  const std::string where = r.file ? *r.file : "no RESP.* file of the working directory";
  if (selects_by_id(r)) {
    const std::string in = r.file ? *r.file : "the RESP.* files of the working directory";
    fail("no response for " + id_of(r) + " at " + epoch_time_text(key_of(r).moment) + " in " + in);
  }
  if (r.file) {
    if (!channel_seen) fail(where + ": no channel " + wanted(r) + " in the file");
    fail(where + ": no epoch of " + wanted(r) + " contains " + when(r));
  }
  if (!channel_seen) fail(where + " holds the channel " + wanted(r));
  fail(where + " holds an epoch of " + wanted(r) + " that contains " + when(r));
}

// The matching epoch of the file named with -f, or of the first RESP.* file
// of the working directory that has one.
found_channel find_channel(const request& r) {
  std::vector<std::string> files = r.file ? std::vector<std::string>{*r.file} : resp_files_in(".");
  // Only the search of the working directory can give an empty list, since -f puts exactly one
  // name in it.
  if (files.empty()) fail("no RESP.* file in the working directory");
  bool channel_seen = false;
  for (const std::string& file : files) {
    // Files are read one at a time and the search ends at the first match, so the later ones are
    // not opened. An exception from the reading is not caught here and ends the search, even if a
    // later file would match.
    found_channel found{file, read_response_file(file, r.stationxml, read_limits{r.max_bytes})};
    selection s = select_epoch(found.epochs, key_of(r));
    channel_seen = channel_seen || s.channel_seen;
    if (!s.epoch) continue;
    // s.epoch points into found.epochs, so the difference of the pointers is its index.
    found.index = static_cast<std::size_t>(s.epoch - found.epochs.data());
    return found;
  }
  no_match(r, channel_seen);
}

std::string memory_shortage(const request& r) {
  return "not enough memory for " + std::to_string(r.nfreq) + " frequencies";
}

// An empty name from output_file_name is the sign that none can be formed; it is turned into a
// failure here, before anything is written under it.
std::string name_for(const char* prefix, const found_channel& c) {
  std::string name = output_file_name(prefix, c.epoch());
  if (name.empty()) fail(c.file + ": the channel's names cannot form a file name (they hold a '/')");
  return name;
}

void write(const std::string& name, const std::string& content) {
  if (posixio::replace_file(name, content, posixio::replace_mode::fresh_file) != posixio::replace_result::ok)
    fail(name + ": cannot write the file");
}

void write_spectrum(const std::string& name, const std::vector<double>& f,
                    const std::vector<std::complex<double>>& h) {
  if (!write_spectrum_file(name, f, h)) fail(name + ": cannot write the file");
}

// Nothing is written until the evaluation has succeeded, so a response that is refused leaves the
// output files of an earlier run as they were. Warnings go to the error stream and do not change
// how the run ends.
void run(const request& r) {
  found_channel c = find_channel(r);
  // Asked before the grid is built, so that a count that is too large ends in a message before its
  // arrays are allocated.
  if (!fits_in_memory(r.nfreq)) fail(memory_shortage(r));
  std::vector<double> f = frequency_grid(r.fmin, r.fmax, r.nfreq, r.grid);
  evaluated_response h = evaluate_channel(c.file, c.epoch(), f, r.units);
  for (const std::string& warning : h.warnings) std::cerr << "evalresp: warning: " << warning << "\n";
  if (r.output == output_form::complex_spectrum) {
    write_spectrum(name_for("SPECTRA", c), f, h.values);
  } else {
    // Both names are formed before the first write, so a name that cannot be formed leaves no
    // amplitude file without its phase file.
    const std::string amp = name_for("AMP", c), phase = name_for("PHASE", c);
    write(amp, format_amplitudes(f, h.values));
    write(phase, format_phases(f, h.values));
  }
}

posixio::failure failure_of(const std::string& message) {
  return {"evalresp: " + message, posixio::exit_status::failure, {}};
}

// How the run ends, for main to carry out.
posixio::run_end evalresp_run(const std::vector<std::string>& args) {
  // The common options are looked for before the command line is parsed, so they are answered even
  // when the seven arguments are absent. The search ends at the end-of-options word, after which
  // words are plain arguments.
  for (const std::string& arg : args) {
    const posixio::common_option option = posixio::common_option_of(arg);
    if (option == posixio::common_option::end_of_options) break;
    if (option != posixio::common_option::none)
      return posixio::common_option_answer(option, "evalresp", usage_text);
  }
  // Declared outside the try blocks because the handlers for memory shortage below still need its
  // nfreq.
  request r;
  try {
    r = parse_command_line(args);
  } catch (const usage_error& e) {
    std::string usage = usage_text;
    // The usage text ends in a newline, which is dropped so that this message ends without one,
    // like those of failure_of.
    if (!usage.empty() && usage.back() == '\n') usage.pop_back();
    return {posixio::exit_status::input_error, "evalresp: " + std::string(e.what()) + "\n" + usage};
  }
  // Each kind of failure thrown by run becomes a message with the failure status, while a faulty
  // command line above ends with input_error. Exceptions of other types pass through to the
  // caller.
  try {
    run(r);
  } catch (const run_failure& e) {
    return failure_of(e.message);
  } catch (const response_error& e) {
    return failure_of(e.what());
  } catch (const std::bad_alloc&) {
    return failure_of(memory_shortage(r));
  } catch (const std::length_error&) {
    // More frequencies than a vector can ever hold.
    return failure_of(memory_shortage(r));
  }
  return {};
}

}  // namespace

// argv[0], the program's own name, is left out, as parse_command_line counts the words it is
// given.
int main(int argc, char** argv) {
  posixio::end_run(evalresp_run(std::vector<std::string>(argv + 1, argv + argc)));
}
