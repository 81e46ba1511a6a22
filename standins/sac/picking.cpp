/*
 * Asks for four frequencies and stores them, with labels, in the header of the first trace in
 * memory; the other traces are left alone. Only the header in memory changes here, so the picks
 * reach the file when a later write command puts the trace back.
 */
#include "standins/sac/picking.h"

#include <array>
#include <string>

#include "freeform/input.h"
#include "freeform/output.h"
#include "traceio/header.h"

namespace standins::sac {
namespace {

using traceio::field;

// This array and the next are parallel to the picks: entry i of each belongs to the same mark, so
// their order must stay the same.
constexpr std::array<field, 4> pick_fields{field::T0, field::T1, field::T2, field::T3};
constexpr std::array<field, 4> label_fields{field::KT0, field::KT1, field::KT2, field::KT3};

// Each pick goes into its time mark, labelled with the mark's name.
void store_picks(trace_in_memory& trace, const std::array<float, 4>& picks) {
  for (std::size_t i = 0; i < picks.size(); ++i) {
    trace.header.set_real(pick_fields[i], picks[i]);
    trace.header.set_text(label_fields[i], traceio::info(pick_fields[i]).name);
  }
}

}  // namespace

void pick_band_edges(session& run) {
  if (run.traces.empty()) {
    freeform::put_line("ppk: no files in memory (skipped)");
    return;
  }
  // A reference, so that the picks land in the session's own trace and not in a copy.
  trace_in_memory& top = run.traces.front();
  freeform::say("Picking the band edges of the top panel, ", top.name);
  freeform::say("T0..T1 is the low taper, T1..T2 the clean band, T2..T3 the high taper.");
  freeform::say("Type the four frequencies in Hz, separated by blanks or commas.");
  freeform::prompt("pick T0 T1 T2 T3 (Hz): ");
  std::array<float, 4> picks{};
  freeform::ask_reals(picks.data(), static_cast<int>(picks.size()), "picks T0 T1 T2 T3");
  // The header is touched only after the reading has returned, so a dialogue that ends the run
  // leaves it unchanged.
  store_picks(top, picks);
  freeform::say("T0 T1 T2 T3 of ", top.name, " set to", picks[0], picks[1], picks[2], picks[3]);
}

}  // namespace standins::sac
