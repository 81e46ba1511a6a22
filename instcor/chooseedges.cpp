/*
 * Lets the user pick the four band edges on a plot in SAC and turns the picks into bins. The data
 * travel through files: a command file tells SAC to show the two scratch spectra and to write them
 * back, and the picks are then read from the header of the trace spectrum. The steps of
 * chooseedges therefore depend on their order, the picks existing only once SAC has run.
 */
#include <string>

#include "freeform/output.h"
#include "freeform/stop.h"
#include "instcor/band_edges.h"
#include "instcor/information.h"
#include "instcor/outside_program.h"
#include "instcor/scratch_names.h"
#include "posixio/replace_file.h"
#include "traceio/sac.h"

namespace instcor {

namespace {

constexpr std::string_view command_file_prefix = "/tmp/smac.";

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
  // Bin k lies at (k - 1) df, so df * k3 is bin k3 + 1: with df = 0.01 and k3 = 101 the band ends
  // at 1.00 Hz and the plot at 1.01 Hz. The lower limit is bin 2, as bin 1 lies at frequency 0,
  // which a log axis cannot show.
  text += freeform::format_line("xlim ", df, df * static_cast<float>(k3));
  text += freeform::format_line("xlog");
  text += freeform::format_line("ylog");
  text += freeform::format_line("p1");
  text += freeform::format_line("pause");
  text += freeform::format_line("ppk");
  // Overwrites the files just read, which puts the picks into their headers for read_picks. No
  // quit follows, so the user ends SAC.
  text += freeform::format_line("w over");
  return text;
}

void write_command_file(const scratch_name& name, const std::string& commands) {
  const std::string path(name.trimmed());
  if (posixio::replace_file(path, commands) != posixio::replace_result::ok)
    freeform::input_error("input error: cannot create the sac command file " + path);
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
  // Room for one sample is enough, with the limit of 1 passed below: only the header is wanted
  // here.
  float sample[1] = {0.0f};
  int count = 0;
  float begin = 0.0f;
  float interval = 0.0f;
  int nerr = 0;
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
  const scratch_name command_file(std::string(command_file_prefix) + user.str());
  write_command_file(command_file, picking_commands(user, df, edges[3]));
  explain_picking();

  const freeform::fixed_text<28> command_line("sac " + command_file.str());
  freeform::say(command_line);
  run_outside_program({"sac", std::string(command_file.trimmed())});

  read_picks(user, T);
  // The order checks only warn; picks in the wrong order are still converted to bins below.
  check_order(T);
  edges_from_frequencies(df, nhalf, T, edges);
}

}  // namespace instcor
