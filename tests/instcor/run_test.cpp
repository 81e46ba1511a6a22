// Whole instcor runs: the dialogue, the output file's header and samples,
// the scratch spectra in /tmp, and the ways a run ends early.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "freeform/output.h"
#include "tests/instcor/instcor_fixture.h"

namespace {

using namespace instcor_test;
namespace word = ts::word;
namespace textpos = ts::textpos;

constexpr float delta = 0.05f;
// Cosines at whole multiples of this step fall exactly on a bin of a 1024-point transform, so
// their peaks can be predicted without leakage into the bins beside them.
constexpr double df = 0.01953125;  // 1 / (1024 * 0.05)
const response_model seismometer = seismometer_response(1500.0, 2 * M_PI * 0.2);

// Header fields are given as word numbers; a word has 4 bytes, so word w starts at byte 4 * w.
float real_field(const std::string& bytes, int w) { return ts::real_at(bytes, 4 * w); }
int int_field(const std::string& bytes, int w) { return ts::int_at(bytes, 4 * w); }

// What the run writes up to the correction question, at either info level.
std::string opening(int info, const std::string& channel, const std::string& resp, int nhalf,
                    const std::string& fmax) {
  // Drops the leading "RESP", so RESP.IU.ANMO..BHZ leaves .IU.ANMO..BHZ for the SPECTRA and
  // SPECTRE names. A name shorter than four characters would make substr throw.
  const std::string tail = resp.substr(4);
  // Station, file names and start time are fixed in the text, so it fits runs on in.sac and
  // out.sac with station ANMO. The names are padded because the dialogue writes them in fixed
  // columns; a blank missing at a line's end makes the transcript tests fail.
  return " instcor:\n"
         "give info level min (0) or max (1):  " + std::to_string(info) + "\n"
         "give filename of input seismogram (SAC-format):  " + pad("in.sac", 70) + "\n"
         "give filename of output seismogram (SAC-format):  " + pad("out.sac", 24) + "\n"
         " " + pad(channel, 8) + pad(channel, 4) + "\n"
         " ANMO    ANMO \n"
         " \n \n 1\n"
         "response filename: " + pad(resp, 70) + "\n"
         " \n"
         " evalresp ANMO " + channel + " 2020 123 0 " + fmax + " " + std::to_string(nhalf) +
         " -u vel -s lin -r cs -f " + resp + "\n"
         " " + pad(resp, 70) + "\n"
         " " + pad("SPECTRA" + tail, 70) + "\n"
         " awk {if (NR>0) print $0} SPECTRA" + tail + " > SPECTRE" + tail + "\n"
         " " + pad("SPECTRE" + tail, 70) + "\n"
         " \n";
}

class Run : public InstcorRun {
 protected:
  void with_response(const response_model& m, const std::string& resp = "RESP.IU.ANMO..BHZ") {
    evalresp_double d;
    d.response = m;
    install_evalresp(d);
    ts::write_file(in_work(resp), "a response file\n");
  }
  // Reads the file anew at each call, so after several runs it gives the output of the latest one.
  std::string output() const { return ts::read_file(in_work("out.sac")); }
  std::vector<float> scratch_samples(const char* prefix) const {
    return ts::samples_of(ts::read_file(scratch(prefix)));
  }
};

const std::vector<cosine> ground = {{1000.0, 20 * df, 0.3}, {400.0, 57 * df, 1.1}};

// Convolving a record of ground velocity with the seismometer: one run,
// checked by its dialogue, the header and samples it writes and the scratch
// spectra it leaves.
class ConvolutionRun : public Run {
 protected:
  // Called before each test of the class, so every test has a run of its own. A failed ASSERT here
  // keeps the test body from running on files that were not written.
  void SetUp() override {
    with_response(seismometer, "RESP.IU.ANMO..LPZ");
    trace(cosines(ground, 1024, delta), delta, "ANMO", "LPZ").write(in_work("in.sac"));
    result = run("1\nin.sac\nout.sac\nRESP.IU.ANMO..LPZ\n1\n");
    ASSERT_EQ(result.status, 0) << result.err;
  }
  ts::run_result result;
};

TEST_F(ConvolutionRun, TranscriptIsTheWholeDialogue) {
  EXPECT_EQ(result.err, "");
  // 513 bins come from 1024 / 2 + 1, and 512 steps of 0.01953125 Hz reach 10.0 Hz. Comparing the
  // whole output also shows that convolution asks nothing further about units or a band.
  EXPECT_EQ(result.out, opening(1, "LPZ", "RESP.IU.ANMO..LPZ", 513, "10.0") +
                            "Would you like to convolve (1) or deconvolve (2):");
}

TEST_F(ConvolutionRun, HeaderKeepsTheTraceAndLeavesUnitAndBandUndefined) {
  const std::string out = output();
  EXPECT_EQ(int_field(out, word::NPTS), 1024);
  EXPECT_EQ(real_field(out, word::B), 12.5f);
  EXPECT_EQ(real_field(out, word::DELTA), delta);
  // The time of the last sample, 1023 and not 1024 intervals after the first: 12.5 + 1023 * 0.05 =
  // 63.65.
  EXPECT_FLOAT_EQ(real_field(out, word::E), 12.5f + 1023 * delta);
  // The input's -7.25 and 7.75 give way to the extremes and the mean of the
  // samples written.
  const std::vector<float> written = ts::samples_of(out);
  // Summed in double so that the expected mean does not pick up rounding from 1024 float
  // additions.
  double sum = 0;
  for (float v : written) sum += v;
  // The extremes are samples themselves and must match exactly, whereas the mean is computed and
  // is compared with a few units of rounding allowed.
  EXPECT_EQ(real_field(out, word::DEPMIN), *std::min_element(written.begin(), written.end()));
  EXPECT_EQ(real_field(out, word::DEPMAX), *std::max_element(written.begin(), written.end()));
  EXPECT_FLOAT_EQ(real_field(out, word::DEPMEN), static_cast<float>(sum / written.size()));
  EXPECT_EQ(int_field(out, word::IDEP), 5);  // IUNKN
  EXPECT_EQ(int_field(out, word::NZYEAR), 2020);
  // The input's channel is LPZ; the output carries the mapped name, while evalresp was asked for
  // the unmapped one.
  EXPECT_EQ(ts::text_at(out, textpos::KCMPNM), "LHZ     ");
  EXPECT_EQ(ts::text_at(out, textpos::KSTNM), "ANMO    ");
  // T6 to T9 are consecutive words and their labels consecutive fields of 8 characters. They hold
  // the band of a deconvolution, so here they keep -12345, the mark for an undefined value in a
  // SAC header.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(real_field(out, word::T6 + i), -12345.0f);
    EXPECT_EQ(ts::text_at(out, textpos::KT6 + 8 * i), "-12345  ");
  }
}

