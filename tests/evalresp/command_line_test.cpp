/*
 * Checks how the evaluator's arguments become a request and how a frequency range becomes a grid.
 * Each command line is split into words and parsed; accepted ones are compared field by field, and
 * bad ones must throw usage_error. The grid function is called directly with the same kinds of
 * values a request carries: lowest and highest frequency, count and spacing.
 */
#include "standins/evalresp/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "standins/evalresp/frequency_grid.h"

namespace {

using namespace standins::evalresp;

// Splits at white space without any quoting; an empty line gives no words at all.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(EvalrespCommandLine, InstcorsCommandLine) {
  request r = parse_command_line(
      words("COLA BHZ 2013 144 0 10.0 513 -u vel -s lin -r cs -f RESP.IU.COLA.00.BHZ"));
  EXPECT_EQ(r.station, "COLA");
  EXPECT_EQ(r.channel, "BHZ");
  EXPECT_EQ(r.year, 2013);
  EXPECT_EQ(r.jday, 144);
  EXPECT_EQ(r.fmin, 0.0);
  EXPECT_EQ(r.fmax, 10.0);
  EXPECT_EQ(r.nfreq, 513);
  EXPECT_EQ(r.units, ground_motion::velocity);
  EXPECT_EQ(r.grid, spacing::linear);
  EXPECT_EQ(r.output, output_form::complex_spectrum);
  EXPECT_EQ(r.file, "RESP.IU.COLA.00.BHZ");
  EXPECT_FALSE(r.stationxml);
}

TEST(EvalrespCommandLine, OptionsInAnyOrderAndNumberForms) {
  // -x takes no value, so 5.0e0 after it is the lowest frequency. Options may stand before,
  // between and after the seven positional words.
  request r = parse_command_line(words("-r ap ANMO LHZ 1999 1 -x 5.0e0 +20 7 -s log -u acc"));
  EXPECT_TRUE(r.stationxml);
  EXPECT_EQ(r.output, output_form::amplitude_phase);
  EXPECT_EQ(r.grid, spacing::logarithmic);
  EXPECT_EQ(r.units, ground_motion::acceleration);
  EXPECT_EQ(r.fmin, 5.0);
  EXPECT_EQ(r.fmax, 20.0);
  EXPECT_FALSE(r.file.has_value());
  EXPECT_EQ(parse_command_line(words("A B 2000 1 0 1 1 -u dis")).units, ground_motion::displacement);
}

TEST(EvalrespCommandLine, RejectsBadCommandLines) {
  // Some lines fail only in combination: logarithmic spacing cannot start at 0, and the 1 after -x
  // becomes an eighth positional word. The -1 must be refused as well, whether it is read as a
  // number or as an option.
  const char* bad[] = {
      "",
      "COLA BHZ 2013 144 0 10 513 extra",
      "COLA BHZ 2013 144 0 10",
      "COLA BHZ 2013 144 0 10 0",
      "COLA BHZ 2013 144 0 10 -3",
      "COLA BHZ 2013 144 0 10 5.5",
      "COLA BHZ 2013 144 zero 10 513",
      "COLA BHZ 2013 144 0 ten 513",
      "COLA BHZ 2013 144 0 nan 513",
      "COLA BHZ 2013 144 -1 10 513",
      "COLA BHZ 2013 144 10 5 513",
      "COLA BHZ 2013 144 0 10 513 -s log",
      "COLA BHZ 13x 144 0 10 513",
      "COLA BHZ 2013 367 0 10 513",
      "COLA BHZ 2013 144 0 10 513 -u velocity",
      "COLA BHZ 2013 144 0 10 513 -s linear",
      "COLA BHZ 2013 144 0 10 513 -r fap",
      "COLA BHZ 2013 144 0 10 513 -x 1",
      "COLA BHZ 2013 144 0 10 513 -f",
  };
  for (const char* line : bad) EXPECT_THROW(parse_command_line(words(line)), usage_error) << line;
}

TEST(EvalrespFrequencyGrid, LinearLogarithmicAndSingle) {
  // Four steps of 10 / 4 = 2.5, all exact in binary, so equality is safe to ask for; the
  // logarithmic values below get a relative tolerance instead.
  EXPECT_EQ(frequency_grid(0.0, 10.0, 5, spacing::linear), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
  std::vector<double> log_grid = frequency_grid(0.01, 100.0, 5, spacing::logarithmic);
  const double expected[] = {0.01, 0.1, 1.0, 10.0, 100.0};
  ASSERT_EQ(log_grid.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(log_grid[k], expected[k], expected[k] * 1e-12);
  // A single frequency has no step, since count - 1 is 0, and must come out as the lower end.
  EXPECT_EQ(frequency_grid(3.0, 3.0, 1, spacing::linear), std::vector<double>{3.0});
}

}  // namespace
