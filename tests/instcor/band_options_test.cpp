// The command line's band and the options that shape the division: the
// passband by default, the band's rules and its cut at the Nyquist
// frequency, the warnings a user sees without -v, the water level, taper
// and trend, ground motion refused, headers that describe the samples and
// outputs whose place is checked before the correction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "freeform/output.h"
#include "tests/instcor/command_line_fixture.h"

namespace {

using namespace instcor_test;
namespace word = ts::word;

constexpr float delta = 0.05f;     // Nyquist frequency 10 Hz
constexpr double df = 0.01953125;  // 1 / (1024 * 0.05)
const std::vector<cosine> ground = {{1000.0, 20 * df, 0.3}, {400.0, 57 * df, 1.1}};

float real_field(const std::string& bytes, int w) { return ts::real_at(bytes, 4 * w); }

class BandOptions : public CommandLineRun {
 protected:
  void SetUp() override {
    seismometer("ANMO", 1500.0, 0.2);
    trace_file("in.sac", "ANMO", cosines(ground, 1024, delta));
  }
  std::string read(const std::string& name) const { return ts::read_file(work + "/" + name); }
  bool exists(const std::string& name) const { return ts::file_exists(work + "/" + name); }
};

TEST_F(BandOptions, BandBreakingARuleIsAUsageErrorThatWritesNothing) {
  struct Case {
    const char* band;
    const char* message;
  } cases[] = {
      {"2,1,0.5,0.1", "--band: the edges must increase, but F1 (1.0) is below F0 (2.0)"},
      {"0.05,3,2,4", "--band: the edges must increase, but F2 (2.0) is not above F1 (3.0)"},
      {"0.1,0.2,4,3", "--band: the edges must increase, but F3 (3.0) is below F2 (4.0)"},
      {"0.1,0.2,4,4", nullptr},  // equal taper edges are no taper, not a broken rule
      {"0,0.2,4,5", "--band: F0 (0.0) is not a positive frequency"},
      {"-0.1,0.2,4,5", "--band: F0 (-0.1) is not a positive frequency"},
      {"0.1,0.2,nan,5", "--band: F2 (nan) is not a finite frequency"},
      {"0.1,0.2,4,1e39", "--band: F3 (inf) is not a finite frequency"},
  };
  for (const Case& c : cases) {
    auto r = cli({"-b", c.band, "-d", "out", "data/in.sac"});
    if (c.message == nullptr) {
      EXPECT_EQ(r.status, 0) << c.band << "\n" << r.err;
      std::filesystem::remove_all(work + "/out");
      continue;
    }
    EXPECT_EQ(r.status, 2) << c.band;
    EXPECT_TRUE(r.err.starts_with("instcor: " + std::string(c.message) + "\nusage: ")) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(exists("out")) << c.band;
  }
  EXPECT_TRUE(names_in(tmp).empty());
}

TEST_F(BandOptions, EdgesAboveTheNyquistFrequencyAreCutAndStoredAsUsed) {
  auto cut = cli({"-b", "0.1,0.2,4,30", "-o", "cut.sac", "data/in.sac"});
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(cut.err,
            "instcor: data/in.sac: warning: band edges above the Nyquist frequency cut to it: "
            "0.1 0.2 4.0 10.0 Hz\n");
  EXPECT_TRUE(lines_of(cut.out)[0].starts_with("data/in.sac cut.sac nm/s 0.1 0.2 4.0 10.0 ")) << cut.out;
  const std::string out = read("cut.sac");
  EXPECT_EQ(real_field(out, word::T6 + 2), 4.0f);
  EXPECT_EQ(real_field(out, word::T6 + 3), 10.0f);
  // The band stored is the band used: the same output as asking for it.
  auto asked = cli({"-b", "0.1,0.2,4,10", "-o", "asked.sac", "data/in.sac"});
  ASSERT_EQ(asked.status, 0) << asked.err;
  EXPECT_EQ(asked.err, "");
  EXPECT_TRUE(read("asked.sac") == out);

  // Nothing of the corrected band left below the Nyquist frequency.
  auto above = cli({"-b", "0.1,12,15,20", "-o", "above.sac", "data/in.sac"});
  EXPECT_EQ(above.status, 1);
  EXPECT_EQ(above.err,
            "instcor: data/in.sac: not corrected: the band's F1 12.0 Hz is not below the Nyquist "
            "frequency 10.0 Hz\n");
  EXPECT_FALSE(exists("above.sac"));
}

TEST_F(BandOptions, TheDialoguesWarningsReachStandardErrorWithoutVerbose) {
  // A response without value between 1 and 1.1 Hz, inside the band.
  response("GAPS", "resp='re = (f > 1 && f < 1.1) ? 0 : 1500; im = 0'");
  trace_file("gaps.sac", "GAPS", cosines(ground, 1024, delta));
  auto r = cli({"-b", "0.19,0.2,4,4.5", "-d", "out", "data/in.sac", "data/gaps.sac"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "instcor: data/in.sac: warning: need a larger bottom-width for taper.\n"
            "instcor: data/in.sac: warning: need a larger top-width for taper.\n"
            "instcor: data/gaps.sac: warning: need a larger bottom-width for taper.\n"
            "instcor: data/gaps.sac: warning: need a larger top-width for taper.\n"
            "instcor: data/gaps.sac: warning: response function is not well-behaved. edges found are not "
            "reliable. (no response at 5 of the band's frequencies)\n");
  // -q keeps them back with the rest.
  auto quiet = cli({"-q", "-b", "0.19,0.2,4,4.5", "-d", "quiet", "data/gaps.sac"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

TEST_F(BandOptions, TraceAlreadyInGroundUnitsIsDeconvolvedOnlyWithForce) {
  struct Case {
    int idep;
    const char* name;
  } cases[] = {{6, "IDISP"}, {7, "IVEL"}, {8, "IACC"}};
  for (const Case& c : cases) {
    auto t = trace(cosines(ground, 1024, delta), delta, "ANMO", "BHZ");
    t.text(ts::textpos::KNETWK, "IU").integer(word::IDEP, c.idep).write(data + "/ground.sac");
    auto refused = cli({"-b", "0.1,0.2,4,5", "-o", "refused.sac", "data/ground.sac"});
    EXPECT_EQ(refused.status, 1) << c.name;
    EXPECT_EQ(refused.err,
              "instcor: data/ground.sac: not corrected: already ground motion (IDEP " + std::string(c.name) + ")\n");
    EXPECT_FALSE(exists("refused.sac"));
    auto forced = cli({"--force", "-b", "0.1,0.2,4,5", "-o", "forced.sac", "data/ground.sac"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // Convolving ground motion is what it is for.
    auto convolved = cli({"--convolve", "-o", "convolved.sac", "data/ground.sac"});
    EXPECT_EQ(convolved.status, 0) << convolved.err;
  }
  // Counts (IUNKN) and an undefined IDEP are deconvolved as before.
  auto t = trace(cosines(ground, 1024, delta), delta, "ANMO", "BHZ");
  t.text(ts::textpos::KNETWK, "IU").integer(word::IDEP, 5).write(data + "/counts.sac");
  EXPECT_EQ(cli({"-b", "0.1,0.2,4,5", "-o", "counts.sac", "data/counts.sac"}).status, 0);
  EXPECT_EQ(cli({"-b", "0.1,0.2,4,5", "-o", "undefined.sac", "data/in.sac"}).status, 0);
}

TEST_F(BandOptions, WaterLevelLiftsANotchToItsLevelBelowThePeak) {
  // 1500 counts per m/s but 1500e-5 at bin 64 (1.25 Hz), where the trace's
  // only cosine lies: 40 dB below the peak the notch is raised to 15.
  response("NTCH", "resp='re = (f > 1.24 && f < 1.26) ? 1500e-5 : 1500; im = 0'");
  trace_file("notch.sac", "NTCH", cosines({{1.0, 64 * df, 0.0}}, 1024, delta));
  auto lifted = cli({"-w", "40", "-b", "0.1,0.2,4,5", "-o", "lifted.sac", "data/notch.sac"});
  ASSERT_EQ(lifted.status, 0) << lifted.err;
  auto bare = cli({"-b", "0.1,0.2,4,5", "-o", "bare.sac", "data/notch.sac"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  // In nm/s: 1 count over 15 counts per m/s, times 1e9; without the level,
  // over 0.015: a thousand times more.
  const double lifted_peak = largest_value(ts::samples_of(read("lifted.sac")));
  EXPECT_NEAR(lifted_peak, 1e9 / 15, 1e-3 * 1e9 / 15);
  EXPECT_NEAR(largest_value(ts::samples_of(read("bare.sac"))) / lifted_peak, 1000.0, 1.0);
}

TEST_F(BandOptions, TaperAndTrendPrepareTheTraceAndTheirDefaultsChangeNothing) {
  // The cosines on a steep ramp: a line of 20000 counts across the trace.
  std::vector<float> ramped = cosines(ground, 1024, delta);
  for (std::size_t k = 0; k < ramped.size(); ++k) ramped[k] += 20000.0f * static_cast<float>(k) / 1023.0f;
  trace_file("ramp.sac", "ANMO", ramped);
  response("UNIT", "resp='re = 1e9; im = 0'");
  trace_file("unit.sac", "UNIT", ramped);
  const auto run = [&](std::vector<std::string> options, const std::string& output, const std::string& trace) {
    for (const char* a : {"-b", "0.1,0.2,8,9"}) options.push_back(a);
    options.push_back("-o");
    options.push_back(output);
    options.push_back("data/" + trace);
    auto r = cli(options);
    EXPECT_EQ(r.status, 0) << r.err;
    return ts::samples_of(read(output));
  };
  EXPECT_TRUE(run({}, "default.sac", "ramp.sac") ==
              run({"--detrend", "mean", "--taper", "0"}, "explicit.sac", "ramp.sac"));
  EXPECT_TRUE(read("default.sac") == read("explicit.sac"));

  // With a response of 1e9 per m/s the correction gives the trace back in
  // the band: the line taken off leaves the cosines; the mean alone leaves
  // the ramp's sawtooth at the ends.
  const auto expected = cosines(ground, 1024, delta);
  auto middle_error = [&](const std::vector<float>& x) {
    double e = 0;
    for (std::size_t k = 100; k < 924; ++k) e = std::max(e, std::abs(double(x[k]) - expected[k]));
    return e;
  };
  const auto linear = run({"--detrend", "linear"}, "linear.sac", "unit.sac");
  const auto mean = run({}, "mean.sac", "unit.sac");
  EXPECT_LT(middle_error(linear), 5.0);
  EXPECT_GT(middle_error(mean), 50.0);

  // A taper over a quarter at each end brings the ends down to near zero
  // and leaves the middle.
  const auto tapered = run({"--detrend", "linear", "--taper", "0.25"}, "tapered.sac", "unit.sac");
  EXPECT_LT(std::abs(tapered.front()), 20.0f);
  EXPECT_LT(std::abs(tapered.back()), 20.0f);
  for (std::size_t k = 300; k < 724; ++k) ASSERT_NEAR(tapered[k], linear[k], 5.0f) << k;
}

TEST_F(BandOptions, PreparationOptionsOutOfRangeAreUsageErrors) {
  struct Case {
    std::vector<std::string> options;
    const char* message;
  } cases[] = {
      {{"-w", "-3"}, "--water-level needs a level in dB below the response's peak, as in 60"},
      {{"--water-level=abc"}, "--water-level needs a level in dB below the response's peak, as in 60"},
      {{"--taper", "0.6"}, "--taper needs the fraction of the trace tapered at each end, 0 to 0.5, as in 0.05"},
      {{"--taper", "inf"}, "--taper needs the fraction of the trace tapered at each end, 0 to 0.5, as in 0.05"},
      {{"--detrend", "quadratic"}, "--detrend takes mean or linear"},
      {{"--convolve", "-w", "60"}, "--water-level applies to deconvolutions only, not --convolve"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    for (const char* a : {"-o", "out.sac", "data/in.sac"}) args.push_back(a);
    auto r = cli(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_TRUE(r.err.starts_with("instcor: " + std::string(c.message) + "\nusage: ")) << r.err;
    EXPECT_FALSE(exists("out.sac"));
  }
}

TEST_F(BandOptions, OutputDirectoriesAreMadeAndAnUnwritableOutputIsFoundFirst) {
  auto made = cli({"-b", "0.1,0.2,4,5", "-o", "new/sub/out.sac", "data/in.sac"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(exists("new/sub/out.sac"));

  ts::write_file(data + "/file", "");
  auto under_a_file = cli({"-b", "0.1,0.2,4,5", "-o", "data/file/out.sac", "data/in.sac"});
  EXPECT_EQ(under_a_file.status, 1);
  EXPECT_EQ(under_a_file.err, "instcor: cannot make the output directory data/file: Not a directory\n");

  // An evaluation that would fail is never reached: the output is named first.
  response("EVFL", "status=3");
  trace_file("evfail.sac", "EVFL", cosines(ground, 1024, delta));
  ::mkdir((work + "/taken").c_str(), 0755);
  auto taken = cli({"-b", "0.1,0.2,4,5", "-o", "taken", "data/evfail.sac"});
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.err, "instcor: data/evfail.sac: not corrected: cannot write the output taken: Is a directory\n");
  EXPECT_TRUE(names_in(tmp).empty());
}

// The bundled record of IU.COLA with its RESP file, through the evalresp
// stand-in: without -b, displacement keeps its long periods.
class BundledRecord : public CommandLineRun {
 protected:
  void SetUp() override {
    const std::string examples = ts::source_dir() + "/examples/data/";
    std::filesystem::copy_file(examples + "IU.COLA.00.BHZ", data + "/IU.COLA.00.BHZ");
    std::filesystem::copy_file(examples + "RESP.IU.COLA.00.BHZ", data + "/RESP.IU.COLA.00.BHZ");
    std::filesystem::remove(bin + "/evalresp");
    std::filesystem::create_symlink(EVALRESP_BIN, bin + "/evalresp");
  }
  std::vector<std::string> line_of(const ts::run_result& r) const { return words_of(lines_of(r.out).at(0)); }
};

TEST_F(BundledRecord, DefaultBandIsThePassbandOfTheVelocityResponse) {
  auto chosen = cli({"-u", "nm", "-b", "0.002,0.005,1,2", "-o", "chosen.sac", "data/IU.COLA.00.BHZ"});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  auto velocity = cli({"-u", "nm/s", "-o", "velocity.sac", "data/IU.COLA.00.BHZ"});
  ASSERT_EQ(velocity.status, 0) << velocity.err;
  auto passband = cli({"-u", "nm", "-o", "passband.sac", "data/IU.COLA.00.BHZ"});
  ASSERT_EQ(passband.status, 0) << passband.err;
  EXPECT_EQ(passband.err, "");

  // The edges of the velocity response's band, for nm as for nm/s.
  const auto words = line_of(passband);
  ASSERT_EQ(words.size(), 8u) << passband.out;
  EXPECT_EQ(words[2], "nm");
  const double expected[4] = {0.00034, 0.0014, 5.0, 5.0};
  const std::string out = ts::read_file(work + "/passband.sac");
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(words[3 + i], line_of(velocity)[3 + i]);
    EXPECT_NEAR(std::stod(words[3 + i]), expected[i], 0.02 * expected[i]) << i;
    EXPECT_EQ(freeform::format_real(real_field(out, word::T6 + static_cast<int>(i))), words[3 + i]);
  }
  // The peak displacement within 10 % of that of a band a seismologist picks
  // (about 3 mm; the displacement response's own band gave 0.25 mm).
  const double peak = std::stod(words[7]);
  const double picked = std::stod(line_of(chosen)[7]);
  EXPECT_GT(picked, 2.5e6);
  EXPECT_NEAR(peak, picked, 0.1 * picked);
}

TEST_F(BundledRecord, HeaderDescribesTheSamplesWritten) {
  // The record's own header holds the counts' extremes (4153901.5 at most).
  auto r = cli({"-u", "nm", "-b", "0.002,0.005,1,2", "-o", "nm.sac", "data/IU.COLA.00.BHZ"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = ts::read_file(work + "/nm.sac");
  const std::vector<float> x = ts::samples_of(out);
  ASSERT_FALSE(x.empty());
  double sum = 0;
  for (float v : x) sum += v;
  EXPECT_EQ(real_field(out, word::DEPMIN), *std::min_element(x.begin(), x.end()));
  EXPECT_EQ(real_field(out, word::DEPMAX), *std::max_element(x.begin(), x.end()));
  EXPECT_FLOAT_EQ(real_field(out, word::DEPMEN), static_cast<float>(sum / static_cast<double>(x.size())));
  EXPECT_EQ(std::max(std::abs(real_field(out, word::DEPMIN)), real_field(out, word::DEPMAX)), std::stof(line_of(r)[7]));
}

}  // namespace