TEST_F(ConvolutionRun, SamplesAreTheGroundMotionThroughTheVelocityResponseInNanometres) {
  // Differentiated, through the velocity response, metres to nanometres.
  const auto expected = cosines(filtered(ground, seismometer_at, seismometer, 1e-9), 1024, delta);
  // The limit is relative to the largest expected value and not to each sample, because near a
  // zero crossing a tiny absolute error would be a large relative one.
  EXPECT_LT(largest_difference(ts::samples_of(output()), expected), 2e-5 * largest_value(expected));
}

TEST_F(ConvolutionRun, ScratchSpectraHoldTheTraceTheResponseAndTheResult) {
  const auto specd = scratch_samples("specd.");
  const auto specr = scratch_samples("specr.");
  const auto result_spectrum = scratch_samples("spec.");
  ASSERT_EQ(specd.size(), 1024u);
  ASSERT_EQ(specr.size(), 1024u);
  ASSERT_EQ(result_spectrum.size(), 1024u);
  // With 1024 samples at 0.05 s and amplitude 1000 this is 25600.
  const double peak = 1024 * 0.05 * 1000 / 2;  // N dt a / 2 at the bin of the cosine
  EXPECT_NEAR(specd[20], peak, 1e-4 * peak);
  // The spectrum of a real trace is symmetric in amplitude: what stands at bin 20 stands again at
  // 1024 - 20 = 1004.
  EXPECT_NEAR(specd[1024 - 20], peak, 1e-4 * peak);
  const double r20 = std::abs(seismometer_at(20 * df, seismometer));
  EXPECT_NEAR(specr[20], r20, 1e-5 * r20);
  // At zero frequency the response is zero, and from 513 on the file is filled with zeros: the
  // response covers bins 0 to 512 and is not mirrored as the other two spectra are.
  EXPECT_EQ(specr[0], 0.0f);
  EXPECT_EQ(specr[513], 0.0f);
  EXPECT_EQ(specr[1023], 0.0f);
  // The trace's peak times the response, times the angular frequency 2 pi * 0.390625, about 2.454,
  // for the differentiation, times the factor 1e-9.
  const double result20 = peak * 1e-9 * 2 * M_PI * 20 * df * r20;
  EXPECT_NEAR(result_spectrum[20], result20, 1e-4 * result20);
  EXPECT_NEAR(result_spectrum[1024 - 20], result20, 1e-4 * result20);
  const auto specd_bytes = ts::read_file(scratch("specd."));
  // The axis of this file is frequency, so it begins at 0 and its sampling interval is the bin
  // spacing in Hz.
  EXPECT_EQ(real_field(specd_bytes, word::B), 0.0f);
  EXPECT_EQ(real_field(specd_bytes, word::DELTA), static_cast<float>(df));
}

