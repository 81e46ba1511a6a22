// Response lists: the listed values at the listed frequencies, a monotone
// curve on log-log axes between them, 0 outside them.
#include "standins/evalresp/response_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/stage_evaluation.h"
#include "tests/evalresp/resp_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;
using cplx = std::complex<double>;

response_list list_of(const std::vector<resptext::list_entry>& entries) {
  response_list list;
  for (const auto& e : entries) {
    list.frequencies.push_back(e.frequency);
    list.amplitudes.push_back(e.amplitude);
    list.phases.push_back(e.phase);
  }
  return list;
}

double degrees(cplx h) { return std::arg(h) * 180.0 / std::numbers::pi; }

TEST(EvalrespResponseList, ListedValuesAtTheListedFrequencies) {
  const response_list list = list_of({{0.1, 2.5, -10}, {0.7, 9.0, 95}, {3.0, 0.4, 179}, {8.0, 1e-3, -120}});
  const list_interpolant curve(list);
  for (std::size_t k = 0; k < list.frequencies.size(); ++k)
    EXPECT_EQ(curve.at(list.frequencies[k]), std::polar(list.amplitudes[k], list.phases[k] * std::numbers::pi / 180.0))
        << list.frequencies[k];
}

// A power law in amplitude and a phase linear in log f are straight lines
// on the interpolation's axes, and the curve follows them exactly.
TEST(EvalrespResponseList, FollowsLogLogStraightLines) {
  const auto amplitude = [](double f) { return 3.0 * f * f; };
  const auto phase = [](double f) { return 10.0 * std::log(f); };
  std::vector<resptext::list_entry> entries;
  for (double f : {0.1, 0.5, 1.0, 10.0, 100.0}) entries.push_back({f, amplitude(f), phase(f)});
  const list_interpolant curve(list_of(entries));
  for (double f : {0.13, 0.3, 0.77, 2.0, 31.6, 99.0}) {
    EXPECT_NEAR(std::abs(curve.at(f)) / amplitude(f), 1.0, 1e-12) << f;
    EXPECT_NEAR(degrees(curve.at(f)), phase(f), 1e-10) << f;
  }
}

// A step in the list: the curve rises only where the list does and never
// beyond its values; flat stretches stay flat.
TEST(EvalrespResponseList, MonotoneWhereTheListIs) {
  const list_interpolant curve(list_of({{1, 1, 0}, {2, 1, 0}, {3, 100, 0}, {4, 100, 0}, {8, 100, 0}}));
  double previous = 0.0;
  for (double f = 1.0; f <= 8.0; f += 0.001) {
    const double a = std::abs(curve.at(f));
    EXPECT_GE(a, previous * (1 - 1e-12)) << f;
    EXPECT_GE(a, 1.0 - 1e-12) << f;
    EXPECT_LE(a, 100.0 * (1 + 1e-12)) << f;
    if (f <= 2.0 || f >= 3.0) {
      EXPECT_NEAR(a, f <= 2.0 ? 1.0 : 100.0, 1e-9) << f;
    }
    previous = a;
  }
}

// 170 and -170 degrees are 20 degrees apart across 180, not 340 across 0.
TEST(EvalrespResponseList, PhaseUnwrappedBetweenEntries) {
  const list_interpolant curve(list_of({{1, 1, 170}, {2, 1, -170}, {4, 1, -150}}));
  const cplx h = curve.at(std::sqrt(2.0));
  EXPECT_LT(h.real(), -0.98);
  EXPECT_LT(std::abs(h.imag()), 0.15);
}

TEST(EvalrespResponseList, ZeroOutsideTheListedRange) {
  const list_interpolant curve(list_of({{1, 2, 0}, {4, 3, 0}}));
  for (double f : {0.0, 0.999, 4.001, 100.0}) {
    EXPECT_FALSE(curve.covers(f)) << f;
    EXPECT_EQ(curve.at(f), cplx(0.0)) << f;
  }
  EXPECT_TRUE(curve.covers(1.0) && curve.covers(4.0));
}

