// Runs of the evalresp program in a scratch directory, checked by the files
// it leaves there.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <ostream>
#include <set>
#include <sstream>

#include "tests/evalresp/resp_text.h"
#include "standins/evalresp/resp_parser.h"
#include "standins/evalresp/stage_evaluation.h"
#include "tests/evalresp/evalresp_run.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::temp_dir;
using testsupport::write_file;
using evalresp_test::evalresp_in;
using evalresp_test::rows_of;
using evalresp_test::words;

// A set gives the names in one fixed order, whatever order the directory iterator yields them in,
// so two listings can be compared with ==. The comparison sees names only, not contents.
std::set<std::string> names_in(const temp_dir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.insert(e.path().filename().string());
  return names;
}

std::string cola_text() {
  return read_file(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ");
}

// instcor's request for a trace of 1024 samples at 20 samples/s, on the
// real file as written and with CRLF line ends and TABs.
struct real_file_form {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  bool crlf_and_tabs;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the bytes of the struct.
void PrintTo(const real_file_form& c, std::ostream* os) { *os << c.what; }

// Each test gets a fixture of its own, so the program is run afresh for each of the three tests in
// each of the two forms, six runs in all.
class EvalrespRealFileAtTheBinFrequencies : public ::testing::TestWithParam<real_file_form> {
 protected:
  // A failed ASSERT here keeps the test body from running, so the bodies may index rows up to 512
  // and columns up to 2 without checking again.
  void SetUp() override {
    std::string text = cola_text();
    if (GetParam().crlf_and_tabs) {
      std::string crlf_tabs;
      // Every space becomes a TAB, those inside values and comment lines included, and every LF
      // becomes CR LF; other characters are kept.
      for (char c : text)
        crlf_tabs += c == '\n' ? std::string("\r\n") : c == ' ' ? "\t" : std::string(1, c);
      text = crlf_tabs;
    }
    write_file(dir.file("RESP.IU.COLA.00.BHZ"), text);
    // 1024 samples give 1024 / 2 + 1 = 513 bins from 0 Hz up to half the sampling rate, 10 Hz.
    result = evalresp_in(
        dir, "COLA BHZ 2013 144 0 10.0 513 -u vel -s lin -r cs -f RESP.IU.COLA.00.BHZ");
    ASSERT_EQ(result.status, 0) << result.err;
    rows = rows_of(dir.file("SPECTRA.IU.COLA.00.BHZ"));
    ASSERT_EQ(rows.size(), 513u);
    for (int k = 0; k < 513; ++k) {
      ASSERT_EQ(rows[k].size(), 3u) << k;
      // The bin width 20 / 1024 = 10 / 512 = 0.01953125 Hz is exact in binary, so these
      // frequencies carry no rounding error; k = 512 gives 10.0.
      f.push_back(k * (10.0 / 512));
    }
  }
  temp_dir dir;
  testsupport::run_result result;
  std::vector<std::vector<double>> rows;
  std::vector<double> f;
};

// The rows whose column differs from want by more than the tolerance.
template <typename Want, typename Tolerance>
std::vector<int> rows_off(const std::vector<std::vector<double>>& rows, int column, Want want,
                          Tolerance tolerance) {
  // Collecting the row numbers makes a failure print which rows are off, where a bool would not.
  // The test is written as !(difference <= tolerance) so that a NaN, for which each comparison is
  // false, counts as off.
  std::vector<int> off;
  for (int k = 0; k < static_cast<int>(rows.size()); ++k)
    if (!(std::abs(rows[k][column] - want(k)) <= tolerance(k))) off.push_back(k);
  return off;
}

TEST_P(EvalrespRealFileAtTheBinFrequencies, RunsWithoutAWord) { EXPECT_EQ(result.err, ""); }

TEST_P(EvalrespRealFileAtTheBinFrequencies, FrequenciesAreThoseOfTheBins) {
  // The absolute part is there for row 0, where a relative tolerance alone would be 0. At 10 Hz
  // the sum is about 1e-7 Hz.
  EXPECT_EQ(rows_off(rows, 0, [&](int k) { return f[k]; },
                     [&](int k) { return 1e-12 + 1e-8 * f[k]; }),
            std::vector<int>{});
}

TEST_P(EvalrespRealFileAtTheBinFrequencies, ResponseIsThatOfTheStages) {
  // The expected response comes from the file as written, in both forms, so the run on CRLF and
  // TABs has to give the same numbers as the unchanged text.
  std::vector<standins::evalresp::channel_epoch> epochs = standins::evalresp::parse_resp(cola_text());
  std::vector<std::complex<double>> h = standins::evalresp::evaluate_response(epochs[0], f);
  // The tolerance is relative to the magnitude of the whole complex value and serves both parts,
  // so a real or imaginary part that passes near zero is not held to its own tiny size. Where h[k]
  // is 0 the tolerance is 0 as well and the row must match exactly.
  auto tolerance = [&](int k) { return 1e-8 * std::abs(h[k]); };
  EXPECT_EQ(rows_off(rows, 1, [&](int k) { return h[k].real(); }, tolerance), std::vector<int>{});
  EXPECT_EQ(rows_off(rows, 2, [&](int k) { return h[k].imag(); }, tolerance), std::vector<int>{});
  EXPECT_EQ(rows[0][1], 0.0);  // the two zeros at the origin
}

INSTANTIATE_TEST_SUITE_P(Forms, EvalrespRealFileAtTheBinFrequencies,
                         ::testing::Values(real_file_form{"AsWritten", false},
                                           real_file_form{"CrlfAndTabs", true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(EvalrespProgram, RealFileSensitivity) {
  temp_dir dir;
  write_file(dir.file("RESP.IU.COLA.00.BHZ"), cola_text());
  // FMIN equals FMAX with one frequency, 0.02 Hz, which is where the file states its sensitivity.
  testsupport::run_result r = evalresp_in(dir, "COLA BHZ 2013 144 0.02 0.02 1 -f RESP.IU.COLA.00.BHZ");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::vector<double>> rows = rows_of(dir.file("SPECTRA.IU.COLA.00.BHZ"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], 0.02);
  // The expected amplitude is the stage-0 sensitivity. The gains of stages 1 and 2 alone multiply
  // to 2013.04 * 1677720 = 3377317468.8, which rounds to the same 3.37732e9; the tolerance of 1e-4
  // leaves room for that rounding and for the shape of the filters.
  EXPECT_NEAR(std::hypot(rows[0][1], rows[0][2]) / 3.37732e9, 1.0, 1e-4);
}

// Type A: i 2 pi f / (i 2 pi f + 2 pi) is (1 + i) / 2 at 1 Hz and
// (4 + 2i) / 5 at 2 Hz. An empty location leaves two dots in the names.
TEST(EvalrespProgram, AmplitudeAndPhaseFiles) {
  temp_dir dir;
  const double pi = std::numbers::pi;
  // The sensitivity sqrt(0.5) is the magnitude of (1 + i) / 2, the response at 1 Hz, which is also
  // the default frequency of sensitivity(), so the file agrees with itself.
  write_file(dir.file("RESP.XX.TEST..BHZ"),
             resptext::header({.location = ""}) +
                 resptext::poles_zeros(1, 'A', "M/S", 1.0, {{0, 0}}, {{-2 * pi, 0}}) +
                 resptext::sensitivity(std::sqrt(0.5)));
  testsupport::run_result r = evalresp_in(dir, "TEST BHZ 2013 144 1 2 2 -r ap -f RESP.XX.TEST..BHZ");
  ASSERT_EQ(r.status, 0) << r.err;
  // Comparing the whole listing also shows that -r ap leaves no SPECTRA file beside the two it
  // writes.
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"RESP.XX.TEST..BHZ", "AMP.XX.TEST..BHZ",
                                                  "PHASE.XX.TEST..BHZ"}));
  std::vector<std::vector<double>> amp = rows_of(dir.file("AMP.XX.TEST..BHZ"));
  std::vector<std::vector<double>> phase = rows_of(dir.file("PHASE.XX.TEST..BHZ"));
  ASSERT_EQ(amp.size(), 2u);
  ASSERT_EQ(phase.size(), 2u);
  EXPECT_EQ(amp[0][0], 1.0);
  EXPECT_NEAR(amp[0][1], std::sqrt(0.5), 1e-8);
  // Phases are in degrees: equal real and imaginary parts give 45.
  EXPECT_NEAR(phase[0][1], 45.0, 1e-7);
  EXPECT_EQ(amp[1][0], 2.0);
  // |4 + 2i| / 5 = sqrt(20) / 5 = sqrt(0.8), about 0.894, and the phase is atan(2 / 4), about
  // 26.57 degrees.
  EXPECT_NEAR(amp[1][1], std::sqrt(0.8), 1e-8);
  EXPECT_NEAR(phase[1][1], std::atan(0.5) * 180.0 / pi, 1e-7);
}

// A velocity gain of 2 as displacement: 2 i 2 pi f, at 0.1, 1 and 10 Hz.
TEST(EvalrespProgram, LogSpacingAndDisplacement) {
  temp_dir dir;
  write_file(dir.file("RESP.XX.TEST.00.BHZ"), resptext::gain_only("M/S", 2.0));
  testsupport::run_result r =
      evalresp_in(dir, "TEST BHZ 2013 144 0.1 10 3 -u dis -s log -r cs -f RESP.XX.TEST.00.BHZ");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::vector<double>> rows = rows_of(dir.file("SPECTRA.XX.TEST.00.BHZ"));
  ASSERT_EQ(rows.size(), 3u);
  // Three logarithmic steps from 0.1 to 10 put the middle one at 1 Hz; linear spacing would put it
  // at 5.05.
  const double f[] = {0.1, 1.0, 10.0};
  for (int k = 0; k < 3; ++k) {
    // The tolerances scale with f because the values span two decades.
    EXPECT_NEAR(rows[k][0], f[k], 1e-9 * f[k]);
    EXPECT_EQ(rows[k][1], 0.0);
    EXPECT_NEAR(rows[k][2], 4.0 * std::numbers::pi * f[k], 1e-7 * f[k]);
  }
}

// Without -f the RESP.* files of the working directory are searched for
// the station, channel and epoch; the output is named after the match.
TEST(EvalrespProgram, FindsTheRespFileWithoutF) {
  // The gains 1, 2 and 3 differ, so the value in the output tells which file was used. The first
  // file has the wrong station, and the other two share TEST BHZ but cover epochs that meet at
  // 2000,001.
  temp_dir dir;
  using resptext::channel;
  write_file(dir.file("RESP.XX.OTHER..BHZ"), resptext::gain_only("M/S", 1.0, {.station = "OTHER"}));
  write_file(dir.file("RESP.XX.TEST.00.BHZ"),
             resptext::gain_only("M/S", 2.0, {.start = "1990,001", .end = "2000,001"}));
  write_file(dir.file("RESP.YY.TEST.10.BHZ"),
             resptext::gain_only("M/S", 3.0, {.start = "2000,001", .network = "YY", .location = "10"}));
  testsupport::run_result r = evalresp_in(dir, "TEST BHZ 2013 144 0 1 2");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::vector<double>> rows = rows_of(dir.file("SPECTRA.YY.TEST.10.BHZ"));
  EXPECT_EQ(rows, (std::vector<std::vector<double>>{{0, 3, 0}, {1, 3, 0}}));

  // Runs in the same directory, where the output of the first run now lies beside the RESP files;
  // 1995 falls in the epoch of the file with gain 2.
  r = evalresp_in(dir, "TEST BHZ 1995 1 0 1 2");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(rows_of(dir.file("SPECTRA.XX.TEST.00.BHZ"))[0][1], 2.0);

  // 1980 lies before both epochs of TEST, so the search comes up empty and the run fails with
  // status 1.
  r = evalresp_in(dir, "TEST BHZ 1980 1 0 1 2");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no RESP.* file of the working directory holds an epoch of TEST BHZ that contains 1980,1"),
            std::string::npos) << r.err;
}

TEST(EvalrespProgram, WarnsWhenTheSensitivityDisagrees) {
  temp_dir dir;
  // The stage gain gives a response of 2 while the stated sensitivity is 20. The disagreement is
  // only a warning: the status stays 0 and the output is still written.
  write_file(dir.file("RESP.XX.TEST.00.BHZ"),
             resptext::header() + resptext::coefficients(1, "M/S", {}) + resptext::gain(1, 2.0) +
                 resptext::sensitivity(20.0));
  testsupport::run_result r = evalresp_in(dir, "TEST BHZ 2013 144 0 1 2 -f RESP.XX.TEST.00.BHZ");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "evalresp: warning: RESP.XX.TEST.00.BHZ: the response at 1 Hz is 2, the stated sensitivity 20\n");
  EXPECT_TRUE(testsupport::file_exists(dir.file("SPECTRA.XX.TEST.00.BHZ")));
}

