// A RESP file that was cut short or lost a line is refused with the line and
// what is missing; it never gives a different response without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/stage_evaluation.h"
#include "tests/evalresp/evalresp_run.h"
#include "tests/evalresp/resp_text.h"
#include "tests/support/test_support.h"

namespace {

using namespace standins::evalresp;

std::string cola_text() {
  return testsupport::read_file(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ");
}

std::vector<double> bin_frequencies() {
  std::vector<double> f;
  for (int k = 0; k < 513; ++k) f.push_back(k * (10.0 / 512));
  return f;
}

int lines_in(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + (text.ends_with('\n') ? 0 : 1);
}

// What a damaged version of the file gives: the response when it is read,
// or the error's line and message.
struct outcome {
  bool read = false;
  std::vector<std::complex<double>> response;
  int line = 0;
  std::string message;
};

outcome read_damaged(const std::string& text) {
  outcome o;
  try {
    std::vector<channel_epoch> epochs = parse_resp(text);
    o.response = evaluate_response(epochs.at(0), bin_frequencies());
    o.read = true;
  } catch (const resp_error& e) {
    o.line = e.line;
    o.message = e.what();
  }
  return o;
}

// The file cut at the start, the middle and the end of every line, and
// just before every line end: only the whole file (with or without its
// last line end) is read, and it gives the full response.
TEST(EvalrespRespStructure, EveryCutOfTheRealFileIsRefusedWithItsLine) {
  const std::string full = cola_text();
  const std::vector<std::complex<double>> expected = read_damaged(full).response;
  std::set<std::size_t> cuts;
  for (std::size_t start = 0; start < full.size();) {
    const std::size_t end = full.find('\n', start);
    cuts.insert(start);
    cuts.insert(start + (end - start) / 2);
    cuts.insert(end);
    start = end + 1;
  }
  cuts.insert(full.size());
  for (std::size_t cut : cuts) {
    const std::string text = full.substr(0, cut);
    const outcome o = read_damaged(text);
    if (cut + 1 >= full.size()) {
      ASSERT_TRUE(o.read) << "cut at " << cut << ": " << o.message;
      EXPECT_EQ(o.response, expected);
      continue;
    }
    EXPECT_FALSE(o.read) << "cut at byte " << cut << " was read";
    EXPECT_GE(o.line, 1) << cut;
    EXPECT_LE(o.line, lines_in(text)) << cut << ": " << o.message;
    EXPECT_NE(o.message.find("the file ends"), std::string::npos) << cut << ": " << o.message;
  }
}

// One line taken out: a comment changes nothing, any other line is missed.
TEST(EvalrespRespStructure, EveryLineTakenOutOfTheRealFile) {
  const std::string full = cola_text();
  const std::vector<std::complex<double>> expected = read_damaged(full).response;
  std::istringstream in(full);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t skip = 0; skip < lines.size(); ++skip) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (i != skip) text += lines[i] + "\n";
    const outcome o = read_damaged(text);
    if (lines[skip].starts_with("#")) {
      EXPECT_TRUE(o.read && o.response == expected) << "line " << skip + 1 << ": " << o.message;
    } else {
      EXPECT_FALSE(o.read) << "line " << skip + 1 << " taken out was not missed: " << lines[skip];
      EXPECT_GE(o.line, 1);
    }
  }
}

TEST(EvalrespRespStructure, BrokenStructuresNameTheLine) {
  using namespace resptext;
  const std::string h = header();  // 7 lines
  const std::string one = coefficients(1, "M/S", {}) + gain(1, 2.0);  // lines 8 to 17
  std::string short_row = poles_zeros(1, 'A', "M/S", 1, {{0, 0}}, {});
  short_row.replace(short_row.find(" 0.000000000E+00 0.000000000E+00\n"), 33, "\n");
  std::string announcing_three = list_stage(1, "M/S", {{1, 1, 0}, {2, 1, 0}});
  announcing_three.replace(announcing_three.find("listed:     2"), 13, "listed:     3");
  std::string cut_sensitivity = sensitivity(2.0);
  cut_sensitivity.erase(cut_sensitivity.find("B058F05") + 10);
  std::string no_correction = sampling(2, 20.0);
  no_correction.erase(no_correction.find("B057F08"));
  struct {
    std::string text;
    int line;
    std::string says;
  } cases[] = {
      {h + one + gain(3, 1.0) + sensitivity(2.0), 18, "stage 3 of XX.TEST.00.BHZ from 2000,1 follows stage 1: stage 2 is missing"},
      {h + one, 17, "XX.TEST.00.BHZ from 2000,1 has stages but no stage-0 sensitivity (B058 of stage 0): the file ends before it"},
      {h + one + gain_only("M/S", 1.0, {.station = "NEXT"}), 19, "has stages but no stage-0 sensitivity"},
      {h + short_row + sensitivity(1.0), 17, "B053F10: a row of 5 numbers expected, 3 found"},
      {h + one + coefficients(2, "V", {}) + no_correction + gain(2, 1.0) + sensitivity(2.0), 24,
       "B057F08 (correction applied) is missing"},
      {h + one + cut_sensitivity, 18, "B058F05 (frequency of gain) is missing (the file ends inside this blockette)"},
      {h + announcing_three + sensitivity(1.0), 8, "B055F06 announces 3 responses, 2 listed"},
      {h + list_stage(1, "M/S", {{1, 1, 0}, {0.5, 1, 0}}) + sensitivity(1.0), 14,
       "B055 (response list): the frequencies must increase"},
      {h + list_stage(1, "M/S", {{1, 1, 0}, {2, 0, 0}}) + sensitivity(1.0), 14, "an amplitude must be above 0"},
      {"# nothing but a comment\n", 1, "the station (B050) is missing: the file ends before any channel response"},
  };
  for (const auto& c : cases) evalresp_test::expect_refused({c.text, c.line, c.says});
}

// The program on the real file cut after its first stage (the cut that
// once gave -0.262-0.845i at 5 Hz with exit status 0).
TEST(EvalrespRespStructure, ProgramRefusesTheFileCutAfterStageOne) {
  const std::string full = cola_text();
  const std::size_t stage_one_end = full.find('\n', full.find("B058F06")) + 1;
  testsupport::temp_dir dir;
  testsupport::write_file(dir.file("RESP.IU.COLA.00.BHZ"), full.substr(0, stage_one_end));
  testsupport::run_options o;
  o.args = {"COLA", "BHZ", "2013", "144", "0", "10", "513", "-f", "RESP.IU.COLA.00.BHZ"};
  o.cwd = dir.path();
  testsupport::run_result r = testsupport::run_program(EVALRESP_BIN, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "evalresp: RESP.IU.COLA.00.BHZ: line " + std::to_string(lines_in(full.substr(0, stage_one_end))) +
                       ": IU.COLA.00.BHZ from 2012,258 has stages but no stage-0 sensitivity (B058 of stage 0):"
                       " the file ends before it\n");
  EXPECT_FALSE(testsupport::file_exists(dir.file("SPECTRA.IU.COLA.00.BHZ")));
}

}  // namespace
