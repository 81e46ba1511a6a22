/*
 * Checks the evaluation of a channel's stages at single frequencies. Short response texts are
 * built from stage snippets, parsed, and evaluated, and the complex result is compared with values
 * worked out by hand. A real file is then held against the sensitivity it states, and stages that
 * cannot be evaluated must be refused with a message saying why. Parsing comes first throughout,
 * so the texts have to be well formed even where evaluation is meant to fail.
 */
#include "standins/evalresp/stage_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "standins/evalresp/resp_parser.h"
#include "tests/evalresp/resp_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;
using namespace resptext;
using cplx = std::complex<double>;

// The stages given, followed by a stage-0 sensitivity that must not change
// the response.
cplx response_at(const std::string& stages, double f) {
  // The sensitivity of 1e9 is far from any expected value, so a result scaled to it would stand
  // out at once.
  std::vector<channel_epoch> epochs = parse_resp(header() + stages + sensitivity(1e9));
  return evaluate_response(epochs.at(0), {f}).at(0);
}

// Answers worked out by hand. Digital stages run at 4 samples/s and are
// evaluated at 1 Hz, where exp(-i 2 pi f / fs) = -i, unless said otherwise.
TEST(EvalrespStageEvaluation, EachKindOfStage) {
  const double pi = std::numbers::pi;
  // An FIR is divided by the sum of its taps: 3 and 1 give (3 - i) / 4. A correction of 0.25 s at
  // 1 Hz turns that by i, to 0.25 + 0.75i. In the case with two rates, 2 Hz is a quarter of 8/s
  // but half of 4/s, so the second filter gives (3 - 1) / 4 = 0.5.
  struct {
    const char* what;
    std::string stages;
    double f;
    cplx expected;
  } cases[] = {
      {"type A: s = i 2 pi f; i2pi / (i2pi + 2pi)",
       poles_zeros(1, 'A', "M/S", 1.0, {{0, 0}}, {{-2 * pi, 0}}), 1.0, {0.5, 0.5}},
      {"type B: s = i f; i / (i + 1), times gain and A0",
       poles_zeros(1, 'B', "M/S", 2.0, {{0, 0}}, {{-1, 0}}) + gain(1, 10.0), 1.0, {10.0, 10.0}},
      {"type D: z = exp(i 2 pi f / fs) = i; i / (i - 0.5)",
       poles_zeros(1, 'D', "COUNTS", 1.0, {{0, 0}}, {{0.5, 0}}) + sampling(1, 4.0), 1.0,
       {0.8, -0.4}},
      {"B054 without coefficients: the gain alone", coefficients(1, "V", {}) + gain(1, 1000.0), 3.0,
       {1000.0, 0.0}},
      {"B058 alone", gain(1, -7.5), 2.0, {-7.5, 0.0}},
      {"B054 asymmetric FIR: (3 - i) / 4", coefficients(1, "COUNTS", {3, 1}) + sampling(1, 4.0), 1.0,
       {0.75, -0.25}},
      {"B054 asymmetric FIR with 0.25 s correction: times exp(i pi / 2)",
       coefficients(1, "COUNTS", {3, 1}) + sampling(1, 4.0, 0.25), 1.0, {0.25, 0.75}},
      {"B054 ratio: 1 / (1 - 0.5 w), w = -i; not scaled",
       coefficients(1, "COUNTS", {1}, {1, -0.5}) + sampling(1, 4.0), 1.0, {0.8, -0.4}},
      {"B054 symmetric FIR: zero-phase, correction ignored",
       coefficients(1, "COUNTS", {1, 2, 1}) + sampling(1, 4.0, 0.3), 1.0, {0.5, 0.0}},
      {"B061 A, symmetric taps", fir(1, 'A', {1, 2, 1}) + sampling(1, 4.0), 1.0, {0.5, 0.0}},
      {"B061 A, asymmetric taps with correction", fir(1, 'A', {3, 1}) + sampling(1, 4.0, 0.25), 1.0,
       {0.25, 0.75}},
      {"B061 B: 1 2 -> 1 2 1", fir(1, 'B', {1, 2}) + sampling(1, 4.0, 0.3), 1.0, {0.5, 0.0}},
      {"B061 C: 1 1 -> 1 1 1 1 at pi/4: (cos(pi/8) + cos(3pi/8)) / 2", fir(1, 'C', {1, 1}) + sampling(1, 4.0),
       0.5, {(std::cos(pi / 8) + std::cos(3 * pi / 8)) / 2, 0.0}},
      {"each FIR at its own stage's rate: stage 2 at 8/s, f = 2 Hz",
       gain(1, 2.0) + fir(2, 'A', {3, 1}) + sampling(2, 8.0) + gain(2, 3.0) +
           coefficients(3, "COUNTS", {3, 1}) + sampling(3, 4.0),
       2.0, cplx(6.0 * 0.75, -6.0 * 0.25) * cplx(0.5, 0.0)},
      {"stage 0 is not multiplied in", gain(1, 4.0), 1.0, {4.0, 0.0}},
  };
  for (const auto& c : cases) {
    cplx h = response_at(c.stages, c.f);
    // The tolerance grows with the expected size but stays at 1e-9 below 1, so parts that should
    // be 0 can still pass.
    EXPECT_NEAR(h.real(), c.expected.real(), 1e-9 * std::max(1.0, std::abs(c.expected))) << c.what;
    EXPECT_NEAR(h.imag(), c.expected.imag(), 1e-9 * std::max(1.0, std::abs(c.expected))) << c.what;
  }
}

