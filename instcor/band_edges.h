#pragma once
// The band in which a deconvolution corrects the spectrum, as four bins
// k0 <= k1 <= k2 <= k3 (1-based; bin k lies at (k - 1) df): k1..k2 corrected
// in full, k0..k1-1 and k2+1..k3 tapered, the rest set to zero. T holds the
// same band as four frequencies T0..T3 in Hz.
#include <string>
#include <vector>

#include "freeform/fixed_text.h"
#include "specaid/specaid.h"

namespace instcor {

using specaid::cfloat;

// Largest response amplitude and the first bin where it occurs. kmax is
// left as it was when no amplitude exceeds 0.
void maxr(const cfloat* r, int nbins, float& amax, int& kmax);

// The filtering mode of a run that takes the automatic band as it stands;
// the dialogue offers only 2 and 3.
inline constexpr int automatic_band_option = 1;

// The band in which the response is significant: one cursor moves up
// through the bins, the band rising from 1 % to 10 % of the peak and
// falling from 1 % to 0.1 %. Returns how many of the checks that make the
// band suspect failed (each is one warning of prerr).
int automatic_edges(int nhalf, const cfloat* r, int edges[4]);

// The dialogue's question of the filtering mode: its words on the two ways
// of choosing the band (long with information 1, short otherwise), then
// "give option: " until 2 or 3 is typed.
int filtering_option();

// The dialogue: asks the filtering mode (2 interactive, 3 typed) and finds
// the automatic band, warning (prerr) when it is suspect.
void getedges(int nhalf, const cfloat* r, int& option, int edges[4]);

// Picking on a plot in SAC: writes the command file, runs sac on it and
// reads the picks T0..T3 back from the trace-spectrum file. On entry
// edges[3] (k3) sets the plot's upper frequency limit.
void chooseedges(const freeform::fixed_text<8>& user, float df, int nhalf, int edges[4], float T[4]);

// The four band edges typed by the user.
void readedges(float df, int nhalf, int edges[4], float T[4]);

// The order checks shared by picking and typing: T0 > T1, T2 > T3,
// T1 >= T2 each warn (prerr). The width checks of typed edges run between
// the first and the second; pass them as `between`.
void check_order(const float T[4], void (*between)(const float T[4]) = nullptr);
// The same checks of typed edges as text: the warnings of prerr and the
// taper width words, in the order readedges writes them.
std::string typed_band_remarks(const float T[4]);
// The same remarks one line each, as the command line shows them as warnings.
std::vector<std::string> typed_band_warnings(const float T[4]);

// Frequencies to bins: lower edges up to the first bin at or above their
// frequency, upper edges down to the last bin at or below. Every bin is
// limited to 1..nhalf, whatever the frequency (negative, huge, not a number).
void edges_from_frequencies(float df, int nhalf, const float T[4], int edges[4]);

// The spectral correction (spectral_correction.cpp, the rest is in
// band_edges.cpp): divides spectrum[bins 1..nhalf] by r within the band, tapers the quotient
// with raised-cosine ramps over k0..k1-1 and k2+1..k3, zeroes the rest and
// the Nyquist bin. Never touches a bin outside 1..nhalf.
void deconv(int nhalf, const cfloat* r, cfloat* spectrum, const int edges[4]);
// deconv without a word: returns the number of bins without response,
// each of which deconv warns about (prerr).
int deconvolve_band(int nhalf, const cfloat* r, cfloat* spectrum, const int edges[4]);

// The text of one prerr warning.
std::string unreliable_edges_warning();
// The same words on one line.
std::string unreliable_edges_words();

}  // namespace instcor