TEST(EvalrespResponseList, FaultsNameTheEntry) {
  struct {
    std::vector<resptext::list_entry> entries;
    std::size_t entry;
    const char* says;
  } cases[] = {
      {{}, 0, "no entries"},
      {{{0, 1, 0}, {1, 1, 0}}, 0, "above 0 Hz"},
      {{{1, 1, 0}, {2, 1, 0}, {2, 1, 0}}, 2, "increase"},
      {{{1, 1, 0}, {0.5, 1, 0}}, 1, "increase"},
      {{{1, 1, 0}, {2, -1, 0}}, 1, "amplitude must be above 0"},
  };
  for (const auto& c : cases) {
    std::optional<list_fault> fault = find_list_fault(list_of(c.entries));
    ASSERT_TRUE(fault.has_value()) << c.says;
    EXPECT_EQ(fault->entry, c.entry) << c.says;
    EXPECT_NE(fault->what.find(c.says), std::string::npos) << fault->what;
  }
  EXPECT_FALSE(find_list_fault(list_of({{1, 1, 0}})).has_value());
}

// A list among other stages is one factor of the product; a channel of
// lists alone takes its overall gain from the stage-0 sensitivity.
TEST(EvalrespResponseList, OverallGain) {
  using namespace resptext;
  const std::string list = list_stage(1, "M/S", {{0.5, 2.0, 0.0}, {1.0, 4.0, 90.0}, {2.0, 4.0, 90.0}});
  struct {
    const char* what;
    std::string stages;
    cplx at_one_hz;
  } cases[] = {
      {"list and gain: their product", list + gain(1, 10.0) + fir(2, 'A', {3, 1}) + sampling(2, 4.0) + sensitivity(1e6),
       cplx(0.0, 40.0) * cplx(0.75, -0.25)},
      {"list alone: scaled to the sensitivity", list + sensitivity(1000.0, 0.5), cplx(0.0, 2000.0)},
      {"list and pure gains: scaled to the sensitivity",
       list + gain(1, 3.0) + coefficients(2, "V", {}) + gain(2, 5.0) + sensitivity(120.0, 1.0), cplx(0.0, 120.0)},
  };
  for (const auto& c : cases) {
    const cplx h = evaluate_response(parse_resp(header() + c.stages).at(0), {1.0}).at(0);
    EXPECT_NEAR(h.real(), c.at_one_hz.real(), 1e-9 * std::abs(c.at_one_hz)) << c.what;
    EXPECT_NEAR(h.imag(), c.at_one_hz.imag(), 1e-9 * std::abs(c.at_one_hz)) << c.what;
  }
  const channel_epoch outside = parse_resp(header() + list + sensitivity(1000.0, 10.0)).at(0);
  EXPECT_THROW(evaluate_response(outside, {1.0}), evaluation_error);
}

std::vector<std::vector<double>> rows_of(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> row;
    for (double v; words >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The program on a list in nanometres per second, asked for 0 to 5 Hz:
// metres per second at 1, 2 and 4 Hz exactly as listed, a value between
// them at 3 Hz, 0 at 0 and 5 Hz with one warning for the range.
TEST(EvalrespResponseList, ProgramOnANanometreList) {
  using namespace resptext;
  testsupport::temp_dir dir;
  const std::string file = "RESP.XX.TEST.00.BHZ";
  testsupport::write_file(dir.file(file), header() +
                                              list_stage(1, "NM/S", {{1, 2.0, 0.0}, {2, 4.0, 45.0}, {4, 8.0, 90.0}}) +
                                              gain(1, 1.0) + sensitivity(2.0));
  testsupport::run_options o;
  o.args = {"TEST", "BHZ", "2013", "144", "0", "5", "6", "-f", file};
  o.cwd = dir.path();
  testsupport::run_result r = testsupport::run_program(EVALRESP_BIN, o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "evalresp: warning: " + file +
                       ": stage 1: the response list covers 1 to 4 Hz; the response is 0 outside it\n");
  std::vector<std::vector<double>> rows = rows_of(testsupport::read_file(dir.file("SPECTRA.XX.TEST.00.BHZ")));
  ASSERT_EQ(rows.size(), 6u);
  const double r2 = std::sqrt(0.5);
  const cplx expected[] = {0.0, 2e9, cplx(4e9 * r2, 4e9 * r2), 0.0, cplx(0.0, 8e9), 0.0};
  for (int k : {0, 1, 2, 4, 5}) {
    EXPECT_NEAR(rows[k][1], expected[k].real(), 1e-8 * 8e9) << k;
    EXPECT_NEAR(rows[k][2], expected[k].imag(), 1e-8 * 8e9) << k;
  }
  const cplx between(rows[3][1], rows[3][2]);
  EXPECT_GT(std::abs(between), 4e9);
  EXPECT_LT(std::abs(between), 8e9);
  EXPECT_GT(degrees(between), 45.0);
  EXPECT_LT(degrees(between), 90.0);
}

}  // namespace
