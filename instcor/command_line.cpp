/*
 * Turns the arguments of the command line into a command_line, or into the text of the first error
 * met. parse_command_line splits the arguments into traces and options, looks each option up in
 * known_options and hands its value to apply, which checks and stores it, partly through
 * apply_preparation. Rules that involve several options wait for check_consistency after the last
 * argument, so the order of the options does not matter to them. An error is an ordinary string
 * throughout, and an empty one means success.
 */
#include "instcor/command_line.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "freeform/input.h"
#include "freeform/output.h"

namespace instcor {

namespace {

constexpr unit_option units[] = {
    {"nm/s", output_unit::nm_per_s}, {"nm", output_unit::nm},         {"m/s", output_unit::m_per_s},
    {"m", output_unit::m},           {"nm/s2", output_unit::nm_per_s2}, {"m/s2", output_unit::m_per_s2},
};

// A short_name of '\0' marks an option that has only a long form; apply then tells it by its
// long_name. takes_value decides whether the parser looks for a value at all.
struct known_option {
  char short_name;
  std::string_view long_name;
  bool takes_value;
};

constexpr known_option known_options[] = {
    {'o', "output", true},  {'s', "suffix", true},      {'d', "outdir", true},
    {'u', "unit", true},    {'\0', "convolve", false},  {'b', "band", true},
    {'r', "resp", true},    {'j', "jobs", true},        {'\0', "padded", false},
    {'k', "keep-scratch", true}, {'\0', "plot", true},  {'v', "verbose", false},
    {'\0', "memory", true},    {'\0', "evalresp", false},
    {'w', "water-level", true}, {'\0', "taper", true}, {'\0', "detrend", true}, {'\0', "force", false},
    {'q', "quiet", false},
    {'h', "help", false},   {'V', "version", false},
};

const known_option* find_short(char c) {
  // The test for '\0' keeps the options without a short form from matching a '\0' character.
  for (const known_option& o : known_options)
    if (o.short_name != '\0' && o.short_name == c) return &o;
  return nullptr;
}

const known_option* find_long(std::string_view name) {
  // Long names must match in full; abbreviations are not accepted.
  for (const known_option& o : known_options)
    if (o.long_name == name) return &o;
  return nullptr;
}

// Four frequencies read exactly as the dialogue reads its typed band
// edges, so that both give the same band.
bool read_band(const std::string& text, std::array<float, 4>& band) {
  freeform::value_reader reader = freeform::text_reader(text);
  float value = 0;
  for (float& edge : band)
    if (reader.read_real(edge) != freeform::read_status::ok) return false;
  // A fifth read must find the end of the text, so a fifth number is refused. A line break is
  // refused as well, even where the reader would accept it between numbers.
  return reader.read_real(value) == freeform::read_status::end_of_input &&
         text.find('\n') == std::string::npos;
}

// A number of bytes, with K, M, G or T (powers of 1024) and an optional
// "iB" or "B" after it.
bool parse_size(const std::string& text, long long& bytes) {
  long long number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Covers text that does not start with a number, a number too large for long long, and zero or
  // less.
  if (ec != std::errc() || number <= 0) return false;
  std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  // The longer ending is tried first: 512MiB loses iB and leaves M, where taking off B alone would
  // leave Mi, which is no unit. A bare B leaves nothing and means bytes.
  if (unit.ends_with("iB")) unit.remove_suffix(2);
  else if (unit.ends_with("B")) unit.remove_suffix(1);
  int shift = 0;
  if (unit == "K" || unit == "k") shift = 10;
  else if (unit == "M") shift = 20;
  else if (unit == "G") shift = 30;
  else if (unit == "T") shift = 40;
  else if (!unit.empty()) return false;
  // Compares before shifting, so the shift cannot overflow. For T the limit is (2^63 - 1) >> 40 =
  // 8388607, so 8388608T is refused; 4G passes and gives 4 * 2^30 = 4294967296.
  if (number > (std::numeric_limits<long long>::max() >> shift)) return false;
  bytes = number << shift;
  return true;
}

// The rules a band's edges must keep; the first broken, or nothing.
std::string band_rule_broken(const std::array<float, 4>& band) {
  static constexpr const char* names[4] = {"F0", "F1", "F2", "F3"};
  auto named = [&](std::size_t i) {
    return std::string(names[i]) + " (" + freeform::format_real(band[i]) + ")";
  };
  // Each edge is checked by itself before any two are compared, so the comparisons below see only
  // finite positive numbers.
  for (std::size_t i = 0; i < 4; ++i) {
    if (!std::isfinite(band[i])) return "--band: " + named(i) + " is not a finite frequency";
    if (!(band[i] > 0.0f)) return "--band: " + named(i) + " is not a positive frequency";
  }
  // A taper may have no width (F0 = F1, F2 = F3); the corrected band must.
  if (band[1] < band[0]) return "--band: the edges must increase, but " + named(1) + " is below " + named(0);
  // The band 0.005,0.005,1,1 passes with two tapers of no width, but 0.002,0.005,0.005,2 fails
  // here because F2 equals F1.
  if (band[2] <= band[1]) return "--band: the edges must increase, but " + named(2) + " is not above " + named(1);
  if (band[3] < band[2]) return "--band: the edges must increase, but " + named(3) + " is below " + named(2);
  return {};
}

// A plain decimal number, all of the text.
bool parse_number(const std::string& text, float& number) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // All of the text must be used, so 60dB is refused. The finite test is needed because from_chars
  // also accepts inf and nan.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(number);
}

// The options that shape the division: water level, taper, trend, --force.
std::string apply_preparation(std::string_view name, const std::string& value, correction_request& r) {
  float number = 0;
  if (name == "water-level") {
    if (!parse_number(value, number) || number < 0.0f)
      return "--water-level needs a level in dB below the response's peak, as in 60";
    r.water_level_db = number;
  } else if (name == "taper") {
    if (!parse_number(value, number) || number < 0.0f || number > 0.5f)
      return "--taper needs the fraction of the trace tapered at each end, 0 to 0.5, as in 0.05";
    r.taper_fraction = number;
  } else if (name == "detrend") {
    if (value == "mean") r.detrend = detrend_kind::mean;
    else if (value == "linear") r.detrend = detrend_kind::linear;
    else return "--detrend takes mean or linear";
  } else if (name == "force") {
    r.refuse_ground_motion = false;
  }
  // Also reached for names not handled here, such as convolve or memory, because apply passes
  // every option that its switch does not return from.
  return {};
}

bool parse_jobs(const std::string& text, int& jobs) {
  // from_chars accepts neither leading blanks nor a plus sign, and a number too large for an int
  // is an error.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  return ec == std::errc() && end == text.data() + text.size() && jobs > 0;
}

// An empty name would stand for no file at all.
const char* empty_name_error(const known_option& o) {
  switch (o.short_name) {
    case 'o': return "--output needs a file name";
    case 's': return "--suffix needs a suffix that is not empty";
    case 'd': return "--outdir needs a directory";
    case 'r': return "--resp needs a file name";
    case 'k': return "--keep-scratch needs a directory";
    // Options without a value arrive here with an empty one, so they must get nullptr or they
    // would all be refused.
    default: return o.long_name == "plot" ? "--plot needs the directory of the figures" : nullptr;
  }
}

// Takes one option's value; returns an error text or nothing.
std::string apply(const known_option& o, const std::string& value, command_line& c) {
  if (value.empty())
    if (const char* error = empty_name_error(o)) return error;
  // Options with a short name are told apart by it, and each of their cases returns. Those with
  // '\0' leave through the default and are told apart by their long name below.
  switch (o.short_name) {
    case 'o': c.output = value; return {};
    case 's': c.suffix = value; return {};
    case 'd': c.outdir = value; return {};
    case 'r': c.resp = value; return {};
    case 'k': c.keep_scratch = value; return {};
    case 'v': c.verbose = true; return {};
    case 'q': c.quiet = true; return {};
    case 'h': c.help = true; return {};
    case 'V': c.version = true; return {};
    case 'u':
      for (const unit_option& u : units)
        if (value == u.name) {
          // The unit is kept twice: the table entry with its name in the options, and the unit
          // alone in the request for the correction.
          c.unit = u;
          c.correction.unit = u.unit;
          return {};
        }
      return "unknown unit '" + value + "' (nm/s, nm, nm/s2, m/s, m or m/s2)";
    case 'b':
      if (!read_band(value, c.band_edges)) return "--band needs four frequencies in Hz, as in 0.002,0.005,1,2";
      if (std::string broken = band_rule_broken(c.band_edges); !broken.empty()) return broken;
      // Set only once the edges have passed, so a band that is present has been checked. It holds
      // the text as typed, while the request gets the numbers.
      c.band = value;
      c.correction.band = c.band_edges;
      return {};
    case 'j':
      if (!parse_jobs(value, c.jobs)) return "--jobs needs a positive whole number";
      return {};
    default:
      break;
  }
  if (o.long_name == "convolve") {
    c.convolve = true;
    c.correction.direction = correction_direction::convolve;
  }
  if (o.long_name == "padded") {
    c.padded = true;
    c.correction.length = output_length::padded;
  }
  if (o.long_name == "memory") {
    long long bytes = 0;
    if (!parse_size(value, bytes)) return "--memory needs a size, as in 512M or 4G";
    c.memory = bytes;
  }
  if (o.long_name == "evalresp") c.evalresp = true;
  if (o.long_name == "plot") {
    if (value.empty()) return "--plot needs the directory of the figures";
    c.plot = value;
  }
  return apply_preparation(o.long_name, value, c.correction);
}

// The checks run in a fixed order and the first that fails gives the message. unit_given tells
// whether --unit was typed, so --convolve refuses even a --unit nm/s that names the default.
std::string check_consistency(const command_line& c, bool unit_given) {
  // Help and version need neither a trace nor an output, so they pass before the other rules.
  if (c.help || c.version) return {};
  if (c.traces.empty()) return "no trace named";
  if (c.verbose && c.quiet) return "--verbose and --quiet exclude each other";
  if (c.convolve && (unit_given || c.band)) return "--convolve takes neither --unit nor --band";
  if (c.convolve && c.correction.water_level_db) return "--water-level applies to deconvolutions only, not --convolve";
  // The figure shows the response with the band of a deconvolution.
  if (c.convolve && c.plot) return "--plot draws deconvolutions only, not --convolve";
  if (c.output && (c.suffix || c.outdir)) return "--output excludes --suffix and --outdir";
  if (c.output && c.traces.size() > 1) return "--output names the output of one trace only";
  if (!c.output && !c.suffix && !c.outdir)
    return c.traces.size() > 1 ? "several traces need --suffix or --outdir"
                               : "say where the output goes: --output, --suffix or --outdir";
  return {};
}

}  // namespace