// Deconvolving a record with an offset to velocity, with the short dialogue,
// a refused answer and the band typed in.
class DeconvolutionRun : public Run {
 protected:
  void SetUp() override {
    with_response(seismometer);
    // 1000 samples and not 1024, so the run has to pad; the offset added next makes it visible
    // whether the mean is removed before that.
    auto with_offset = cosines(ground, 1000, delta);
    for (float& v : with_offset) v += 500.0f;
    trace(with_offset, delta).write(in_work("in.sac"));
    // After the file names come 0, which is refused, 2 for deconvolution, 1 for nm/s, 3 for a
    // typed band, and the four edges.
    result = run("0\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n0\n2\n1\n3\n0.1 0.2 4 5\n");
    ASSERT_EQ(result.status, 0) << result.err;
  }
  ts::run_result result;
};

TEST_F(DeconvolutionRun, TranscriptIsTheWholeShortDialogue) {
  EXPECT_EQ(result.err, "");
  // The refused 0 shows as the message followed by the same question again. At info level 0 there
  // is no report on the automatic or the chosen band.
  EXPECT_EQ(result.out, opening(0, "BHZ", "RESP.IU.ANMO..BHZ", 513, "10.0") +
                            "convolve (1) or deconvolve (2):not a valid option, again:\n"
                            "convolve (1) or deconvolve (2):output in nm/s (1), nm (2): \n"
                            " interactive (2) filtering or\n"
                            " predetermined filtering (3)?\n"
                            " P.S. intereactive is probably broken\n"
                            " \n"
                            "give option:  give T0, T1, T2, T3:\n");
}

TEST_F(DeconvolutionRun, HeaderRecordsTheVelocityUnitAndTheTypedBand) {
  const std::string out = output();
  // The padded length is kept in the output, not the 1000 samples of the input.
  EXPECT_EQ(int_field(out, word::NPTS), 1024);
  EXPECT_EQ(real_field(out, word::B), 12.5f);
  EXPECT_FLOAT_EQ(real_field(out, word::DELTA), delta);
  // E is that of the last sample written, not of the input's.
  EXPECT_EQ(real_field(out, word::E), 12.5f + 1023.0f * real_field(out, word::DELTA));
  EXPECT_EQ(int_field(out, word::IDEP), 7);  // IVEL
  const float typed[4] = {0.1f, 0.2f, 4.0f, 5.0f};
  const char* labels[4] = {"llf     ", "lf      ", "hf      ", "hhf     "};
  for (int i = 0; i < 4; ++i) {
    // The edges are recorded as typed and not moved to a bin: 0.1 stays 0.1, although bin 7, where
    // the taper begins, lies at 0.1171875 Hz.
    EXPECT_EQ(real_field(out, word::T6 + i), typed[i]);
    EXPECT_EQ(ts::text_at(out, textpos::KT6 + 8 * i), labels[i]);
  }
  EXPECT_EQ(ts::text_at(out, textpos::KCMPNM), "BHZ     ");
}

TEST_F(DeconvolutionRun, SamplesHaveNoMean) {
  // The zero-frequency bin is removed: the result has no mean.
  const auto samples = ts::samples_of(output());
  ASSERT_EQ(samples.size(), 1024u);
  double sum = 0, largest = 0;
  for (float v : samples) {
    sum += v;
    largest = std::max(largest, double(std::abs(v)));
  }
  // Without this a trace of zeros would pass the check on the mean.
  EXPECT_GT(largest, 100.0);
  EXPECT_LT(std::abs(sum / 1024), 1e-5 * largest);
}

