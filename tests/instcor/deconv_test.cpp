// Division of the spectrum by the response within the tapered band.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "instcor/band_edges.h"
#include "tests/instcor/terminal_capture.h"

namespace {

using instcor::cfloat;
using instcor_test::terminal_capture;

// Compared with the whole captured output, so the lone spaces and blank lines count. Two bins
// without response must give this text twice.
const std::string warning =
    " \n response function is not well-behaved.\n edges found are not reliable.\n \n";

// The weight of a taper of n bins at j bins from its outer edge.
float weight(int j, int n) {
  // Gives 0 at j = 0 and nearly 1 at j = n. The tests compare exactly, so the float arithmetic and
  // the short value of pi matter: j = 2, n = 4 gives slightly less than 0.5.
  return (1.0f - std::cos(static_cast<float>(j) * 3.14159f / static_cast<float>(n))) / 2.0f;
}

constexpr int nhalf = 33;
const cfloat sentinel(-777.0f, 555.0f);

// A spectrum equal to the response, so that every quotient is exactly 1
// and what remains of a bin is its weight. Bins past nhalf hold sentinels.
struct deconvolution {
  // The spectrum has four bins more than the response, 34 to 37, and the loop fills only the first
  // nhalf, so a write past the end shows as a lost sentinel.
  explicit deconvolution(std::array<int, 4> edges_, cfloat value = {2.0f, 0.0f})
      : edges(edges_), r(nhalf, value), spectrum(nhalf + 4, sentinel) {
    for (int k = 1; k <= nhalf; ++k) spectrum[k - 1] = value;
  }
  // The capture must exist before the call. The division works in place, so a second run would
  // divide the quotients again.
  std::string run() {
    terminal_capture terminal;
    instcor::deconv(nhalf, r.data(), spectrum.data(), edges.data());
    return terminal.output();
  }
  // Bins count from 1, as the edges do, while the vectors count from 0: r[11] belongs to bin 12.
  cfloat bin(int k) const { return spectrum[static_cast<std::size_t>(k - 1)]; }
  void expect_outside_untouched() const {
    for (int k = nhalf + 1; k <= nhalf + 4; ++k) EXPECT_EQ(bin(k), sentinel) << "bin " << k;
  }

  std::array<int, 4> edges;
  std::vector<cfloat> r;
  std::vector<cfloat> spectrum;
};

TEST(Deconv, TapersZeroesAndLeavesBinOne) {
  deconvolution d({5, 9, 20, 24});
  d.spectrum[0] = cfloat(7.0f, -7.0f);
  EXPECT_EQ(d.run(), "");

  EXPECT_EQ(d.bin(1), cfloat(7.0f, -7.0f));
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(d.bin(k), cfloat(0.0f, 0.0f)) << "bin " << k;
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(d.bin(5 + j), cfloat(weight(j, 4), 0.0f)) << "low taper bin " << 5 + j;
    EXPECT_EQ(d.bin(24 - j), cfloat(weight(j, 4), 0.0f)) << "high taper bin " << 24 - j;
  }
  EXPECT_EQ(d.bin(5).real(), 0.0f);
  // Bin 7 is the middle of the low taper, j = 2 of 4. A closer pi would round its weight to
  // exactly 0.5 and fail here.
  EXPECT_LT(d.bin(7).real(), 0.5f);
  EXPECT_GT(d.bin(7).real(), 0.4999f);
  for (int k = 9; k <= 20; ++k) EXPECT_EQ(d.bin(k), cfloat(1.0f, 0.0f)) << "bin " << k;
  for (int k = 25; k <= nhalf; ++k) EXPECT_EQ(d.bin(k), cfloat(0.0f, 0.0f)) << "bin " << k;
  d.expect_outside_untouched();
}

TEST(Deconv, DividesTheCleanBandAsComplexNumbers) {
  // Equal edges make both tapers empty, so bins 1 to 32 hold the plain quotient.
  deconvolution d({1, 1, 32, 32});
  std::vector<cfloat> before;
  for (int k = 1; k <= nhalf; ++k) {
    d.r[k - 1] = cfloat(0.5f * k, 3.0f - k);
    d.spectrum[k - 1] = cfloat(1.0f + k, -2.0f * k);
    before.push_back(d.spectrum[k - 1]);
  }
  d.run();
  for (int k = 1; k <= 32; ++k) EXPECT_EQ(d.bin(k), before[k - 1] / d.r[k - 1]) << "bin " << k;
  EXPECT_EQ(d.bin(nhalf), cfloat(0.0f, 0.0f));
}

