#include <complex>

#include "freeform/input.h"
#include "freeform/output.h"
#include "instcor/band_edges.h"
#include "instcor/information.h"

namespace instcor {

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

void warn_if_unreliable(const int edges[4], int kmax) {
  if (edges[0] >= kmax) specaid::prerr();
  if (edges[1] >= kmax) specaid::prerr();
  for (int i = 0; i < 4; ++i)
    if (edges[i] == 0) specaid::prerr();
}

}  // namespace

void getedges(int nhalf, const cfloat* r, int& option, int edges[4]) {
  float amax = 0.0f;
  // A response without any positive amplitude has its peak taken at bin 1,
  // so that the band found from it is warned about.
  int kmax = 1;
  maxr(r, nhalf, amax, kmax);

  if (information == 1)
    say_lines(long_explanation);
  else
    say_lines(short_explanation);
  option = ask_option();

  search_band(nhalf, r, amax, edges);
  warn_if_unreliable(edges, kmax);
}

}  // namespace instcor