TEST(EvalrespStageEvaluation, RealFileAgreesWithItsSensitivity) {
  std::vector<channel_epoch> epochs = parse_resp(
      testsupport::read_file(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ"));
  cplx h = evaluate_response(epochs.at(0), {0.02}).at(0);
  EXPECT_NEAR(std::abs(h) / 3.37732e9, 1.0, 1e-4);
  std::optional<sensitivity_check> check = check_sensitivity(epochs.at(0));
  ASSERT_TRUE(check.has_value());
  EXPECT_EQ(check->frequency, 0.02);
  EXPECT_EQ(check->stated, 3.37732e9);
  // Exact equality: the check has to arrive at the same value as evaluate_response at the stated
  // frequency.
  EXPECT_EQ(check->evaluated, std::abs(h));
}

TEST(EvalrespStageEvaluation, RefusesWhatItCannotEvaluate) {
  // Two fields are enough to mark stage 2 as polynomial; the good stage 1 before it shows that the
  // message names the right stage.
  const std::string polynomial = field("B062F03", "Transfer function type", "P") +
                                 field("B062F04", "Stage sequence number", "2");
  struct {
    std::string stages;
    std::string says;
  } cases[] = {
      {gain(1, 1.0) + polynomial, "stage 2: polynomial responses (B062)"},
      {coefficients(1, "COUNTS", {1, 2}), "stage 1: a digital filter needs the input sample rate"},
      {poles_zeros(1, 'D', "COUNTS", 1.0, {}, {}), "stage 1: a digital filter needs"},
      {coefficients(1, "M/S", {1, 2}, {}, 'A') + sampling(1, 4.0), "stage 1: coefficients of a Laplace"},
      {"", "no stages"},
  };
  for (const auto& c : cases) {
    // Parsed outside the try, so a text the parser rejects is not mistaken for a refusal by the
    // evaluation. The empty case still has its stage-0 sensitivity, which does not count as a
    // stage.
    std::vector<channel_epoch> epochs = parse_resp(header() + c.stages + sensitivity(1.0));
    try {
      evaluate_response(epochs.at(0), {1.0});
      ADD_FAILURE() << "evaluated: " << c.says;
    } catch (const evaluation_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