parsed_command_line parse_command_line(const std::vector<std::string>& args) {
  parsed_command_line result;
  // The options are filled in place as the arguments are read, so after an error they hold
  // whatever came before it.
  command_line& c = result.options;
  // The dialogue deconvolves what it is given; the command line, run over
  // whole directories, leaves ground motion alone unless --force is given.
  c.correction.refuse_ground_motion = true;
  bool unit_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" counts as a trace name, as does everything after "--". An empty argument also
    // comes this way and is refused just below.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      if (arg.empty()) {
        result.error = "an empty trace name";
        return result;
      }
      c.traces.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const known_option* o = nullptr;
    std::optional<std::string> attached;
    if (arg[1] == '-') {
      const std::size_t equals = arg.find('=');
      // In --unit=nm the equals sign is at index 6, so the name is the 6 - 2 = 4 characters from
      // index 2, "unit", and the value is "nm". Only the first equals sign splits, so a value may
      // contain others.
      o = find_long(std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
      if (equals != std::string::npos) attached = arg.substr(equals + 1);
    } else {
      o = find_short(arg[1]);
      // Everything after the letter is the value, as in -ofile.sac. Short options cannot be
      // joined: -vq reads as -v with the value q and is refused below, since -v takes none.
      if (arg.size() > 2) attached = arg.substr(2);
    }
    if (o == nullptr || (attached && !o->takes_value)) {
      result.error = "unknown option " + arg;
      return result;
    }
    std::string value;
    if (o->takes_value) {
      if (attached) {
        value = *attached;
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, so "-o -v" names an output file "-v".
        // The increment keeps the loop from reading it again as a trace or an option.
        value = args[++i];
      } else {
        result.error = "option " + arg + " needs a value";
        return result;
      }
    }
    if (o->short_name == 'u') unit_given = true;
    result.error = apply(*o, value, c);
    // Parsing stops at the first error, so even --help does not hide a wrong option that comes
    // after it.
    if (!result.error.empty()) return result;
  }
  result.error = check_consistency(c, unit_given);
  return result;
}

