/*
 * Checks column_extremes, which reduces a trace to the lowest and highest sample of each plot
 * column, with the columns assigned by a function from sample index to column. A long noisy trace
 * is compared with a direct search over the samples of each column. Short hand-made traces then
 * cover the order of the two extremes and the samples that linear or logarithmic axes leave out.
 */
#include "figures/column_extremes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using figures::column_extremes;

// A day of noise at a few counts with one spike and one trough of a single
// sample each: taking every 2500th sample would miss both.
TEST(column_extremes, TwoMillionSamplesKeepTheirLargestPeakAndDeepestTrough) {
  constexpr std::size_t count = 2'000'000;
  constexpr int columns = 800;
  std::vector<float> samples(count);
  std::uint32_t state = 12345;
  for (float& s : samples) {
    state = state * 1664525u + 1013904223u;
    // The top byte gives noise from -2 to 1.984 in steps of 1/64, far inside the spike and trough,
    // and the fixed seed repeats the same trace on each run.
    s = static_cast<float>(state >> 24) / 64.0f - 2.0f;
  }
  constexpr std::size_t peak_at = 1'234'567, trough_at = 777'001;
  samples[peak_at] = 1000.0f;
  samples[trough_at] = -900.0f;
  auto column_of = [](std::size_t i) { return static_cast<int>(i * columns / count); };

  std::vector<figures::column_extreme> result = column_extremes(samples, column_of, false);

  ASSERT_EQ(result.size(), static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    // Inverts column_of: 2500 samples fall in each column, so column 1 covers indices 2500 to
    // 4999. The bounds are this simple because count is a multiple of columns.
    auto first = samples.begin() + static_cast<long>(static_cast<std::size_t>(c) * count / columns);
    auto last = samples.begin() + static_cast<long>(static_cast<std::size_t>(c + 1) * count / columns);
    ASSERT_EQ(result[static_cast<std::size_t>(c)].column, c);
    ASSERT_EQ(result[static_cast<std::size_t>(c)].low, *std::min_element(first, last)) << c;
    ASSERT_EQ(result[static_cast<std::size_t>(c)].high, *std::max_element(first, last)) << c;
  }
  // Index 1234567 falls in column 493, index 777001 in column 310.
  EXPECT_EQ(result[column_of(peak_at)].high, 1000.0f);
  EXPECT_EQ(result[column_of(trough_at)].low, -900.0f);
}

TEST(column_extremes, GiveTheOrderOfTheExtremesSoTheLineFollowsTheTrace) {
  const std::vector<float> falling = {5, 1, -3, 0};
  const std::vector<float> rising = {-2, 0, 4, 1};
  auto one_column = [](std::size_t) { return 0; };
  // Here 5 precedes -3, so the high comes first; in the rising trace -2 precedes 4.
  EXPECT_FALSE(column_extremes(falling, one_column, false).front().low_first);
  EXPECT_TRUE(column_extremes(rising, one_column, false).front().low_first);
}

TEST(column_extremes, LeaveOutWhatTheAxesCannotShow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> samples = {nan, 3, -1, 0, inf, 2, 7, 8};
  // Two samples per column; the last pair lies outside the figure.
  auto column_of = [](std::size_t i) { return i >= 6 ? -1 : static_cast<int>(i / 2); };

  auto linear = column_extremes(samples, column_of, false);
  ASSERT_EQ(linear.size(), 3u);
  EXPECT_EQ(linear[0].low, 3.0f);
  EXPECT_EQ(linear[0].high, 3.0f);
  EXPECT_EQ(linear[1].low, -1.0f);
  EXPECT_EQ(linear[1].high, 0.0f);
  EXPECT_EQ(linear[2].low, 2.0f);

  auto logarithmic = column_extremes(samples, column_of, true);
  // Column 1 holds only -1 and 0, which have no logarithm, so it gets no entry and the second
  // result is column 2.
  ASSERT_EQ(logarithmic.size(), 2u);
  EXPECT_EQ(logarithmic[0].column, 0);
  EXPECT_EQ(logarithmic[1].column, 2);
}

}  // namespace
