// The band-edge routines: the band found from the response (maxr,
// getedges), the band picked on a plot in SAC (chooseedges) or typed in
// (readedges), and the order checks and the conversion from frequencies to
// bins that the last two share.
#include <cmath>
#include <complex>
#include <string>

#include "freeform/input.h"
#include "freeform/output.h"
#include "freeform/stop.h"
#include "instcor/band_edges.h"
#include "instcor/run.h"
#include "instcor/scratch_guard.h"
#include "posixio/replace_file.h"
#include "traceio/sac.h"

namespace instcor {

// --- The band found from the response ---

void maxr(const cfloat* r, int nbins, float& amax, int& kmax) {
  amax = 0.0f;
  for (int k = 1; k <= nbins; ++k) {
    const float amplitude = std::abs(r[k - 1]);
    if (amplitude > amax) {
      amax = amplitude;
      kmax = k;
    }
  }
}

namespace {

constexpr const char* long_explanation[] = {
    "",
    "the instrument response is significant in a limited",
    "frequency band. Do you want ",
    "interactive filtering (2) or predetermined",
    "filtering (3)?",
    "",
    "P.S. interactive hasn't been used in a long time",
    "     and may be broken",
    "",
    "(* interactive filtering pops up a sac-ppk window,",
    "in which u pick 4 freqs (T0-T3); deconvolution",
    "is retained between T1 and T2, tapers to zero are",
    "applied between T1 and T0 and between T2 and T3)",
    "",
    "(* predetermined filtering asks for 2 low frequency",
    "taper edges and for 2 high frequency taper edges)",
    "",
};

constexpr const char* short_explanation[] = {
    "",
    "interactive (2) filtering or",
    "predetermined filtering (3)?",
    "P.S. intereactive is probably broken",
    "",
};

template <std::size_t N>
void say_lines(const char* const (&lines)[N]) {
  for (const char* line : lines) freeform::say(line);
}

int ask_option() {
  for (;;) {
    freeform::prompt("give option: ");
    const int option = freeform::ask_int("option");
    if (option == 2 || option == 3) return option;
    specaid::wrerr();
  }
}

// Amplitude relative to a fraction of the peak; not a number when the
// peak is zero, which ends every scan.
float relative_amplitude(const cfloat& value, float fraction, float amax) {
  const float level = fraction * amax;
  return std::abs(value) / level;
}

// One cursor moves up through the bins: the band rises from 1 % to 10 % of
// the peak and falls from 1 % to 0.1 %.
void search_band(int nhalf, const cfloat* r, float amax, int edges[4]) {
  int k = 1;
  while (relative_amplitude(r[k - 1], 0.01f, amax) < 1.0f && k < nhalf) ++k;
  edges[0] = k;
  while (relative_amplitude(r[k - 1], 0.1f, amax) < 1.0f && k < nhalf) ++k;
  edges[1] = k;
  while (relative_amplitude(r[k - 1], 0.01f, amax) >= 1.0f && k < nhalf) ++k;
  edges[2] = k - 1;
  while (relative_amplitude(r[k - 1], 0.001f, amax) >= 1.0f && k < nhalf) ++k;
  edges[3] = k - 1;
}

int unreliable_count(const int edges[4], int kmax) {
  int warnings = 0;
  if (edges[0] >= kmax) ++warnings;
  if (edges[1] >= kmax) ++warnings;
  for (int i = 0; i < 4; ++i)
    if (edges[i] == 0) ++warnings;
  return warnings;
}

}  // namespace

int automatic_edges(int nhalf, const cfloat* r, int edges[4]) {
  float amax = 0.0f;
  // A response without any positive amplitude has its peak taken at bin 1,
  // so that the band found from it is warned about.
  int kmax = 1;
  maxr(r, nhalf, amax, kmax);
  search_band(nhalf, r, amax, edges);
  return unreliable_count(edges, kmax);
}

namespace {

constexpr std::string_view not_well_behaved = "response function is not well-behaved.";
constexpr std::string_view not_reliable = "edges found are not reliable.";
constexpr std::string_view bottom_width = "need a larger bottom-width for taper.";
constexpr std::string_view top_width = "need a larger top-width for taper.";

}  // namespace

std::string unreliable_edges_warning() {
  return freeform::format_line() + freeform::format_line(not_well_behaved) + freeform::format_line(not_reliable) +
         freeform::format_line();
}

std::string unreliable_edges_words() { return std::string(not_well_behaved) + " " + std::string(not_reliable); }

int filtering_option() {
  if (information == 1)
    say_lines(long_explanation);
  else
    say_lines(short_explanation);
  return ask_option();
}

void getedges(int nhalf, const cfloat* r, int& option, int edges[4]) {
  option = filtering_option();
  const int warnings = automatic_edges(nhalf, r, edges);
  for (int i = 0; i < warnings; ++i) specaid::prerr();
}

// --- Order checks and frequencies to bins, shared by picking and typing ---

namespace {

bool bin_reaches(int k, float df, float frequency) {
  return static_cast<float>(k - 1) * df >= frequency;
}

// The smallest bin from start on whose frequency is not below the given
// one, limited to nhalf. The bin frequencies rise with k, so the bin is
// found by bisection. A frequency that is not a number leaves the edge at
// start; one that no bin up to nhalf reaches gives nhalf.
int lower_edge(float frequency, float df, int start, int nhalf) {
  if (std::isnan(frequency) || start >= nhalf || bin_reaches(start, df, frequency)) return start;
  if (!bin_reaches(nhalf, df, frequency)) return nhalf;
  int below = start;  // does not reach
  int above = nhalf;  // reaches
  while (above - below > 1) {
    const int middle = below + (above - below) / 2;
    if (bin_reaches(middle, df, frequency))
      above = middle;
    else
      below = middle;
  }
  return above;
}

// The last bin whose frequency is not above the given one: the truncated
// quotient plus one, limited to 1..nhalf. A quotient that is not a number
// gives bin 1, like a frequency below zero.
int upper_edge(float frequency, float df, int nhalf) {
  const float bins = frequency / df;
  if (std::isnan(bins) || bins < 0.0f) return 1;
  if (bins >= static_cast<float>(nhalf)) return nhalf;
  return static_cast<int>(bins) + 1;
}

}  // namespace

void check_order(const float T[4], void (*between)(const float T[4])) {
  if (T[0] > T[1]) specaid::prerr();
  if (between != nullptr) between(T);
  if (T[2] > T[3]) specaid::prerr();
  if (T[1] >= T[2]) specaid::prerr();
}

void edges_from_frequencies(float df, int nhalf, const float T[4], int edges[4]) {
  const int last = nhalf < 1 ? 1 : nhalf;
  edges[0] = lower_edge(T[0], df, 1, last);
  edges[1] = lower_edge(T[1], df, edges[0], last);
  edges[2] = upper_edge(T[2], df, last);
  edges[3] = upper_edge(T[3], df, last);
}

// --- The band picked on a plot in SAC ---

namespace {


// SAC shows both spectra on log axes up to one bin beyond the automatic
// high edge, lets the user pick T0..T3 on the trace spectrum and writes
// the picks back into the files.
std::string picking_commands(const freeform::fixed_text<8>& user, float df, int k3) {
  std::string text;
  text += freeform::format_line("bd x");
  text += freeform::format_line("qdp off");
  text += freeform::format_line("pause");
  text += freeform::format_line("r ", scratch_file(trace_spectrum_prefix, user),
                          scratch_file(response_spectrum_prefix, user));
  text += freeform::format_line("xlim ", df, df * static_cast<float>(k3));
  text += freeform::format_line("xlog");
  text += freeform::format_line("ylog");
  text += freeform::format_line("p1");
  text += freeform::format_line("pause");
  text += freeform::format_line("ppk");
  text += freeform::format_line("w over");
  return text;
}

// A scratch file refused stops the picking, and with it the dialogue.
void stop_unless(const posixio::status& checked) {
  if (!checked.ok()) throw posixio::run_ended{checked.error()};
}

// A scratch file, made again by every picking run.
void write_command_file(const scratch_name& name, const std::string& commands) {
  const std::string path(name.trimmed());
  stop_unless(clear_scratch_name(path));
  if (posixio::replace_file(path, commands, posixio::replace_mode::scratch) !=
      posixio::replace_result::ok)
    freeform::input_error("input error: cannot create the sac command file " + path);
  stop_unless(check_scratch_written(path, true));
}

void explain_picking() {
  freeform::say();
  if (information == 1) {
    freeform::say("A sac ppk-window will be opened now.");
    freeform::say("Pick 4 frequencies, T0,T1,T2 and T3,");
    freeform::say("in the top window");
    freeform::say("Then quit SAC");
  }
  freeform::say();
}

void read_picks(const freeform::fixed_text<8>& user, float T[4]) {
  float sample[1] = {0.0f};
  int count = 0;
  float begin = 0.0f;
  float interval = 0.0f;
  int nerr = 0;
  stop_unless(check_scratch_ours(std::string(scratch_file(trace_spectrum_prefix, user).trimmed())));
  traceio::rsac1(scratch_file(trace_spectrum_prefix, user).view(), sample, count, begin, interval, 1,
             nerr);
  static constexpr const char* picks[4] = {"T0", "T1", "T2", "T3"};
  for (int i = 0; i < 4; ++i) {
    traceio::getfhv(picks[i], T[i], nerr);
    if (nerr > 0) specaid::skerr(nerr, picks[i]);
  }
}

}  // namespace

void chooseedges(const freeform::fixed_text<8>& user, float df, int nhalf, int edges[4], float T[4]) {
  const scratch_name command_file = scratch_file(command_file_prefix, user);
  write_command_file(command_file, picking_commands(user, df, edges[3]));
  explain_picking();

  const freeform::fixed_text<28> command_line("sac " + command_file.str());
  freeform::say(command_line);
  run_program_on_scratch({"sac", std::string(command_file.trimmed())});

  read_picks(user, T);
  check_order(T);
  edges_from_frequencies(df, nhalf, T, edges);
}

// --- The band typed in ---

namespace {

// Each taper should span at least a fifth of its clean edge frequency.
bool bottom_taper_narrow(const float T[4]) { return T[0] > 0.8f * T[1]; }
bool top_taper_narrow(const float T[4]) { return 1.2f * T[2] > T[3]; }

void check_taper_widths(const float T[4]) {
  if (bottom_taper_narrow(T)) freeform::say(bottom_width);
  if (top_taper_narrow(T)) freeform::say(top_width);
}

}  // namespace

std::string typed_band_remarks(const float T[4]) {
  std::string text;
  if (T[0] > T[1]) text += unreliable_edges_warning();
  if (bottom_taper_narrow(T)) text += freeform::format_line(bottom_width);
  if (top_taper_narrow(T)) text += freeform::format_line(top_width);
  if (T[2] > T[3]) text += unreliable_edges_warning();
  if (T[1] >= T[2]) text += unreliable_edges_warning();
  return text;
}

std::vector<std::string> typed_band_warnings(const float T[4]) {
  std::vector<std::string> lines;
  if (T[0] > T[1] || T[2] > T[3] || T[1] >= T[2]) lines.push_back(unreliable_edges_words());
  if (bottom_taper_narrow(T)) lines.emplace_back(bottom_width);
  if (top_taper_narrow(T)) lines.emplace_back(top_width);
  return lines;
}

void readedges(float df, int nhalf, int edges[4], float T[4]) {
  if (information == 1) {
    freeform::say("T0 and T1 are lower and low frequency for");
    freeform::say("taper edges at low frequency edge of spectrum.");
    freeform::say("T2 and T3 are high and higher frequency for");
    freeform::say("taper edges at high frequency edge of spectrum.");
  }
  freeform::say("give T0, T1, T2, T3:");
  freeform::ask_reals(T, 4, "T0, T1, T2, T3");
  check_order(T, check_taper_widths);
  edges_from_frequencies(df, nhalf, T, edges);
}

}  // namespace instcor