// A run that fails writes nothing and leaves an earlier output as it was.
struct failure_case {
  std::string what;
  std::string content;
  // The command line after the program's name, options included.
  std::string args;
  // The cases expect 2 when the arguments themselves are at fault and 1 when the arguments are
  // well formed but the file, its contents or the memory make the run fail.
  int status;
  // A part of the expected error output, searched for anywhere in it.
  std::string says;
};
void PrintTo(const failure_case& c, std::ostream* os) { *os << c.what; }

class EvalrespFailingRun : public ::testing::TestWithParam<failure_case> {};

TEST_P(EvalrespFailingRun, SaysWhyAndLeavesNoOutput) {
  const std::string file = "RESP.XX.TEST.00.BHZ";
  const failure_case& c = GetParam();
  temp_dir dir;
  write_file(dir.file(file), c.content);
  // Planted under the name a successful run on the usual channel would write, so a run that opens
  // its output before it has found the error would be caught by the content check below.
  write_file(dir.file("SPECTRA.XX.TEST.00.BHZ"), "earlier output\n");
  // Taken after both files are in place, so that a leftover temporary file or an output under
  // another name shows up as a difference.
  const std::set<std::string> before = names_in(dir);
  testsupport::run_result r = evalresp_in(dir, c.args);
  EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(names_in(dir), before) << c.args;
  EXPECT_EQ(read_file(dir.file("SPECTRA.XX.TEST.00.BHZ")), "earlier output\n") << c.args;
}