std::string usage_text() {
  // This list is written by hand, apart from known_options and the messages of apply, so a new or
  // changed option must be entered in each of them.
  return "usage: instcor                        the dialogue, every answer from standard input\n"
         "       instcor [OPTIONS] TRACE...     correct each SAC trace without asking (each\n"
         "                                      channel of a miniSEED file: NET.STA.LOC.CHA.sac)\n"
         "\n"
         "  -o, --output FILE        the output of a single TRACE\n"
         "  -s, --suffix SUFFIX      output = TRACE + SUFFIX, beside the trace\n"
         "  -d, --outdir DIR         outputs in DIR under the traces' file names (+ SUFFIX)\n"
         "  -u, --unit UNIT          nm/s (default), nm, nm/s2, m/s, m or m/s2\n"
         "      --convolve           apply the response instead of removing it\n"
         "  -b, --band F0,F1,F2,F3   band edges in Hz, F0 <= F1 < F2 <= F3 (default: the\n"
         "                           instrument's passband, found on the velocity response)\n"
         "  -r, --resp PATH          a RESP file, a StationXML document or a directory of\n"
         "                           them, searched for each trace's channel and time\n"
         "                           (default: RESP.NET.STA.LOC.CHA beside the trace,\n"
         "                           then in the working directory)\n"
         "      --evalresp           evaluate the response with the programs evalresp\n"
         "                           and awk (default: within instcor)\n"
         "  -j, --jobs N             traces corrected at once, processors taken (default: one per processor)\n"
         "      --padded             keep the transform length (default: the input's NPTS)\n"
         "  -w, --water-level DB     raise the response within the band to at least its\n"
         "                           peak less DB decibels before dividing (default: off)\n"
         "      --taper FRACTION     cosine taper over FRACTION of the trace at each end\n"
         "                           before the transform, 0 to 0.5 (default: 0)\n"
         "      --detrend mean|linear  take off the mean (default) or the fitted line\n"
         "      --force              deconvolve a trace whose IDEP is ground motion already\n"
         "      --memory SIZE        memory the traces in work may take (default: half of\n"
         "                           the memory available), as in 512M or 4G\n"
         "  -k, --keep-scratch DIR   keep each trace's scratch files in DIR/TRACE-NAME/\n"
         "      --plot DIR           a figure of each correction in DIR/OUTPUT-NAME.svg\n"
         "  -v, --verbose            each trace's dialogue on standard error\n"
         "  -q, --quiet              errors only\n"
         "  -h, --help               this text\n"
         "  -V, --version            the version\n"
         "  --                       the end of the options\n";
}

}  // namespace instcor