TEST_F(DeconvolutionRun, ScratchTraceSpectrumIsThatOfTheDemeanedTracePadded) {
  // The trace spectrum is that of the demeaned trace, padded to 1024.
  const auto specd = scratch_samples("specd.");
  ASSERT_EQ(specd.size(), 1024u);
  // The offset of 500 alone would give 500 * 1000 * 0.05 = 25000 in bin 0, about as much as the
  // cosine gives in bin 20 (1000 * 1000 * 0.05 / 2), so a mean left in misses the limit by a wide
  // margin.
  EXPECT_LT(specd[0], 1e-4 * specd[20]);
}

// The same deconvolution with each answer to the unit question: 1 nm/s,
// 2 nm, a refused 5 and then 3 (m/s), and 4 (m).
class UnitAnswers : public Run {
 protected:
  struct answer_case {
    // May hold several lines: "5\n3" answers the question twice, the first time with a number that
    // is refused.
    const char* answers;
    int idep;
  };
  static constexpr answer_case cases[] = {{"1", 7}, {"2", 6}, {"5\n3", 5}, {"4", 5}};

  // Each run overwrites the output and the scratch files of the one before, so everything the
  // tests need is copied into the arrays before the next run starts.
  void SetUp() override {
    with_response(seismometer);
    trace(cosines(ground, 1024, delta), delta).write(in_work("in.sac"));
    for (int i = 0; i < 4; ++i) {
      auto r = run("0\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n2\n" + std::string(cases[i].answers) +
                   "\n3\n0.1 0.2 4 5\n");
      ASSERT_EQ(r.status, 0) << r.err;
      said[i] = r.out;
      written[i] = output();
      result[i] = ts::samples_of(written[i]);
      specr[i] = scratch_samples("specr.");
      result_spectrum[i] = scratch_samples("spec.");
    }
  }
  // Indexed like cases: entry 0 is nm/s, 1 nm, 2 m/s and 3 m.
  std::vector<float> result[4], specr[4], result_spectrum[4];
  std::string said[4], written[4];
};

TEST_F(UnitAnswers, HeaderRecordsTheUnitAndTheBand) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(int_field(written[i], word::IDEP), cases[i].idep) << cases[i].answers;
    EXPECT_EQ(real_field(written[i], word::T6), 0.1f) << cases[i].answers;
    // T6 + 3 is T9, the upper end of the band; with T6 the two outer edges are checked.
    EXPECT_EQ(real_field(written[i], word::T6 + 3), 5.0f) << cases[i].answers;
  }
}

TEST_F(UnitAnswers, RefusedAnswerIsAskedAgain) {
  const std::string refused = "output in nm/s (1), nm (2):not a valid option, again:\n";
  EXPECT_EQ(said[0].find(refused), std::string::npos);
  // The message and the repeated question must follow each other directly, hence the search for
  // both as one string.
  EXPECT_NE(said[2].find(refused + "output in nm/s (1), nm (2): \n"), std::string::npos) << said[2];
}

TEST_F(UnitAnswers, MetresDifferFromNanometresByTheFactorOnly) {
  // Answers 3 and 4 are 1 and 2 without the factor 1e9, in the trace and
  // in the result's scratch spectrum alike.
  for (auto [scaled, plain] : {std::pair{0, 2}, std::pair{1, 3}}) {
    ASSERT_EQ(result[scaled].size(), result[plain].size());
    for (std::size_t k = 0; k < result[plain].size(); ++k) {
      // Exact equality in float: the factor has to enter as one multiplication of the finished
      // value. Applied earlier, or in double, it could round to a neighbouring number.
      ASSERT_EQ(result[scaled][k], result[plain][k] * 1e9f) << k;
      ASSERT_EQ(result_spectrum[scaled][k], result_spectrum[plain][k] * 1e9f) << k;
    }
    // The response does not depend on the factor, so its scratch file is the same for both answers
    // of a pair.
    EXPECT_EQ(specr[scaled], specr[plain]);
  }
}