std::vector<failure_case> failure_cases() {
  using namespace resptext;
  const std::string file = "RESP.XX.TEST.00.BHZ";
  const std::string good = gain_only("M/S", 2.0);
  // Just the first two fields of the blockette: the refusal has to come from its kind, without any
  // coefficients.
  const std::string polynomial = field("B062F03", "Transfer function type", "P") +
                                 field("B062F04", "Stage sequence number", "1");
  // A valid command line, so the cases that use it unchanged can fail only because of the file's
  // content.
  const std::string run = "TEST BHZ 2013 144 0 10 11 -u vel -s lin -r cs -f " + file;
  return {
      {"NoArguments", good, "", 2, "evalresp: expected 7 arguments before the options, got 0\nusage: evalresp STA CHA"},
      {"NoFrequencies", good, "TEST BHZ 2013 144 0 10 0 -f " + file, 2, "NFREQ must be a whole number of at least 1"},
      {"FrequencyCountNotANumber", good, "TEST BHZ 2013 144 0 10 x -f " + file, 2, "usage: evalresp"},
      {"TooManyFrequencies", good, "TEST BHZ 2013 144 0 10 9000000000000000000 -f " + file, 1,
       "evalresp: not enough memory for 9000000000000000000 frequencies"},
      {"FmaxBelowFmin", good, "TEST BHZ 2013 144 10 5 11 -f " + file, 2, "FMAX must not be below FMIN"},
      {"FmaxNotAFrequency", good, "TEST BHZ 2013 144 0 1O 11 -f " + file, 2, "FMAX must be a frequency"},
      {"LogSpacingFromZero", good, "TEST BHZ 2013 144 0 10 11 -s log -f " + file, 2, "-s log needs FMIN above 0 Hz"},
      {"UnknownOption", good, run + " -v", 2, "unknown option \"-v\""},
      {"MissingFile", good, "TEST BHZ 2013 144 0 10 11 -f NOSUCHFILE", 1, "evalresp: NOSUCHFILE: cannot read the file"},
      {"FileIsADirectory", good, "TEST BHZ 2013 144 0 10 11 -f .", 1, "evalresp: .: cannot read the file"},
      {"NoSuchChannel", good, "TEST BHE 2013 144 0 10 11 -f " + file, 1, file + ": no channel TEST BHE in the file"},
      {"NoSuchEpoch", good, "TEST BHZ 1999 365 0 10 11 -f " + file, 1, file + ": no epoch of TEST BHZ contains 1999,365"},
      {"Polynomial", header() + polynomial + sensitivity(1.0), run, 1, file + ": stage 1: polynomial responses (B062) are not supported"},
      {"UnknownInputUnits", gain_only("COUNTS", 2.0), run, 1, file + ": stage 1: unknown input units \"COUNTS\""},
      {"StageNumberNotANumber", header() + field("B058F03", "Stage sequence number", "one"), run, 1, file + ": line 8: B058F03"},
      {"NetworkThatMakesNoFileName", gain_only("M/S", 2.0, {.network = "../XX"}), run, 1, "cannot form a file name"},
  };
}

INSTANTIATE_TEST_SUITE_P(Failures, EvalrespFailingRun, ::testing::ValuesIn(failure_cases()),
                         [](const auto& info) { return info.param.what; });

}  // namespace
