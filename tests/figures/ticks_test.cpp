/*
 * Checks where linear and logarithmic axes put their ticks and how they label them. A table of
 * ranges runs through one parameterized test, which compares the labels and the shared power of
 * ten, then holds the ticks to the range. Two further tests cover the unlabelled ticks of log axes
 * and a range only a few doubles wide.
 */
#include "figures/ticks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> labels_of(const figures::axis_ticks& t) {
  std::vector<std::string> labels;
  for (const figures::tick& k : t.ticks)
    if (!k.label.empty()) labels.push_back(k.label);
  return labels;
}

struct tick_case {
  // Also becomes the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* what;
  bool logarithmic;
  double low, high;
  // The room for labels, which sets the step: for 0 to 22200 with 9, steps of 2000 would need 12
  // labels, so 5000 is used.
  int most;
  std::vector<std::string> labels;
  // Taken out of the labels: "-2" with power 6 stands for -2e6.
  int power;
};
void PrintTo(const tick_case& c, std::ostream* os) { *os << c.what; }

class axis_ticks : public ::testing::TestWithParam<tick_case> {};

TEST_P(axis_ticks, AreLabelledInNiceStepsWithinTheRange) {
  const tick_case& c = GetParam();
  // The qualifier is needed, as plain axis_ticks is the fixture here.
  figures::axis_ticks t = c.logarithmic ? figures::log_ticks(c.low, c.high, c.most)
                                        : figures::linear_ticks(c.low, c.high, c.most);
  EXPECT_EQ(labels_of(t), c.labels);
  EXPECT_EQ(t.power_of_ten, c.power);
  for (const figures::tick& k : t.ticks) {
    EXPECT_GE(k.value, c.low * (1 - 1e-12)) << k.label;
    EXPECT_LE(k.value, c.high * (1 + 1e-12)) << k.label;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, axis_ticks,
    ::testing::Values(
        tick_case{"seconds_of_a_day_long_record", false, 0, 22200, 9,
                  {"0", "5000", "10000", "15000", "20000"}, 0},
        tick_case{"counts_in_millions", false, -2.4e6, 4.4e6, 6, {"-2", "0", "2", "4"}, 6},
        tick_case{"steps_of_two_tenths_without_minus_zero", false, -0.5, 0.5, 6,
                  {"-0.4", "-0.2", "0.0", "0.2", "0.4"}, 0},
        tick_case{"thousandths_of_a_nanometre", false, -3e-4, 3e-4, 4,
                  {"-200", "0", "200"}, -6},
        tick_case{"decades_in_decimals", true, 8e-4, 20, 8,
                  {"0.001", "0.01", "0.1", "1", "10"}, 0},
        tick_case{"many_decades_every_other_all_labelled_as_powers", true, 1e-9, 2e4, 7,
                  {"10^-8", "10^-6", "10^-4", "10^-2", "10^0", "10^2", "10^4"}, 0},
        tick_case{"one_decade_beyond_the_decimals_makes_every_label_a_power", true, 0.5, 2e5, 8,
                  {"10^0", "10^1", "10^2", "10^3", "10^4", "10^5"}, 0},
        tick_case{"two_and_five_times_small_decades_as_powers", true, 1.5e-5, 1.1e-4, 8,
                  {"2×10^-5", "5×10^-5", "10^-4"}, 0},
        tick_case{"less_than_two_decades_adds_two_and_five", true, 3, 40, 8,
                  {"5", "10", "20"}, 0},
        tick_case{"within_one_decade_falls_back_to_linear", true, 3, 4.5, 4,
                  {"3.0", "3.5", "4.0", "4.5"}, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(axis_ticks, LogarithmicAxesHaveUnlabelledTicksBetweenTheDecades) {
  figures::axis_ticks t = figures::log_ticks(0.01, 1, 8);
  std::vector<double> minor;
  for (const figures::tick& k : t.ticks)
    if (k.label.empty()) minor.push_back(k.value);
  // Twice to nine times 0.01 and 0.1 make eight ticks in each of two decades.
  ASSERT_EQ(minor.size(), 16u);
  EXPECT_DOUBLE_EQ(minor.front(), 0.02);
  EXPECT_DOUBLE_EQ(minor.back(), 0.9);
}

// Far from zero a narrow range leaves step numbers that adding one does not
// change; the ticks are still few.
TEST(axis_ticks, NarrowRangesFarFromZeroGiveFewTicks) {
  // Doubles of this size lie 2^-16, about 1.5e-5, apart, so the range is two such gaps wide. A
  // step of 5e-6 would make step numbers near 2.2e16, beyond 2^53, where a loop that adds one may
  // never move on.
  figures::axis_ticks t = figures::linear_ticks(-110775795712.0, -110775795711.99997, 9);
  EXPECT_LE(t.ticks.size(), 10u);
}

}  // namespace
