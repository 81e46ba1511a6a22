// instcor with arguments: the same outputs as the dialogue, many traces at
// once without mixing their files, every failure named, the new units and
// the output cut back to the input's length.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "freeform/output.h"
#include "instcor/correct.h"
#include "tests/instcor/command_line_fixture.h"

namespace {

using namespace instcor_test;
namespace word = ts::word;

// At 0.05 s per sample the highest frequency a trace can hold is 10 Hz, so the band corners of up
// to 8 Hz used below stay under it.
constexpr float delta = 0.05f;
constexpr double df = 0.01953125;  // 1 / (1024 * 0.05)
// Each entry is amplitude, frequency in Hz and phase. The frequencies are whole multiples of df
// (0.390625, 1.11328125 and 0.15625 Hz), so over 1024 samples each cosine completes a whole number
// of cycles and a trace of that length joins its own start without a step.
const std::vector<cosine> ground = {{1000.0, 20 * df, 0.3}, {400.0, 57 * df, 1.1}, {300.0, 8 * df, 0.7}};

// The word constants count four-byte header words, while the readers take byte offsets, hence the
// factor 4.
float real_field(const std::string& bytes, int w) { return ts::real_at(bytes, 4 * w); }
int int_field(const std::string& bytes, int w) { return ts::int_at(bytes, 4 * w); }

// Relative names on the command line resolve against work, so an output given as "cli.sac" is read
// back from there and an input in data is named "data/in.sac".
class CommandLine : public CommandLineRun {
 protected:
  std::string read(const std::string& name) const { return ts::read_file(work + "/" + name); }
};

// Each case runs the same correction twice, once from options and once from typed answers, and
// compares the two files byte for byte, header included.
TEST_F(CommandLine, WritesTheFileTheDialogueWritesForTheSameAnswers) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("in.sac", "ANMO", cosines(ground, 1000, delta));
  // The answers are only the part of the dialogue that differs between cases; the four common
  // answers are put in front of them below. The unit string holds the report's words after the two
  // file names: the unit and the four band corners, with dashes where convolution has no band.
  struct Case {
    std::vector<std::string> options;
    const char* answers;
    const char* unit;
  } cases[] = {
      {{"-u", "nm/s", "-b", "0.1,0.2,4,5"}, "2\n1\n3\n0.1 0.2 4 5\n", "nm/s 0.1 0.2 4.0 5.0"},
      {{"--unit=nm", "--band", "0.1 0.2 4 5"}, "2\n2\n3\n0.1 0.2 4 5\n", "nm 0.1 0.2 4.0 5.0"},
      {{"--convolve"}, "1\n", "counts - - - -"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    // Without --padded the command line would cut its output back to 1000 samples, while the
    // dialogue leaves 1024, and the comparison of the files would fail.
    for (const char* a : {"--padded", "-o", "cli.sac", "data/in.sac"}) args.push_back(a);
    auto r = cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto out = lines_of(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    // The space after the expected text makes the last corner match as a whole word: "5.0" would
    // not pass for "5.05".
    EXPECT_TRUE(out[0].starts_with(std::string("data/in.sac cli.sac ") + c.unit + " ")) << out[0];
    EXPECT_EQ(out[1], "1 corrected, 0 failed");

    // The dialogue runs inside data, so it is given bare file names and its output lands beside
    // the input.
    auto d = dialogue("1\nin.sac\ndialogue.sac\nRESP.IU.ANMO..BHZ\n" + std::string(c.answers), data);
    ASSERT_EQ(d.status, 0) << d.err;
    const std::string written = read("cli.sac");
    EXPECT_EQ(int_field(written, word::NPTS), 1024);
    // Comparing inside EXPECT_TRUE keeps a mismatch readable: it prints the case's answers, where
    // EXPECT_EQ would print two binary files.
    EXPECT_TRUE(written == ts::read_file(data + "/dialogue.sac")) << c.answers;
  }
  // The command line leaves no scratch directory behind.
  EXPECT_TRUE(names_in(tmp).empty());
}

// The band is picked automatically, taken from the report as text and typed into the dialogue.
// Equal files then show that the printed corners read back to the very values the automatic run
// used.
TEST_F(CommandLine, AutomaticBandIsTheReportedBandTypedAtOptionThree) {
  seismometer("ANMO", 1500.0, 0.5);
  trace_file("in.sac", "ANMO", cosines(ground, 1000, delta));
  auto r = cli({"--padded", "-o", "auto.sac", "data/in.sac"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto words = words_of(lines_of(r.out)[0]);
  // The words at index 2 to 6 are used from here on, so a report line of another shape must stop
  // the test.
  ASSERT_EQ(words.size(), 8u) << r.out;
  EXPECT_EQ(words[2], "nm/s");
  const std::string band = words[3] + " " + words[4] + " " + words[5] + " " + words[6];

  const std::string automatic = read("auto.sac");
  // The four corners sit in consecutive header words from T6 to T9, lowest first, and the report
  // must show them as format_real writes them.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(freeform::format_real(real_field(automatic, word::T6 + i)), words[3 + i]);
  auto d = dialogue("1\nin.sac\ntyped.sac\nRESP.IU.ANMO..BHZ\n2\n1\n3\n" + band + "\n", data);
  ASSERT_EQ(d.status, 0) << d.err;
  // The dialogue's message names only the two inner corners, the second and third of the band.
  EXPECT_NE(d.out.find(" clean filter between  " + words[4] + "  and  " + words[5] + "  Hz\n"),
            std::string::npos)
      << d.out;
  EXPECT_TRUE(automatic == ts::read_file(data + "/typed.sac"));
}

// The same twelve traces are corrected with eight jobs and then with one. Equal bytes for each
// trace mean that neither the number of jobs nor the order in which they finish reaches an output.
TEST_F(CommandLine, ManyTracesAtOnceEachKeepTheirOwnBand) {
  // Twelve stations whose instruments peak at different frequencies: the
  // automatic band of each is its own.
  std::vector<std::string> args = {"-v", "-d", "out8", "-j", "8"};
  // The peaks run from 0.4 Hz for S10 to 5.9 Hz for S21, in steps of 0.5 Hz.
  for (int i = 0; i < 12; ++i) {
    const std::string station = "S" + std::to_string(10 + i);
    // The amplitude is a bell over the logarithm of frequency, equal to 1 at the station's peak.
    // The test for f > 0 keeps zero frequency out of the logarithm, and tiny tails are set to
    // exactly zero.
    response(station, "resp='a = f > 0 ? exp(-log(f / " + std::to_string(0.4 + 0.5 * i) +
                          ") ^ 2 / 0.3) : 0; if (a < 1e-20) a = 0; re = 1500 * a; im = 0'");
    // The lengths differ too, from 1000 to 1407 samples, so an output written under another
    // trace's name would also show in NPTS.
    trace_file(station + ".sac", station, cosines(ground, 1000 + 37 * i, delta));
    args.push_back("data/" + station + ".sac");
  }
  // This listing is compared again after both runs: scratch files or outputs left beside the
  // inputs would change it.
  const auto data_before = names_in(data);
  auto parallel = cli(args);
  ASSERT_EQ(parallel.status, 0) << parallel.err;
  // The options are replaced by position: index 0 is -v, 2 the output directory and 4 the number
  // of jobs. Putting another option in front would shift all three.
  args[0] = "-q";
  args[2] = "out1";
  args[4] = "1";
  auto serial = cli(args);
  ASSERT_EQ(serial.status, 0) << serial.err;
  EXPECT_EQ(serial.out, "");

  const auto lines = lines_of(parallel.out);
  // Twelve trace lines and the line of totals. The lines are then indexed by trace, so they must
  // come in the order of the arguments although eight jobs ran at once.
  ASSERT_EQ(lines.size(), 13u) << parallel.out;
  EXPECT_EQ(lines[12], "12 corrected, 0 failed");
  std::set<std::string> bands;
  // Each search starts where the previous transcript was found, so a transcript printed out of
  // order is not found and the test stops.
  std::size_t transcript_at = 0;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "S" + std::to_string(10 + i) + ".sac";
    const auto words = words_of(lines[static_cast<std::size_t>(i)]);
    ASSERT_EQ(words.size(), 8u) << lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(words[0], "data/" + name);
    EXPECT_EQ(words[1], "out8/" + name);
    const std::string out = read("out8/" + name);
    for (int e = 0; e < 4; ++e)
      EXPECT_EQ(freeform::format_real(real_field(out, word::T6 + e)), words[3 + static_cast<std::size_t>(e)])
          << name;
    // The four corners joined make one key, so twelve distinct keys at the end mean that no two
    // traces reported the same band.
    bands.insert(words[3] + words[4] + words[5] + words[6]);
    EXPECT_EQ(int_field(out, word::NPTS), 1000 + 37 * i);
    EXPECT_TRUE(out == read("out1/" + name)) << name;
    // Each dialogue whole, in the order the traces were named.
    const auto at = parallel.err.find("==> data/" + name + " <==\n instcor:\n", transcript_at);
    ASSERT_NE(at, std::string::npos) << parallel.err;
    transcript_at = at;
    // The first three characters of the file name are the station, "S10" from "S10.sac", so this
    // looks for the trace's own response file in the dialogue that begins at this point.
    EXPECT_NE(parallel.err.find("-f RESP.IU." + name.substr(0, 3) + "..BHZ\n", at), std::string::npos);
  }
  EXPECT_EQ(bands.size(), 12u);
  EXPECT_EQ(names_in(data), data_before);
  EXPECT_TRUE(names_in(tmp).empty());
}

// One run mixes traces that fail at different stages with traces that succeed. Each failure must
// give its own cause, leave no output, and keep none of the others from being corrected.
TEST_F(CommandLine, EveryFailureIsNamedAndTheOtherTracesAreCorrected) {
  const auto samples = cosines(ground, 1000, delta);
  seismometer("ANMO", 1500.0, 0.2);
  // EVFL makes the evaluator exit with status 3, while EVNO lets it end without writing a
  // spectrum. The second cannot be told from the exit status, so it has a message of its own.
  response("ZERO", "resp='re = 0; im = 0'");
  response("EVFL", "status=3");
  response("EVNO", "write=0");
  // evalresp's own words: its first error line is the cause, its warnings
  // the trace's, each naming the user's file rather than the scratch link.
  response("EVMS", "echo \"evalresp: $file: line 21: B055F07: no row\" >&2; echo more >&2; status=1");
  // Here the evaluator complains but does not fail, so its line must come out as a warning on a
  // trace that is still corrected.
  response("EVWA", "echo \"evalresp: warning: $file: list ends below 9 Hz\" >&2");
  // AWKF has a working response, so its evaluation passes; the failure expected is in the later
  // copy of the spectrum from SPECTRA to SPECTRE.
  seismometer("AWKF", 1500.0, 0.2);
  trace_file("first.sac", "ANMO", samples);
  // A thousand bytes are more than the 632 of a SAC header, so the file is refused for its content
  // and not for being too short to hold a header.
  ts::write_file(data + "/text.sac", std::string(1000, 't'));
  // No response is set up for NONE, so the search beside the trace and in the working directory
  // finds nothing.
  trace_file("nores.sac", "NONE", samples);
  trace_file("zero.sac", "ZERO", samples);
  trace_file("evfail.sac", "EVFL", samples);
  trace_file("evnone.sac", "EVNO", samples);
  trace_file("evmsg.sac", "EVMS", samples);
  trace_file("evwarn.sac", "EVWA", samples);
  trace_file("awkfail.sac", "AWKF", samples);
  // This input is good. Its output cannot be written because a directory already has the name
  // out/blocked.sac.
  trace_file("blocked.sac", "ANMO", samples);
  ::mkdir((work + "/out").c_str(), 0755);
  ::mkdir((work + "/out/blocked.sac").c_str(), 0755);
  {
    // The header claims 2^24 + 1 samples and truncate extends the file to the matching 67109500
    // bytes, without writing the samples out. With header and size in agreement, the sample count
    // is the only ground for refusal.
    ts::sac_bytes big({}, delta);
    big.integer(word::NPTS, 16777217);
    big.write(data + "/big.sac");
    ASSERT_EQ(::truncate((data + "/big.sac").c_str(), 632 + 4LL * 16777217), 0);
  }
  auto no_station_height = trace(samples, delta, "ANMO", "BHZ");
  // In SAC headers -12345 marks a field as undefined. A missing station elevation must bring a
  // warning and not a failure.
  no_station_height.text(ts::textpos::KNETWK, "IU").real(word::STEL, -12345.0f).write(data + "/nostel.sac");
  trace_file("last.sac", "ANMO", samples);
  // A flat response peaks at 0 Hz: its automatic band is suspect.
  response("FLAT", "resp='re = 1500; im = 0'");
  trace_file("flat.sac", "FLAT", samples);

  struct Failure {
    const char* trace;
    const char* cause;
  } failures[] = {
      {"text.sac", "is not a SAC trace file"},
      {"nores.sac", "no response file RESP.IU.NONE..BHZ beside the trace or in the working directory"},
      {"zero.sac", "the response is zero at every frequency"},
      {"evfail.sac", "evaluation of the response file data/RESP.IU.EVFL..BHZ failed (evalresp exit status 3)"},
      {"evnone.sac",
       "evalresp wrote no spectrum file SPECTRA.IU.EVNO..BHZ for the response file data/RESP.IU.EVNO..BHZ"},
      {"evmsg.sac", "data/RESP.IU.EVMS..BHZ: line 21: B055F07: no row"},
      {"awkfail.sac",
       "the response spectrum SPECTRA.IU.AWKF..BHZ could not be copied to SPECTRE.IU.AWKF..BHZ (awk exit status 3)"},
      {"blocked.sac", "cannot write the output out/blocked.sac: Is a directory"},
      {"big.sac", "holds 16777217 samples, more than the 16777216 a correction takes"},
  };
  // Good traces stand before, between and after the failing ones, so a run that stopped at its
  // first failure would leave later outputs missing.
  std::vector<std::string> args = {"-d", "out", "-j", "4", "data/first.sac"};
  for (const Failure& f : failures) args.push_back("data/" + std::string(f.trace));
  args.push_back("data/nostel.sac");
  args.push_back("data/evwarn.sac");
  args.push_back("data/last.sac");
  args.push_back("data/flat.sac");
  // A glob of the traces may name a response file too: it is passed over.
  args.push_back("data/RESP.IU.ANMO..BHZ");
  auto r = cli(args);
  // Status 1 means that at least one trace failed, although others were corrected; errors of usage
  // give 2.
  EXPECT_EQ(r.status, 1);
  for (const Failure& f : failures) {
    // The match runs from the program's name to the line's end, so extra text after the cause
    // would not pass. For evmsg.sac the evaluator's "evalresp: " prefix is gone, the path is the
    // user's, and its second line, "more", is not part of the cause.
    EXPECT_NE(r.err.find("instcor: data/" + std::string(f.trace) + ": not corrected: " + f.cause + "\n"),
              std::string::npos)
        << f.trace << "\n" << r.err;
    // The directory that blocks this output is there by design, so absence cannot be asked of it;
    // that it stays empty is checked further down.
    if (std::string(f.trace) != "blocked.sac") {
      EXPECT_FALSE(ts::file_exists(work + "/out/" + f.trace)) << f.trace;
    }
  }
  EXPECT_NE(r.err.find("instcor: data/nostel.sac: warning: header field STEL is undefined\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("instcor: data/flat.sac: warning: the automatic band is not reliable: the response is not "
                       "well-behaved\n"),
            std::string::npos)
      << r.err;
  // The evaluator's "evalresp: warning: " prefix is dropped and instcor's own, with the trace's
  // name, takes its place.
  EXPECT_NE(r.err.find("instcor: data/evwarn.sac: warning: data/RESP.IU.EVWA..BHZ: list ends below 9 Hz\n"),
            std::string::npos)
      << r.err;
  for (const char* good : {"first.sac", "nostel.sac", "evwarn.sac", "last.sac", "flat.sac"}) {
    EXPECT_NE(r.out.find("data/" + std::string(good) + " out/" + good + " nm/s "), std::string::npos) << good;
    EXPECT_TRUE(ts::file_exists(work + "/out/" + good)) << good;
  }
  EXPECT_NE(r.err.find("instcor: data/RESP.IU.ANMO..BHZ: skipped: a response file, not a trace\n"),
            std::string::npos)
      << r.err;
  // Fifteen names were given: five corrected, nine failed, and the response file counted apart as
  // skipped.
  EXPECT_TRUE(r.out.ends_with("5 corrected, 9 failed, 1 skipped\n")) << r.out;
  // The complete listing also rules out partly written or temporary files left in the output
  // directory.
  EXPECT_EQ(names_in(work + "/out"), (std::vector<std::string>{"blocked.sac", "evwarn.sac", "first.sac", "flat.sac",
                                                               "last.sac", "nostel.sac"}));
  EXPECT_TRUE(names_in(work + "/out/blocked.sac").empty());
  EXPECT_TRUE(names_in(tmp).empty());

  // Quiet: the failures still, nothing else.
  auto quiet = cli({"-q", "-s", ".q", "data/nostel.sac", "data/zero.sac"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "instcor: data/zero.sac: not corrected: the response is zero at every frequency\n");
}

// 86400 s at 20 samples per second make 1728000 samples, above 2^20 = 1048576. The output must
// have that length and agree with the input past the old limit as well as near the end.
TEST_F(CommandLine, LongTraceIsCorrectedWholeAndCutBackToItsLength) {
  // A day at 20 samples per second: beyond the old capacity of 2^20.
  constexpr int count = 1728000;
  response("ANMO", "resp='re = 1e9; im = 0'");
  // Both frequencies, 0.5 and 1.5 Hz, lie between the inner corners 0.1 and 5 Hz, where the band
  // passes the signal whole.
  const std::vector<cosine> slow = {{100.0, 0.5, 0.3}, {50.0, 1.5, 1.0}};
  const auto samples = cosines(slow, count, delta);
  trace_file("day.sac", "ANMO", samples);
  auto r = cli({"-o", "day.nms", "-b", "0.01,0.1,5,8", "data/day.sac"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string out = read("day.nms");
  EXPECT_EQ(int_field(out, word::NPTS), count);
  // The end time is the begin time of 12.5 s plus one interval less than there are samples. It is
  // compared exactly, so it has to be recomputed for the cut length in the same single precision.
  EXPECT_EQ(real_field(out, word::E), 12.5f + static_cast<float>(count - 1) * real_field(out, word::DELTA));
  // Three stretches of 100 samples are compared: from 1000, from 1048576, the first index beyond
  // 2^20, and from 1727000, which is close to the end but clear of the edge itself.
  const auto result = ts::samples_of(out);
  ASSERT_EQ(result.size(), static_cast<std::size_t>(count));
  // A response of 1e9 per m/s undoes the scale to nm/s: inside the band the
  // trace comes back, to its last samples.
  for (std::size_t k : {std::size_t{1000}, std::size_t{1048576}, std::size_t{count - 1000}})
    for (std::size_t i = k; i < k + 100; ++i) ASSERT_NEAR(result[i], samples[i], 0.05) << i;
}

// The three runs differ only in the unit, so the outputs can be checked against each other without
// knowing the true ground motion.
TEST_F(CommandLine, AccelerationIsTheDerivativeOfTheVelocity) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("in.sac", "ANMO", cosines(ground, 1024, delta));
  struct Case {
    const char* unit;
    int idep;
  } cases[] = {{"nm/s", 7}, {"nm/s2", 8}, {"m/s2", 5}};
  std::vector<float> result[3];
  for (int i = 0; i < 3; ++i) {
    // Each run has its own suffix, ".0" to ".2", so no output replaces another and all three lie
    // beside the input.
    auto r = cli({"-u", cases[i].unit, "-b", "0.1,0.2,4,5", "-s", std::string(".") + std::to_string(i), "data/in.sac"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = read("data/in.sac." + std::to_string(i));
    EXPECT_EQ(int_field(out, word::IDEP), cases[i].idep) << cases[i].unit;
    EXPECT_EQ(real_field(out, word::T6 + 3), 5.0f);
    result[i] = ts::samples_of(out);
    ASSERT_EQ(result[i].size(), 1024u);
  }
  // The five-point derivative of the velocity, away from the ends.
  auto v = [&](std::size_t n) { return double(result[0][n]); };
  double largest = 0, error = 0;
  // The formula reaches two samples to either side, and 100 samples are left out at each end,
  // where the taper of the trace or its edges could disturb the derivative.
  for (std::size_t n = 100; n < 924; ++n) {
    // The formula's relative error is about (2 pi f delta)^4 / 30. For the fastest cosine, at
    // 1.113 Hz, the bracket is 0.35 and the error 0.0005, well inside the 0.002 allowed below.
    const double derivative = (v(n - 2) - 8 * v(n - 1) + 8 * v(n + 1) - v(n + 2)) / (12 * double(delta));
    largest = std::max(largest, std::abs(derivative));
    error = std::max(error, std::abs(derivative - double(result[1][n])));
  }
  // The tolerance is relative to the largest derivative, so this first makes sure that there is a
  // signal: two outputs of zeros would otherwise need no agreement to speak of.
  EXPECT_GT(largest, 1e9);
  EXPECT_LT(error, 0.002 * largest);
  // The two acceleration units must differ by exactly 1e9 in single precision, sample by sample,
  // not merely to within a tolerance.
  for (std::size_t n = 0; n < 1024; ++n) ASSERT_EQ(result[1][n], result[2][n] * 1e9f) << n;
}

TEST_F(CommandLine, KeepsTheScratchFilesWhenAskedAndTakesAnyResponseFile) {
  seismometer("ANMO", 1500.0, 0.2);
  ts::write_file(work + "/my.resp", ts::read_file(data + "/RESP.IU.ANMO..BHZ"));
  // With the response gone from data, only the file named by -r can supply it; otherwise the usual
  // search could succeed and hide an ignored option.
  std::remove((data + "/RESP.IU.ANMO..BHZ").c_str());
  // A trace whose name begins with a dash, after the end of the options.
  auto t = trace(cosines(ground, 1000, delta), delta, "ANMO", "BHZ");
  t.text(ts::textpos::KNETWK, "IU").write(work + "/-in.sac");
  // And one whose path is longer than the dialogue's 70 characters.
  const std::string deep = work + "/" + std::string(60, 'd');
  ::mkdir(deep.c_str(), 0755);
  // The 60 letters, two slashes and "deep.sac" already make 70 characters, so with the work
  // directory in front the path is longer than that wherever work lies.
  t.write(deep + "/deep.sac");
  // The "--" is needed for "-in.sac", which would otherwise be read as options.
  auto r = cli({"-k", "kept", "-r", "my.resp", "-s", ".v", "--", "-in.sac", deep + "/deep.sac"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ts::file_exists(work + "/-in.sac.v"));
  // Both files hold the same trace, so a path that had any influence on the correction would show
  // here.
  EXPECT_TRUE(ts::read_file(work + "/-in.sac.v") == ts::read_file(deep + "/deep.sac.v"));
  // Each trace has a directory under the one given to -k, named after its file.
  const auto kept = names_in(work + "/kept/-in.sac");
  for (const std::string name : {"specd.", "specr.", "spec."})
    EXPECT_NE(std::find(kept.begin(), kept.end(), name + user), kept.end()) << name;
  for (const char* name : {"RESP.IU.ANMO..BHZ", "SPECTRA.IU.ANMO..BHZ", "SPECTRE.IU.ANMO..BHZ", "transcript"})
    EXPECT_NE(std::find(kept.begin(), kept.end(), name), kept.end()) << name;
}

// The progress line is for a person watching: it is shown only when the
// error stream is a terminal (the other tests read it from a pipe).
TEST_F(CommandLine, ShowsProgressOnATerminal) {
  // The program runs as the child of a pseudo-terminal. The parent reads all it shows there, and
  // only then collects its status.
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, 256, delta));
  trace_file("b.sac", "ANMO", cosines(ground, 256, delta));
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A child of forkpty has all three standard streams on the terminal. Sending its output to
    // /dev/null leaves only the error stream to be read. It leaves by _exit so that the copied
    // test process does not run its own exit handlers; 126 and 127 tell a failed setup from a
    // failed exec.
    if (::chdir(work.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) ::_exit(126);
    ::setenv("SACAUX", ts::sacaux_dir().c_str(), 1);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    ::execl(INSTCOR_BIN, INSTCOR_BIN, "--evalresp", "-j", "1", "-s", ".v", "data/a.sac", "data/b.sac", nullptr);
    ::_exit(127);
  }
  std::string seen;
  char buffer[4096];
  // On Linux a read from the terminal fails once the child has closed its side, so both that and
  // an end of file finish the loop. Reading to the end before waiting keeps the child from
  // blocking on a full terminal buffer.
  ssize_t n;
  while ((n = ::read(terminal, buffer, sizeof buffer)) > 0) seen.append(buffer, static_cast<std::size_t>(n));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(seen.find("instcor: 1 of 2 traces done"), std::string::npos) << seen;
  EXPECT_NE(seen.find("instcor: 2 of 2 traces done"), std::string::npos) << seen;
  // The last bytes return the cursor to the line's start and erase to its end, so no progress text
  // stays on the screen.
  EXPECT_TRUE(seen.ends_with("\r\033[K")) << seen;
}

// Options are judged as a whole before any trace is touched: each case must end with status 2, a
// reason and the usage text, and leave no file or directory.
TEST_F(CommandLine, UsageErrorsChangeNothing) {
  trace_file("a.sac", "ANMO", cosines(ground, 64, delta));
  trace_file("b.sac", "ANMO", cosines(ground, 64, delta));
  ::mkdir((work + "/other").c_str(), 0755);
  // Only this file's name matters: with -d out both a.sac inputs would be written to out/a.sac.
  ts::write_file(work + "/other/a.sac", "");
  // A figure is named after its output with ".svg" added. With -s .c, data/a.sac gives
  // data/a.sac.c, whose figure under --plot data would be data/a.sac.c.svg, the second input. That
  // input does not exist, so the clash must be found from the names alone. Likewise "data/./a.sac"
  // has to be recognised as the input under another spelling.
  const std::vector<std::vector<std::string>> cases = {
      {"data/a.sac"},
      {"-o", "x.sac", "data/a.sac", "data/b.sac"},
      {"-o", "x.sac", "-s", ".c", "data/a.sac"},
      {"-j", "0", "-s", ".c", "data/a.sac"},
      {"-b", "1,2,3", "-s", ".c", "data/a.sac"},
      {"-b", "1,2,3,4,5", "-s", ".c", "data/a.sac"},
      {"-u", "km", "-s", ".c", "data/a.sac"},
      {"--convolve", "-u", "nm", "-s", ".c", "data/a.sac"},
      {"-v", "-q", "-s", ".c", "data/a.sac"},
      {"-o", "data/./a.sac", "data/a.sac"},
      {"-s", "", "data/a.sac"},
      {"-d", "out", "data/a.sac", "other/a.sac"},
      {"--frobnicate", "data/a.sac"},
      {"-s"},
      {"--plot", "figs", "--convolve", "-s", ".c", "data/a.sac"},
      {"--plot", "", "-s", ".c", "data/a.sac"},
      // Figures of one name; a figure in place of a trace, of an output.
      {"--plot", "figs", "-s", ".c", "data/a.sac", "other/a.sac"},
      {"--plot", "data", "-s", ".c", "data/a.sac", "data/a.sac.c.svg"},
      {"--plot", "out", "-d", "out", "data/a.sac", "data/a.sac.svg"},
  };
  for (const auto& args : cases) {
    auto r = cli(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_TRUE(r.err.starts_with("instcor: ")) << r.err;
    EXPECT_NE(r.err.find("\nusage: instcor "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Neither an output nor a directory for outputs or figures may have been created by a refused
  // command.
  EXPECT_EQ(names_in(data), (std::vector<std::string>{"a.sac", "b.sac"}));
  EXPECT_FALSE(ts::file_exists(work + "/out"));
  EXPECT_FALSE(ts::file_exists(work + "/figs"));

  // Help that is asked for goes to the output stream with status 0, unlike the usage text that
  // follows an error.
  auto help = cli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: instcor ")) << help.out;
  EXPECT_EQ(help.err, "");
  auto version = cli({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("instcor (seismo-tools) ")) << version.out;
}

// The working sets of the traces in work must fit the budget: a trace too
// large for it alone is refused with the memory it needs, and the traces
// that fit are corrected beside it.
TEST_F(CommandLine, TraceTooLargeForTheMemoryBudgetFailsAloneWithWhatItNeeds) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("small1.sac", "ANMO", cosines(ground, 1000, delta));
  trace_file("large.sac", "ANMO", cosines(ground, 200000, delta));
  trace_file("small2.sac", "ANMO", cosines(ground, 1000, delta));
  const long long small = instcor::working_set_bytes(1000);
  const long long large = instcor::working_set_bytes(200000);
  // The budget is twice a small working set, so both small traces can be in work together. This
  // makes sure that the large one does not fit even when alone.
  ASSERT_LT(2 * small, large);
  const std::string budget = std::to_string(2 * small);
  auto r = cli({"--memory", budget, "-j", "3", "-b", "0.1,0.2,4,5", "-s", ".m", "data/small1.sac", "data/large.sac",
                "data/small2.sac"});
  EXPECT_EQ(r.status, 1);
  // The need is rounded up to whole MiB: 1048576 bytes give 1, and 1048577 give 2.
  const long long mib = (large + (1 << 20) - 1) >> 20;
  // The whole error stream is compared, so the refusal has to be its only line.
  EXPECT_EQ(r.err, "instcor: data/large.sac: not corrected: not enough memory for 200000 samples (needs " +
                       std::to_string(mib) + " MiB)\n");
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_TRUE(lines[0].starts_with("data/small1.sac data/small1.sac.m nm/s ")) << r.out;
  EXPECT_TRUE(lines[1].starts_with("data/small2.sac data/small2.sac.m nm/s ")) << r.out;
  EXPECT_EQ(lines[2], "2 corrected, 1 failed");
  EXPECT_TRUE(ts::file_exists(data + "/small1.sac.m"));
  EXPECT_TRUE(ts::file_exists(data + "/small2.sac.m"));
  EXPECT_FALSE(ts::file_exists(data + "/large.sac.m"));

  // A figure is drawn from copies of both traces and of four curves: a
  // budget that holds the correction alone does not hold it with a figure.
  const long long drawn = instcor::working_set_bytes(1000, true);
  ASSERT_LT(small, drawn);
  // The budget equals the need exactly, which must be enough; the same budget must then refuse the
  // run that also draws a figure.
  const std::string just_enough = std::to_string(small);
  auto plain = cli({"--memory", just_enough, "-b", "0.1,0.2,4,5", "-s", ".n", "data/small1.sac"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  auto plotted = cli({"--memory", just_enough, "-b", "0.1,0.2,4,5", "-s", ".p", "--plot", "figs", "data/small1.sac"});
  EXPECT_EQ(plotted.status, 1);
  EXPECT_EQ(plotted.err, "instcor: data/small1.sac: not corrected: not enough memory for 1000 samples (needs " +
                             std::to_string((drawn + (1 << 20) - 1) >> 20) + " MiB)\n");

  // With the budget of the default the same trace is corrected.
  auto roomy = cli({"-b", "0.1,0.2,4,5", "-s", ".m", "data/large.sac"});
  EXPECT_EQ(roomy.status, 0) << roomy.err;

  // Zero, a negative number, an unknown suffix, a fraction and an empty text are all errors of
  // usage, not budgets too small for the trace, and so give status 2 instead of 1.
  for (const char* size : {"0", "-5", "12X", "1.5G", ""}) {
    auto bad = cli({"--memory", size, "-s", ".m", "data/small1.sac"});
    EXPECT_EQ(bad.status, 2) << size;
    EXPECT_TRUE(bad.err.starts_with("instcor: --memory needs a size")) << bad.err;
  }
}

// Two traces of one file name in different directories keep their scratch
// files apart, and -v shows each transcript with the answers in it.
TEST_F(CommandLine, KeptScratchOfTracesOfOneFileNameStayApart) {
  // The two stations have different responses, so scratch files that were mixed up would show in
  // the names and transcripts found below.
  seismometer("ANMO", 1500.0, 0.2);
  seismometer("COLA", 1500.0, 0.4);
  ::mkdir((data + "/a").c_str(), 0755);
  ::mkdir((data + "/b").c_str(), 0755);
  trace_file("a/x.sac", "ANMO", cosines(ground, 1000, delta));
  trace_file("b/x.sac", "COLA", cosines(ground, 1000, delta));
  for (const auto& [dir, station] : {std::pair{"a", "ANMO"}, std::pair{"b", "COLA"}}) {
    const std::string resp = "RESP.IU." + std::string(station) + "..BHZ";
    // A response is looked for beside its trace or in the working directory, and these traces lie
    // one level below data, so each needs its own copy.
    ts::write_file(data + "/" + dir + "/" + resp, ts::read_file(data + "/" + resp));
  }
  auto r = cli({"-v", "-k", "kept", "-s", ".v", "data/a/x.sac", "data/b/x.sac"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The first trace named keeps the plain file name and the second gets "-2" added, so the
  // directories can be matched to the order of the arguments.
  EXPECT_EQ(names_in(work + "/kept"), (std::vector<std::string>{"x.sac", "x.sac-2"}));
  for (const auto& [dir, station] : {std::pair{"x.sac", "ANMO"}, std::pair{"x.sac-2", "COLA"}}) {
    const auto kept = names_in(work + "/kept/" + dir);
    for (const std::string name : {"specd.", "specr.", "spec."})
      EXPECT_NE(std::find(kept.begin(), kept.end(), name + user), kept.end()) << dir << " " << name;
    EXPECT_NE(std::find(kept.begin(), kept.end(), "SPECTRA.IU." + std::string(station) + "..BHZ"), kept.end())
        << dir;
    EXPECT_NE(ts::read_file(work + "/kept/" + dir + "/transcript").find("response filename: RESP.IU." +
                                                                        std::string(station) + "..BHZ\n"),
              std::string::npos)
        << dir;
  }
  const std::size_t first = r.err.find("==> data/a/x.sac <==\n instcor:\n");
  const std::size_t second = r.err.find("==> data/b/x.sac <==\n instcor:\n");
  ASSERT_NE(first, std::string::npos) << r.err;
  ASSERT_NE(second, std::string::npos) << r.err;
  EXPECT_LT(first, second);
  // The transcript shows the path as the user gave it, not a name from the scratch directory.
  EXPECT_NE(r.err.find("give filename of input seismogram (SAC-format): data/a/x.sac\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(" evalresp ANMO BHZ "), std::string::npos) << r.err;
}

}  // namespace
