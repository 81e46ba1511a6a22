/*
 * Turns the argument words into a request, or throws a usage_error that says what is wrong. One
 * pass applies each option as it is met and sets the other words aside; these are counted and
 * checked once the pass is over. Conditions that tie an option to a positional value come last,
 * since the two may appear in either order. A repeated option replaces its earlier value.
 */
#include "standins/evalresp/command_line.h"

#include "standins/evalresp/resp_parser.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace standins::evalresp {

const char* const usage_text =
    "usage: evalresp STA CHA YEAR JDAY FMIN FMAX NFREQ [-u dis|vel|acc] [-s lin|log]"
    " [-r cs|ap] [-f FILE] [-x]\n"
    "       [-n NET] [-l LOC] [-t HH:MM:SS] [--max-size BYTES]\n";

namespace {

// from_chars takes no leading '+', so it is removed first. The number must fill the whole text:
// "+5" reads as 5, while "5x" is refused because reading stops at the x. A number too large for
// the type is refused through ec. value may have been overwritten even when the result is false.
template <typename Number>
bool parse_whole(std::string_view text, Number& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && stop == end;
}

bool parse_frequency(std::string_view text, double& value) {
  const std::optional<double> read = frequency_from_text(text);
  if (read) value = *read;
  return read.has_value();
}

ground_motion units_option(const std::string& word) {
  if (word == "dis") return ground_motion::displacement;
  if (word == "vel") return ground_motion::velocity;
  if (word == "acc") return ground_motion::acceleration;
  throw usage_error("-u takes dis, vel or acc, not \"" + word + "\"");
}

spacing spacing_option(const std::string& word) {
  if (word == "lin") return spacing::linear;
  if (word == "log") return spacing::logarithmic;
  throw usage_error("-s takes lin or log, not \"" + word + "\"");
}

output_form output_option(const std::string& word) {
  if (word == "cs") return output_form::complex_spectrum;
  if (word == "ap") return output_form::amplitude_phase;
  throw usage_error("-r takes cs or ap, not \"" + word + "\"");
}

// The word is read as the time part of an epoch time on day 1 of 2000, of which only the seconds
// are kept. A comma is refused beforehand, as it would add a field to that text. An
// invalid_argument from the parser is swallowed so that it ends in the same usage_error as the
// other refusals.
double time_of_day_option(const std::string& word) {
  try {
    if (!word.empty() && word.find(',') == std::string::npos)
      return parse_epoch_time("2000,1," + word).seconds;
  } catch (const std::invalid_argument&) {
  }
  throw usage_error("-t takes a time of day HH:MM:SS, not \"" + word + "\"");
}

// The type is unsigned, for which from_chars accepts no minus sign, so "-1" is refused and does
// not wrap round to a huge limit.
std::uintmax_t size_option(const std::string& word) {
  std::uintmax_t bytes = 0;
  if (!parse_whole(std::string_view(word), bytes) || bytes < 1)
    throw usage_error("--max-size takes a number of bytes of at least 1, not \"" + word + "\"");
  return bytes;
}

// The last branch stands for -f. An option added to is_option without a branch here would have its
// value stored as the file name.
void apply_option(request& r, const std::string& option, const std::string& value) {
  if (option == "-u") r.units = units_option(value);
  else if (option == "-n") r.network = value;
  else if (option == "-l") r.location = value;
  else if (option == "-t") r.seconds = time_of_day_option(value);
  else if (option == "--max-size") r.max_bytes = size_option(value);
  else if (option == "-s") r.grid = spacing_option(value);
  else if (option == "-r") r.output = output_option(value);
  else r.file = value;
}

// Lets a word such as "-1" through as an argument, so that the message is about the value, for
// instance FMIN below 0, and not about an unknown option.
bool looks_numeric(const std::string& word) {
  double ignored;
  return parse_whole(std::string_view(word), ignored);
}

bool is_option(const std::string& word) {
  return word == "-u" || word == "-s" || word == "-r" || word == "-f" || word == "-n" ||
         word == "-l" || word == "-t" || word == "--max-size";
}

// p must hold seven words; parse_command_line checks the count before the call.
void set_positionals(request& r, const std::vector<std::string>& p) {
  r.station = p[0];
  r.channel = p[1];
  if (!parse_whole(p[2], r.year) || r.year < 1 || r.year > 9999)
    throw usage_error("YEAR must be a whole number from 1 to 9999, not \"" + p[2] + "\"");
  if (!parse_whole(p[3], r.jday) || r.jday < 1 || r.jday > 366)
    throw usage_error("JDAY must be a whole number from 1 to 366, not \"" + p[3] + "\"");
  if (!parse_frequency(p[4], r.fmin) || r.fmin < 0.0)
    throw usage_error("FMIN must be a frequency of 0 Hz or more, not \"" + p[4] + "\"");
  if (!parse_frequency(p[5], r.fmax) || r.fmax < 0.0)
    throw usage_error("FMAX must be a frequency of 0 Hz or more, not \"" + p[5] + "\"");
  if (!parse_whole(p[6], r.nfreq) || r.nfreq < 1)
    throw usage_error("NFREQ must be a whole number of at least 1, not \"" + p[6] + "\"");
  if (r.fmax < r.fmin) throw usage_error("FMAX must not be below FMIN");
}

}  // namespace

request parse_command_line(const std::vector<std::string>& args) {
  request r;
  std::vector<std::string> positionals;
  bool options_done = false;  // after "--" every word is an argument
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!options_done && word == "--") {
      options_done = true;
    } else if (options_done) {
      positionals.push_back(word);
    } else if (word == "-x") {
      r.stationxml = true;
    } else if (is_option(word)) {
      if (i + 1 == args.size()) throw usage_error(word + " needs a value");
      // The next word is taken as the value whatever it looks like: "-l --" asks for the blank
      // location and does not end the options, and "-f -x" names a file "-x".
      apply_option(r, word, args[++i]);
    } else if (word.size() > 1 && word.front() == '-' && !looks_numeric(word)) {
      throw usage_error("unknown option \"" + word + "\"");
    } else {
      positionals.push_back(word);
    }
  }
  if (positionals.size() != 7)
    throw usage_error("expected 7 arguments before the options, got " +
                      std::to_string(positionals.size()));
  set_positionals(r, positionals);
  // Checked after the loop because -s may come before or after FMIN; the logarithmic grid takes
  // the logarithm of FMIN.
  if (r.grid == spacing::logarithmic && r.fmin <= 0.0)
    throw usage_error("-s log needs FMIN above 0 Hz");
  if (r.file && r.file->empty()) throw usage_error("-f needs a file name");
  return r;
}

}  // namespace standins::evalresp
