// The spectrum written chunk by chunk against the whole-array path: the
// same bytes and warnings for grids of every size around a chunk, each
// ground motion, response lists and a StationXML channel; nothing at all,
// and no file, where the whole-array path fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standins/evalresp/channel_evaluation.h"
#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/output_writer.h"
#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/response_error.h"
#include "standins/evalresp/stationxml_reader.h"
#include "standins/evalresp/streamed_spectrum.h"
#include "tests/evalresp/resp_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;
using testsupport::read_file;
using testsupport::temp_dir;

// The response is s / (s + 1) with s = i 2 pi f: 0 at 0 Hz and close to 1 from a few hertz up.
std::string one_pole() {
  return resptext::header() + resptext::poles_zeros(1, 'A', "M/S", 1.0, {{0, 0}}, {{-1, 0}}) +
         resptext::gain(1, 1.0) + resptext::sensitivity(1.0);
}

// Covers 0.1 to 10 Hz; its sensitivity is off by far more than the
// tolerance, so a grid beyond the list gives both warnings.
std::string list_channel() {
  return resptext::header() +
         resptext::list_stage(1, "M/S", {{0.1, 10.0, -10.0}, {1.0, 100.0, -90.0}, {10.0, 50.0, -170.0}}, false) +
         resptext::gain(1, 1.0) + resptext::sensitivity(100.0, 1.0);
}

// The channel of one_pole() with another sensitivity. The magnitude of s / (s + 1) stays below 1
// at every frequency, so a stated 3 cannot agree with the stages wherever it is checked.
std::string mismatched_sensitivity() {
  return resptext::header() + resptext::poles_zeros(1, 'A', "M/S", 1.0, {{0, 0}}, {{-1, 0}}) +
         resptext::gain(1, 1.0) + resptext::sensitivity(3.0);
}

channel_epoch cola_xml() {
  return parse_stationxml(read_file(testsupport::source_dir() + "/tests/evalresp/data/IU.COLA.00.BHZ.xml")).at(0);
}

channel_epoch resp_epoch(const std::string& text) { return parse_resp(text).at(0); }

struct grid_case {
  const char* name;
  channel_epoch epoch;
  linear_grid grid;
  ground_motion units;
};

// 16384 frequencies. The grid sizes below are counted from this number, and nothing here reads it
// from the writer. If the writer's chunk has another length, the comparisons still hold, but the
// cases named after a chunk no longer land on its edge.
constexpr long chunk = 1 << 14;

// FallingGrid has its fmin above its fmax and so reaches 0 Hz in its last chunk.
// ListBeyondItsRange leaves the list at both ends, 0 being below 0.1 and 20 above 10, while
// ListWithinItsRange starts and ends on the first and last entry.
std::vector<grid_case> grid_cases() {
  const channel_epoch pole = resp_epoch(one_pole());
  return {
      {"OneFrequency", pole, {0.0, 5.0, 1}, ground_motion::velocity},
      {"TwoFrequencies", pole, {0.0, 5.0, 2}, ground_motion::displacement},
      {"OneBelowAChunk", pole, {0.0, 5.0, chunk - 1}, ground_motion::acceleration},
      {"OneChunk", pole, {0.0, 5.0, chunk}, ground_motion::velocity},
      {"OneAboveAChunk", pole, {0.0, 5.0, chunk + 1}, ground_motion::displacement},
      {"ManyChunksAndARest", pole, {0.01, 20.0, 9 * chunk + 77}, ground_motion::acceleration},
      {"FallingGrid", pole, {20.0, 0.0, 3 * chunk + 5}, ground_motion::velocity},
      {"ListBeyondItsRange", resp_epoch(list_channel()), {0.0, 20.0, 5 * chunk + 3}, ground_motion::velocity},
      {"ListWithinItsRange", resp_epoch(list_channel()), {0.1, 10.0, 2 * chunk + 1}, ground_motion::displacement},
      {"SensitivityOff", resp_epoch(mismatched_sensitivity()), {0.0, 5.0, 3}, ground_motion::velocity},
      {"StationXml", cola_xml(), {0.0, 10.0, 4 * chunk + 1}, ground_motion::acceleration},
  };
}

TEST(StreamedSpectrum, SameBytesAndWarningsAsTheWholeArray) {
  for (const grid_case& c : grid_cases()) {
    // The streamed path is given just the grid, not these frequencies; one that differed in a
    // printed digit would show in the bytes.
    const std::vector<double> f = frequency_grid(c.grid.fmin, c.grid.fmax, c.grid.n, spacing::linear);
    const evaluated_response whole = evaluate_channel("RESP", c.epoch, f, c.units);
    temp_dir dir;
    const std::string name = dir.file("SPECTRA");
    const std::optional<std::vector<std::string>> warnings =
        write_spectrum_streamed(name, "RESP", c.epoch, c.grid, c.units);
    ASSERT_TRUE(warnings) << c.name;
    EXPECT_EQ(*warnings, whole.warnings) << c.name;
    // The comparison is made inside EXPECT_TRUE, since EXPECT_EQ would print both texts on a
    // mismatch, for up to 9 x 16384 + 77 = 147533 frequencies.
    EXPECT_TRUE(read_file(name) == format_spectrum(f, whole.values)) << c.name;
  }
}

TEST(StreamedSpectrum, WritesNothingWhereTheWholeArrayFails) {
  // In the first case the first of five chunks ends near 2e307 Hz, where 2 pi f is about 1.3e308
  // and still fits a double; at 1e308 Hz it does not. Chunks can therefore succeed before the
  // failure, and still no file may be there.
  const struct {
    const char* name;
    channel_epoch epoch;
    linear_grid grid;
    ground_motion units;
  } cases[] = {
      // Not finite in a late chunk only.
      {"FmaxAtTheEdgeOfDoubles", resp_epoch(one_pole()), {0.0, 1e308, 5 * chunk}, ground_motion::velocity},
      {"DisplacementAtTheEdge", resp_epoch(resptext::gain_only("M/S**2", 1e300)), {0.0, 1e300, 3 * chunk},
       ground_motion::displacement},
      {"UnknownUnits", resp_epoch(resptext::gain_only("FURLONGS", 1.0)), {0.0, 5.0, 2}, ground_motion::velocity},
  };
  for (const auto& c : cases) {
    const std::vector<double> f = frequency_grid(c.grid.fmin, c.grid.fmax, c.grid.n, spacing::linear);
    // This proves that the case fails on the whole array. The streamed path must report the same
    // by an empty result, not by throwing.
    EXPECT_THROW(evaluate_channel("RESP", c.epoch, f, c.units), response_error) << c.name;
    temp_dir dir;
    const std::string name = dir.file("SPECTRA");
    EXPECT_FALSE(write_spectrum_streamed(name, "RESP", c.epoch, c.grid, c.units)) << c.name;
    EXPECT_FALSE(testsupport::file_exists(name)) << c.name;
  }
}

}  // namespace
