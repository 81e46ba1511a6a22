// Long frequency grids are evaluated and formatted in parts side by side:
// the result is bit for bit what one pass gives, and a failure is the one
// one pass meets first.
#include <gtest/gtest.h>

#include <bit>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "standins/evalresp/output_writer.h"
#include "standins/evalresp/parallel_parts.h"
#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/spectrum_file.h"
#include "standins/evalresp/stage_evaluation.h"
#include "tests/evalresp/resp_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;

std::vector<double> grid(std::size_t count, double step) {
  std::vector<double> f(count);
  for (std::size_t k = 0; k < count; ++k) f[k] = static_cast<double>(k) * step;
  return f;
}

bool same_bits(std::complex<double> a, std::complex<double> b) {
  return std::bit_cast<std::uint64_t>(a.real()) == std::bit_cast<std::uint64_t>(b.real()) &&
         std::bit_cast<std::uint64_t>(a.imag()) == std::bit_cast<std::uint64_t>(b.imag());
}

// The bundled record's response (poles and zeros and FIR stages) on a grid
// whose parts do not fall on the four frequencies the FIR stages take
// together.
TEST(Parts, LongGridGivesTheValuesAndTextOfOneFrequencyAtATime) {
  const std::vector<channel_epoch> epochs =
      parse_resp(testsupport::read_file(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ"));
  const std::vector<double> f = grid(300003, 5.0 / 300002);
  const std::vector<std::complex<double>> h = evaluate_response(epochs.at(0), f);
  ASSERT_EQ(h.size(), f.size());
  for (std::size_t k = 0; k < f.size(); k += (k % 75000 < 8 || k % 75000 > 74992) ? 1 : 997)
    ASSERT_TRUE(same_bits(h[k], evaluate_response(epochs.at(0), {f[k]}).at(0))) << k;

  testsupport::temp_dir dir;
  ASSERT_TRUE(write_spectrum_file(dir.file("SPECTRA"), f, h));
  EXPECT_TRUE(testsupport::read_file(dir.file("SPECTRA")) == format_spectrum(f, h));
}

// The file is the text of one pass however its lines fall into chunks.
TEST(Parts, SpectrumFileHoldsTheTextOfOnePassForEveryLength) {
  testsupport::temp_dir dir;
  for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{1} << 14,
                            (std::size_t{1} << 15) + 1, std::size_t{1} << 17}) {
    const std::vector<double> f = grid(count, 0.001);
    std::vector<std::complex<double>> h(count);
    for (std::size_t k = 0; k < count; ++k) h[k] = {1.0 / (1.0 + static_cast<double>(k)), -0.5 * static_cast<double>(k)};
    ASSERT_TRUE(write_spectrum_file(dir.file("SPECTRA"), f, h)) << count;
    EXPECT_TRUE(testsupport::read_file(dir.file("SPECTRA")) == format_spectrum(f, h)) << count;
  }
}

// Stage 1 meets an infinite value near the end of the grid, stage 2 near
// its start: one pass, stage by stage, stops at stage 1.
TEST(Parts, FailureIsTheFirstThatOnePassMeets) {
  const std::string resp = resptext::header() + resptext::poles_zeros(1, 'B', "M/S", 1.0, {}, {{0.0, 140000.0}}) +
                           resptext::gain(1, 1.0) +
                           resptext::poles_zeros(2, 'B', "V", 1.0, {}, {{0.0, 10.0}}) + resptext::gain(2, 1.0) +
                           resptext::sensitivity(1.0);
  const std::vector<channel_epoch> epochs = parse_resp(resp);
  const std::vector<double> f = grid(300001, 0.5);
  try {
    evaluate_response(epochs.at(0), f);
    FAIL() << "no failure";
  } catch (const evaluation_error& e) {
    EXPECT_EQ(std::string(e.what()), "stage 1: the response at 140000 Hz is not finite");
  }
}

}  // namespace