TEST_F(UnitAnswers, DisplacementTurnsTheResponseIntoADisplacementResponse) {
  // For nm the response becomes a displacement response, |r| w.
  const double r20 = std::abs(seismometer_at(20 * df, seismometer));
  EXPECT_NEAR(specr[0][20], r20, 1e-5 * r20);
  // For displacement the value at bin 20 grows by the angular frequency 2 pi * 0.390625, about
  // 2.454. At zero frequency that factor is 0, and so is the response.
  EXPECT_NEAR(specr[1][20], r20 * 2 * M_PI * 20 * df, 1e-5 * r20 * 2 * M_PI * 20 * df);
  EXPECT_EQ(specr[1][0], 0.0f);
}

TEST_F(Run, InfoLevelOneReportsTheAutomaticAndTheChosenBand) {
  // A response in steps: 5 % of its peak from 0.51 Hz, 20 % from 1.01 Hz,
  // the peak from 1.5 Hz, 0.5 % from 3.01 Hz and almost nothing from 6.01 Hz.
  const response_model steps = {
      "a = f < 0.51 ? 1e-6 : f < 1.01 ? 0.05 : f < 1.5 ? 0.2 : f < 3.01 ? 1 : f < 6.01 ? 0.005 : "
      "1e-6; re = 2000 * a; im = 0",
      constant_at, 0.0, 0.0};
  // The steps are placed between bins, so that rounding in the frequencies cannot move an edge by
  // one bin.
  with_response(steps);
  trace(cosines(ground, 1024, delta), delta).write(in_work("in.sac"));
  auto r = run("1\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n2\n1\n3\n0.1 0.2 4 5\n");
  ASSERT_EQ(r.status, 0) << r.err;

  const float step = static_cast<float>(df);
  // Bins are counted from 1 here, so bin 1 is 0 Hz and bin 53 is 52 * 0.01953125 = 1.015625 Hz.
  // The text is made with the same formatting function and in float, as it is compared digit by
  // digit.
  auto hz = [&](int bin) { return freeform::format_real(step * static_cast<float>(bin - 1)); };
  // The first bins at or above 0.51 and 1.01 Hz, the last below 3.01 and 6.01 Hz.
  const std::string automatic = " automatic filter would have chosen:\n"
                                " clean filter between  " + hz(53) + "  and  " + hz(155) + "  Hz\n"
                                " tapered filter between  " + hz(28) + "  and  " + hz(308) + "  Hz\n";
  // The expected band shows how the steps are judged: 20 % of the peak still counts as clean, 5 %
  // and 0.5 % belong to the tapers, and the level of 1e-6 lies outside. The report has to come
  // after the question for the option and before the one for the edges, so the positions are
  // compared too.
  const auto option_at = r.out.find("give option: ");
  ASSERT_NE(option_at, std::string::npos) << r.out;
  const auto automatic_at = r.out.find(automatic, option_at);
  EXPECT_NE(automatic_at, std::string::npos) << r.out;
  EXPECT_LT(automatic_at, r.out.find("give T0, T1, T2, T3:"));
  EXPECT_NE(r.out.find("Would you like to convolve (1) or deconvolve (2): would you like the "
                       "output in nm/s (1),\nor in nm (2):  \n"),
            std::string::npos)
      << r.out;
  // Typed 0.1 0.2 4 5 Hz: bins 7, 12, 205, 257.
  const std::string chosen = " give T0, T1, T2, T3:\n"
                             " clean filter between  " + hz(12) + "\n"
                             " and  " + hz(205) + "  Hz\n"
                             " tapered filter between  " + hz(7) + "\n"
                             " and  " + hz(257) + "  Hz\n";
  // Keeps the subtraction below from wrapping round when the output is shorter than the expected
  // end.
  ASSERT_GE(r.out.size(), chosen.size());
  // The frequencies shown are those of the bins and not the typed ones: 0.1 becomes 0.1171875, 0.2
  // becomes 0.21484375, 4 becomes 3.984375, and 5 falls on a bin. Compared with the end of the
  // output, so nothing may follow.
  EXPECT_EQ(r.out.substr(r.out.size() - chosen.size()), chosen) << r.out;
}