TEST(Deconv, WarnsAboutAndZeroesABinWithoutResponse) {
  deconvolution d({5, 9, 20, 24}, {2.0f, 0.0f});
  d.r[11] = cfloat(0.0f, 0.0f);
  // Bin 7 lies in the low taper, and a negative zero counts as no response there too.
  d.r[6] = cfloat(0.0f, -0.0f);
  // A NaN is not zero: bin 15 is divided without a warning, which is why only two are expected.
  d.r[14] = cfloat(std::numeric_limits<float>::quiet_NaN(), 0.0f);
  EXPECT_EQ(d.run(), warning + warning);
  EXPECT_EQ(d.bin(12), cfloat(0.0f, 0.0f));
  EXPECT_EQ(d.bin(7), cfloat(0.0f, 0.0f));
  EXPECT_TRUE(std::isnan(d.bin(15).real()));
  EXPECT_EQ(d.bin(11), cfloat(1.0f, 0.0f));
  EXPECT_EQ(d.bin(13), cfloat(1.0f, 0.0f));
  EXPECT_EQ(d.bin(8), cfloat(weight(3, 4), 0.0f));
}

TEST(Deconv, DividesEveryBinOnceWhenTheTapersMeetOrOverlap) {
  {
    deconvolution meet({5, 9, 8, 12});
    meet.run();
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(meet.bin(5 + j), cfloat(weight(j, 4), 0.0f)) << "bin " << 5 + j;
      EXPECT_EQ(meet.bin(12 - j), cfloat(weight(j, 4), 0.0f)) << "bin " << 12 - j;
    }
  }
  // The low taper covers bins 5 to 11 and the high one 9 to 15. Bins 9 to 11 get both weights but
  // one division; a second would halve them, the response being 2.
  deconvolution overlap({5, 12, 8, 15});
  overlap.r[9] = cfloat(0.0f, 0.0f);
  // Bin 10 lies in both tapers, yet it warns once.
  EXPECT_EQ(overlap.run(), warning);
  for (int k = 5; k <= 8; ++k) EXPECT_EQ(overlap.bin(k), cfloat(weight(k - 5, 7), 0.0f)) << "bin " << k;
  for (int k = 9; k <= 11; ++k) {
    if (k == 10) continue;
    const float both = weight(k - 5, 7) * weight(15 - k, 7);
    EXPECT_EQ(overlap.bin(k), cfloat(both, 0.0f)) << "bin " << k;
  }
  EXPECT_EQ(overlap.bin(10), cfloat(0.0f, 0.0f));
  for (int k = 12; k <= 15; ++k) EXPECT_EQ(overlap.bin(k), cfloat(weight(15 - k, 7), 0.0f)) << "bin " << k;
  EXPECT_EQ(overlap.bin(16), cfloat(0.0f, 0.0f));
}

// Both ends are inclusive; 0 to -1 means that no bin stays clean.
struct limits_case {
  const char* name;
  std::array<int, 4> edges;
  int clean_from, clean_to;  // bins left at quotient 1
};

TEST(Deconv, StaysWithinTheSpectrumAndZeroesTheNyquistBin) {
  const limits_case cases[] = {
      {"all beyond both ends", {-3, 0, 40, 100}, 1, 32},
      {"undefined picks", {1, 1, 1, 1}, 1, 1},
      {"high edge one below nhalf", {1, 1, 32, 32}, 1, 32},
      {"high edge at nhalf", {1, 1, nhalf, nhalf}, 1, 32},
      {"everything above nhalf", {50, 60, 70, 80}, 0, -1},
  };
  for (const limits_case& c : cases) {
    deconvolution d(c.edges);
    d.run();
    for (int k = 1; k < nhalf; ++k) {
      const bool clean = k >= c.clean_from && k <= c.clean_to;
      // Bin 1 is never zeroed, so with the whole band above nhalf its value is left unchecked.
      if (k == 1 && !clean) continue;
      EXPECT_EQ(d.bin(k), clean ? cfloat(1.0f, 0.0f) : cfloat(0.0f, 0.0f)) << c.name << " bin " << k;
    }
    // Holds even when the high edge is nhalf itself.
    EXPECT_EQ(d.bin(nhalf), cfloat(0.0f, 0.0f)) << c.name;
    d.expect_outside_untouched();
  }
}

}  // namespace
