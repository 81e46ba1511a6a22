// The samples as they go into the forward transform: the trend taken off,
// the ends tapered.
#include "instcor/trace_preparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using instcor::detrend_kind;

std::vector<float> ramp(int n, float offset, float slope) {
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) x[static_cast<std::size_t>(k)] = offset + slope * static_cast<float>(k);
  return x;
}

TEST(RemoveTrend, LinearTakesOffTheLineAndMeanOnlyTheMean) {
  // A line of offset 500 and slope 3 over 1001 samples: its mean is 2000.
  std::vector<float> line = ramp(1001, 500.0f, 3.0f);
  instcor::remove_trend(line.data(), 1001, detrend_kind::linear);
  for (float v : line) ASSERT_NEAR(v, 0.0f, 1e-3f);

  std::vector<float> mean_off = ramp(1001, 500.0f, 3.0f);
  instcor::remove_trend(mean_off.data(), 1001, detrend_kind::mean);
  EXPECT_FLOAT_EQ(mean_off.front(), -1500.0f);
  EXPECT_FLOAT_EQ(mean_off[500], 0.0f);
  EXPECT_FLOAT_EQ(mean_off.back(), 1500.0f);

  // One sample has no slope: it is its own mean.
  float single = 7.0f;
  instcor::remove_trend(&single, 1, detrend_kind::linear);
  EXPECT_EQ(single, 0.0f);
}

TEST(TaperEnds, HalfHannRampsOverTheFractionAtEachEnd) {
  // 0.1 of 100 samples: ramps of 10 samples, 0 at the outer sample and
  // one half at the fifth from either end.
  std::vector<float> x(100, 2.0f);
  instcor::taper_ends(x.data(), 100, 0.1f);
  for (auto [j, expected] : {std::pair{0, 0.0f}, {5, 1.0f}, {10, 2.0f}, {50, 2.0f}, {89, 2.0f}, {94, 1.0f}, {99, 0.0f}})
    EXPECT_NEAR(x[static_cast<std::size_t>(j)], expected, 1e-6f) << j;
  EXPECT_NEAR(x[1], 2.0f * 0.5f * (1.0f - std::cos(0.1f * std::numbers::pi_v<float>)), 1e-6f);
  EXPECT_NEAR(x[98], x[1], 1e-6f);

  // Half of an odd count: the middle sample keeps its value.
  std::vector<float> odd(7, 2.0f);
  instcor::taper_ends(odd.data(), 7, 0.5f);
  EXPECT_EQ(odd[3], 2.0f);
  EXPECT_NEAR(odd[2], odd[4], 1e-6f);
  EXPECT_EQ(odd[0], 0.0f);

  std::vector<float> untouched(100, 2.0f);
  instcor::taper_ends(untouched.data(), 100, 0.0f);
  EXPECT_EQ(untouched, std::vector<float>(100, 2.0f));
}

}  // namespace
