/*
 * Asks for four taper frequencies and works out the matching integer edges from df and nhalf. The
 * frequencies stay in T for the caller, beside the edges.
 */
#include "freeform/input.h"
#include "freeform/output.h"
#include "instcor/band_edges.h"
#include "instcor/information.h"

namespace instcor {

namespace {

// Each taper should span at least a fifth of its clean edge frequency.
void check_taper_widths(const float T[4]) {
  // With T[1] at 0.01, a T[0] above 0.008 draws this message; the check itself changes no value.
  if (T[0] > 0.8f * T[1]) freeform::say("need a larger bottom-width for taper.");
  if (1.2f * T[2] > T[3]) freeform::say("need a larger top-width for taper.");
}

}  // namespace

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