TEST_F(Run, PickingInSacTakesTheFourPicksOfTheTraceSpectrum) {
  with_response(seismometer);
  const float picks[4] = {0.1f, 0.2f, 4.0f, 5.0f};
  install_sac(picks);
  trace(cosines(ground, 1024, delta), delta).write(in_work("in.sac"));
  // The answers after the response file are 2 for deconvolution, 2 for nm and 2 for picking; no
  // edges are typed, as they come from the picks.
  auto r = run("1\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n2\n2\n2\n");
  ASSERT_EQ(r.status, 0) << r.err;

  EXPECT_EQ(ts::read_file(log("sac.args")), scratch("smac.") + "\n");
  // The commands must name the scratch spectrum of the trace, for that is what the band is picked
  // on.
  EXPECT_NE(ts::read_file(log("sac.commands")).find(scratch("specd.")), std::string::npos);
  const std::string out = output();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(real_field(out, word::T6 + i), picks[i]);
  EXPECT_EQ(int_field(out, word::IDEP), 6);  // IDISP
  const float step = static_cast<float>(df);
  // Bin 12 counted from 1, 11 * 0.01953125 = 0.21484375 Hz: a pick of 0.2 goes to the same bin as
  // a typed 0.2.
  const std::string chosen = " clean filter between  " + freeform::format_real(step * 11) + "\n";
  EXPECT_NE(r.out.find(chosen), std::string::npos) << r.out;
}

struct undefined_case {
  int word;
  const char* name;
  const char* answer;
};
// Found by GoogleTest through the namespace of its argument, so it must stay beside the type;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const undefined_case& c, std::ostream* os) { *os << c.name << " " << c.answer; }

class UndefinedHeaderValue : public Run, public ::testing::WithParamInterface<undefined_case> {};

TEST_P(UndefinedHeaderValue, IsAskedAboutAndTheAnswerDecidesOnTheOutput) {
  const undefined_case& c = GetParam();
  with_response(seismometer);
  auto t = trace(cosines(ground, 64, delta), delta);
  // A SAC header begins with 70 floats, words 0 to 69, and integers follow, so the word number
  // decides in which form -12345 must be written to count as undefined.
  if (c.word < 70)
    t.real(c.word, -12345.0f);
  else
    t.integer(c.word, -12345);
  t.write(in_work("in.sac"));
  // The answer stands before the response file name, as the header is checked first. After n the
  // remaining lines are not needed.
  auto r = run("0\nin.sac\nout.sac\n" + std::string(c.answer) + "\nRESP.IU.ANMO..BHZ\n1\n");
  EXPECT_EQ(r.status, 0) << c.name << r.err;
  // The name is set to the right in 16 columns, 12 blanks before stla and 10 before nzjday. Three
  // stars stand where other errors show their number.
  const std::string question = " error: *** when accessing " +
                               std::string(16 - std::strlen(c.name), ' ') + c.name +
                               "\ncontinue? (y/n): ";
  EXPECT_NE(r.out.find(question), std::string::npos) << r.out;
  EXPECT_EQ(ts::file_exists(in_work("out.sac")), *c.answer == 'y') << c.name << c.answer;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, UndefinedHeaderValue,
    ::testing::Values(undefined_case{word::STLA, "stla", "y"}, undefined_case{word::STLA, "stla", "n"},
                      undefined_case{word::STEL, "stel", "y"}, undefined_case{word::STEL, "stel", "n"},
                      undefined_case{word::NZJDAY, "nzjday", "y"},
                      undefined_case{word::NZJDAY, "nzjday", "n"}),
    [](const auto& info) {
      // Names of parameterised tests must be unique and made of letters and digits, so field and
      // answer are joined: stla with y becomes StlaGoesOn.
      std::string field = info.param.name;
      // toupper is defined for the values of an unsigned char, and a plain char may be negative.
      field[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
      return field + (*info.param.answer == 'y' ? "GoesOn" : "Stops");
    });

TEST_F(Run, ScratchFilesCarryTheFirstEightCharactersOfTheUser) {
  with_response(seismometer);
  trace(cosines(ground, 64, delta), delta).write(in_work("in.sac"));
  // The scratch names are built from user alone, so this shows the cut only as long as user is
  // itself eight characters long; "longer" then begins at the ninth.
  auto r = run("0\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n1\n", user + "longer");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* prefix : {"specd.", "specr.", "spec."}) {
    EXPECT_TRUE(ts::file_exists(scratch(prefix))) << prefix;
    EXPECT_FALSE(ts::file_exists(scratch(prefix) + "longer")) << prefix;
  }
}

struct failed_read_case {
  const char* answer;
  int status;
  const char* err;
};
void PrintTo(const failed_read_case& c, std::ostream* os) { *os << c.answer; }

class FailedReadOfTheTrace : public Run, public ::testing::WithParamInterface<failed_read_case> {};

