/*
 * Checks how the name of a channel's input units is read and how a response is then converted
 * between displacement, velocity and acceleration. Parsing yields a ground motion and a number of
 * units per metre; the conversion takes both and changes the response in place, frequency by
 * frequency. The last test finds the stage that supplies the name in the first place.
 */
#include "standins/evalresp/unit_conversion.h"

#include <gtest/gtest.h>

#include <numbers>

#include "tests/evalresp/resp_text.h"

namespace {

using namespace standins::evalresp;
using cplx = std::complex<double>;

TEST(EvalrespUnitConversion, InputUnits) {
  struct {
    const char* units;
    ground_motion motion;
    double per_metre;
  } cases[] = {
      {"M", ground_motion::displacement, 1.0},     {"M/S", ground_motion::velocity, 1.0},
      {"M/S**2", ground_motion::acceleration, 1.0}, {"NM", ground_motion::displacement, 1e9},
      {"NM/S", ground_motion::velocity, 1e9},       {"nm/s**2", ground_motion::acceleration, 1e9},
  };
  for (const auto& c : cases) {
    std::optional<input_units> u = parse_input_units(c.units);
    ASSERT_TRUE(u.has_value()) << c.units;
    EXPECT_EQ(u->motion, c.motion) << c.units;
    EXPECT_EQ(u->per_metre, c.per_metre) << c.units;
  }
  for (const char* bad : {"", "COUNTS", "V", "PA", "MM/S", "M/S**3", "NMS"})
    EXPECT_FALSE(parse_input_units(bad).has_value()) << bad;
}

// A response of 2 at the frequency where i 2 pi f = i.
TEST(EvalrespUnitConversion, EachUnitToEach) {
  const double f = 1.0 / (2.0 * std::numbers::pi);
  using enum ground_motion;
  // A response is output per unit of motion, so going from M to velocity divides by i 2 pi f, 2 /
  // i = -2i, and going from M/S to displacement multiplies, 2 x i = 2i. Nanometres bring in 1e9: 2
  // per nm/s is 2e9 per m/s.
  struct {
    const char* units;
    ground_motion to;
    cplx expected;
  } cases[] = {
      {"M", displacement, {2, 0}},      {"M", velocity, {0, -2}},       {"M", acceleration, {-2, 0}},
      {"M/S", displacement, {0, 2}},    {"M/S", velocity, {2, 0}},      {"M/S", acceleration, {0, -2}},
      {"M/S**2", displacement, {-2, 0}}, {"M/S**2", velocity, {0, 2}},  {"M/S**2", acceleration, {2, 0}},
      {"NM/S", velocity, {2e9, 0}},     {"NM", displacement, {2e9, 0}}, {"NM/S", displacement, {0, 2e9}},
  };
  for (const auto& c : cases) {
    std::vector<cplx> h{{2.0, 0.0}};
    convert_units(h, {f}, *parse_input_units(c.units), c.to);
    EXPECT_NEAR(h[0].real(), c.expected.real(), 1e-12 * std::abs(c.expected)) << c.units;
    EXPECT_NEAR(h[0].imag(), c.expected.imag(), 1e-12 * std::abs(c.expected)) << c.units;
  }
}

TEST(EvalrespUnitConversion, DivisionAtZeroHertzGivesZero) {
  using enum ground_motion;
  // The first three divide by the frequency or its square; M/S to displacement multiplies, which
  // gives zero at 0 Hz as well. The second point, at 1 Hz, must stay finite and not become zero.
  struct {
    const char* units;
    ground_motion to;
  } cases[] = {{"M", velocity}, {"M/S", acceleration}, {"M", acceleration}, {"M/S", displacement}};
  for (const auto& c : cases) {
    std::vector<cplx> h{{2.0, 1.0}, {2.0, 1.0}};
    convert_units(h, {0.0, 1.0}, *parse_input_units(c.units), c.to);
    EXPECT_EQ(h[0], cplx(0.0, 0.0)) << c.units;
    EXPECT_TRUE(std::isfinite(h[1].real()) && std::abs(h[1]) > 0) << c.units;
  }
}

TEST(EvalrespUnitConversion, UnitsOfTheFirstStageWithAFilter) {
  using namespace resptext;
  // Stages 0 and 1 have gains only, so the name must come from stage 2, and not from the V of
  // stage 3.
  std::vector<channel_epoch> epochs =
      parse_resp(header() + gain(0, 1.0, 1.0) + gain(1, 3.0) + coefficients(2, "NM/S", {}) +
                 poles_zeros(3, 'A', "V", 1.0, {}, {}));
  int stage = -1;
  EXPECT_EQ(first_stage_input_units(epochs.at(0), stage), "NM/S");
  EXPECT_EQ(stage, 2);
}

}  // namespace
