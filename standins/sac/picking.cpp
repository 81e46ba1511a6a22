#include "picking.h"

#include <array>
#include <string>

#include "freeform/input.h"
#include "freeform/output.h"
#include "traceio/sac.h"

namespace standin {
namespace {

constexpr std::array<const char*, 4> pick_fields{"T0", "T1", "T2", "T3"};
constexpr std::array<const char*, 4> label_fields{"KT0", "KT1", "KT2", "KT3"};

void store_picks(trace_in_memory& trace, const std::array<float, 4>& picks) {
  sac::current_header() = trace.header;
  int nerr = 0;
  for (std::size_t i = 0; i < picks.size(); ++i) {
    sac::setfhv(pick_fields[i], picks[i], nerr);
    sac::setkhv(label_fields[i], pick_fields[i], nerr);
  }
  trace.header = sac::current_header();
}

}  // namespace

void pick_band_edges(session& run) {
  if (run.traces.empty()) {
    ff::put_line("ppk: no files in memory (skipped)");
    return;
  }
  trace_in_memory& top = run.traces.front();
  ff::say("Picking the band edges of the top panel, ", top.name);
  ff::say("T0..T1 is the low taper, T1..T2 the clean band, T2..T3 the high taper.");
  ff::say("Type the four frequencies in Hz, separated by blanks or commas.");
  ff::prompt("pick T0 T1 T2 T3 (Hz): ");
  std::array<float, 4> picks{};
  ff::ask_reals(picks.data(), static_cast<int>(picks.size()), "picks T0 T1 T2 T3");
  store_picks(top, picks);
  ff::say("T0 T1 T2 T3 of ", top.name, " set to", picks[0], picks[1], picks[2], picks[3]);
}

}  // namespace standin