// The file none.sac is not created, so the read fails with number 108. Answering y cannot help
// without samples: the run then ends with status 1 and a message, after n with status 0 and none.
TEST_P(FailedReadOfTheTrace, EndsTheRunWhateverTheAnswer) {
  const failed_read_case& c = GetParam();
  auto r = run("1\nnone.sac\nout.sac\n" + std::string(c.answer) + "\n");
  EXPECT_EQ(r.status, c.status) << c.answer;
  EXPECT_EQ(r.err, c.err) << c.answer;
  // The name is padded to 16 columns, so none.sac is followed by 8 blanks.
  EXPECT_TRUE(r.out.ends_with(" error: 108 when accessing none.sac        \ncontinue? (y/n): "))
      << r.out;
  EXPECT_FALSE(ts::file_exists(in_work("out.sac")));
  EXPECT_FALSE(ts::file_exists(scratch("specd.")));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedReadOfTheTrace,
    ::testing::Values(
        failed_read_case{"y", 1, "instcor: cannot go on without the samples of none.sac\n"},
        failed_read_case{"n", 0, ""}),
    [](const auto& info) { return std::string(*info.param.answer == 'y' ? "GoOn" : "Stop"); });

// The values are tested as soon as the trace has been read: the dialogue ends with the output
// name, and no spectrum, evalresp call or output follows. NaN needs a row for each field, as it
// fails every ordered comparison and a plain test for zero or less would let it through.
TEST_F(Run, TraceWithoutAUsableTimeAxisIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    int word;
    float value;
    const char* says;
  } cases[] = {
      {word::DELTA, INFINITY, "DELTA is inf, not a positive finite sampling interval"},
      {word::DELTA, 0.0f, "DELTA is 0, not a positive finite sampling interval"},
      {word::DELTA, -0.05f, "DELTA is -0.05, not a positive finite sampling interval"},
      {word::DELTA, NAN, "DELTA is nan, not a positive finite sampling interval"},
      {word::B, NAN, "B is nan, not a finite begin time"},
      {word::B, -INFINITY, "B is -inf, not a finite begin time"},
  };
  with_response(seismometer);
  for (const auto& c : cases) {
    trace(cosines(ground, 64, delta), delta).real(c.word, c.value).write(in_work("in.sac"));
    auto r = run("1\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n1\n");
    EXPECT_EQ(r.status, 1) << c.says;
    EXPECT_EQ(r.err, "instcor: in.sac cannot be corrected: " + std::string(c.says) + "\n");
    EXPECT_TRUE(r.out.ends_with(pad("out.sac", 24) + "\n")) << r.out;
    EXPECT_FALSE(ts::file_exists(in_work("out.sac"))) << c.says;
    EXPECT_FALSE(ts::file_exists(scratch("specd."))) << c.says;
    EXPECT_EQ(evalresp_args(), "") << c.says;
  }
}

TEST_F(Run, InputGoneBeforeTheOutputIsWrittenLeavesNoOutput) {
  evalresp_double d;
  d.response = seismometer;
  d.also = "rm -f in.sac";
  install_evalresp(d);
  ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");
  trace(cosines(ground, 64, delta), delta).write(in_work("in.sac"));
  auto r = run("0\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n1\n");
  EXPECT_EQ(r.status, 1);
  // 108 is the number a missing input also gives at the start of a run.
  EXPECT_NE(r.err.find("108"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("in.sac"), std::string::npos) << r.err;
  EXPECT_FALSE(ts::file_exists(in_work("out.sac")));
  EXPECT_FALSE(ts::file_exists(scratch("spec.")));
}

TEST_F(Run, OutputThatCannotBeWrittenEndsTheRunWithStatusOne) {
  with_response(seismometer);
  trace(cosines(ground, 64, delta), delta).write(in_work("in.sac"));
  // The directory does not exist, so the failure comes only when the output is opened, after the
  // whole calculation.
  auto r = run("0\nin.sac\nno/such/dir.sac\nRESP.IU.ANMO..BHZ\n1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("101"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("no/such/dir.sac"), std::string::npos) << r.err;
  // The response spectrum is already in place while that of the result is not: it is written after
  // the output file, so a failed output leaves none behind.
  EXPECT_FALSE(ts::file_exists(scratch("spec.")));
  EXPECT_TRUE(ts::file_exists(scratch("specr.")));
}

}  // namespace
