/*
 * Runs the tracehdr program as a user would and checks what it lists, the statistics of -s, its
 * usage and version texts, and how it reports files it cannot read. Most tests write small traces
 * with known values to a temporary directory, pass their paths to the helper and compare status,
 * standard output and standard error. The last tests feed the bytes through standard input and
 * also limit the peak memory, since the length of a stream is not known beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testsupport::run_options;
using testsupport::run_result;
using testsupport::sac_bytes;
namespace word = testsupport::word;

// The listing never needs the trace-file layer's message file.
run_result tracehdr(std::vector<std::string> args) {
  run_options o;
  o.args = std::move(args);
  o.unset_env = {"SACAUX"};
  return testsupport::run_program(TRACEHDR_BIN, o);
}

TEST(Tracehdr, ListsTheDefinedFieldsInHeaderOrderInEitherByteOrder) {
  testsupport::temp_dir dir;
  sac_bytes file({1, 2, 3, 4}, 0.5f, -1.5f);
  file.real(word::USER6, 0.1f).integer(word::IDEP, 200).text(testsupport::textpos::KSTNM, "AB");
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    std::string path = dir.file(big_endian ? "be.sac" : "le.sac");
    file.write(path, big_endian);
    run_result r = tracehdr({path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // E is the time of the last of 4 samples: -1.5 + 3 * 0.5 = 0.0. IDEP has the code 200, which
    // has no name, so the number is printed. Undefined fields are left out.
    EXPECT_EQ(r.out, path + "\n"
                     "DELTA = 0.5\n"
                     "B = -1.5\n"
                     "E = 0.0\n"
                     "USER6 = 0.1\n"
                     "NVHDR = 6\n"
                     "NPTS = 4\n"
                     "IFTYPE = ITIME\n"
                     "IDEP = 200\n"
                     "LEVEN = TRUE\n"
                     "LPSPOL = FALSE\n"
                     "LOVROK = TRUE\n"
                     "LCALDA = TRUE\n"
                     "KSTNM = AB\n");
  }
}

TEST(Tracehdr, EveryFieldOptionShowsUndefinedFieldsToo) {
  testsupport::temp_dir dir;
  sac_bytes({1}, 1.0f).write(dir.file("a.sac"));
  run_result r = tracehdr({"-a", dir.file("a.sac")});
  EXPECT_EQ(r.status, 0);
  // The newline on both sides makes each entry match a whole line, so NPTS = 10 would not pass for
  // NPTS = 1.
  for (const char* line : {"\nDEPMIN = -12345.0\n", "\nT0 = -12345.0\n", "\nNZYEAR = -12345\n",
                           "\nIZTYPE = -12345\n", "\nKEVNM = -12345\n", "\nNPTS = 1\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  // The expected text has 16 characters, newlines included. Finding it at the very end shows that
  // KINST closes the listing.
  EXPECT_EQ(r.out.substr(r.out.size() - 16), "\nKINST = -12345\n");
}

TEST(Tracehdr, StatisticsOptionGivesExtremesWithTheirTimesAndThePeak) {
  testsupport::temp_dir dir;
  // With B = 10 and a step of 0.5, the sample -7 at index 1 falls at 10.5 s and 5 at index 3 at
  // 11.5 s. The mean is (1 - 7 + 3 + 5) / 4 = 0.5. The peak is the largest absolute value, so here
  // it belongs to the minimum.
  sac_bytes({1, -7, 3, 5}, 0.5f, 10.0f).write(dir.file("a.sac"), true);
  run_result r = tracehdr({"-s", dir.file("a.sac")});
  EXPECT_EQ(r.status, 0);
  std::string tail = "samples: 4\n"
                     "minimum = -7.0 at 10.5 s\n"
                     "maximum = 5.0 at 11.5 s\n"
                     "mean = 0.5\n"
                     "peak amplitude = 7.0 at 10.5 s\n";
  // Stops the test when the output is too short; the unsigned subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST(Tracehdr, RealSeismogramHeader) {
  run_result r = tracehdr({testsupport::source_dir() + "/examples/data/IU.COLA.00.BHZ"});
  EXPECT_EQ(r.status, 0);
  for (const char* line : {"\nDELTA = 0.1\n", "\nNZYEAR = 2013\n", "\nNZJDAY = 144\n",
                           "\nNPTS = 222000\n", "\nIDEP = IUNKN\n", "\nLEVEN = TRUE\n",
                           "\nKSTNM = COLA\n", "\nKCMPNM = BHZ\n", "\nKNETWK = IU\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

TEST(Tracehdr, UnreadableFilesAreNamedAndTheOthersStillListed) {
  testsupport::temp_dir dir;
  sac_bytes({1}, 1.0f).write(dir.file("good.sac"));
  // 700 bytes are more than the 632 of a header, so this file fails for its content and not for
  // its length.
  testsupport::write_file(dir.file("text.sac"), std::string(700, 'x'));
  std::string truncated = sac_bytes({1, 2, 3}, 1.0f).bytes();
  // Drops the 4 bytes of the last sample, leaving a valid header that promises one sample more
  // than the file holds.
  testsupport::write_file(dir.file("cut.sac"), truncated.substr(0, truncated.size() - 4));

  run_result r = tracehdr(
      {dir.file("missing.sac"), dir.file("good.sac"), dir.file("text.sac"), dir.file("cut.sac")});
  EXPECT_EQ(r.status, 1);
  // rfind from position 0 can match only at the start, so nothing may be printed for missing.sac
  // before the good file. The messages below come in the order of the arguments.
  EXPECT_EQ(r.out.rfind(dir.file("good.sac") + "\nDELTA = 1.0\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "tracehdr: " + dir.file("missing.sac") + ": cannot be opened or read\n" +
                       "tracehdr: " + dir.file("text.sac") +
                       ": not in sac format, nor byteswapped sac format.\n" +
                       "tracehdr: " + dir.file("cut.sac") +
                       ": file is shorter than its header and data\n");
}

TEST(Tracehdr, MissingFilesOrUnknownOptionsGiveTheUsage) {
  testsupport::temp_dir dir;
  sac_bytes({1}, 1.0f).write(dir.file("a.sac"));
  // No arguments at all, an option without a file, and an unknown option with a readable file,
  // which must still not be listed.
  const std::vector<std::vector<std::string>> cases = {{}, {"-a"}, {"-x", dir.file("a.sac")}};
  for (const auto& args : cases) {
    run_result r = tracehdr(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "usage: tracehdr [-a] [-s] [-f NAME,...] [--json] [-c NAME=VALUE]... [--] FILE...\n       tracehdr --plot FIGURE.svg TRACE\n");
  }
}

// Usage that was asked for goes to standard output with status 0. The same text after a mistake
// goes to standard error with status 2.
TEST(Tracehdr, HelpAndVersionAnswerOnStandardOutput) {
  for (const char* option : {"-h", "--help"}) {
    run_result r = tracehdr({option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "usage: tracehdr [-a] [-s] [-f NAME,...] [--json] [-c NAME=VALUE]... [--] FILE...\n       tracehdr --plot FIGURE.svg TRACE\n");
  }
  for (const char* option : {"-V", "--version"}) {
    run_result r = tracehdr({option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "tracehdr (seismo-tools) " SEISMO_TOOLS_VERSION "\n");
  }
}

TEST(Tracehdr, DoubleDashEndsTheOptions) {
  testsupport::temp_dir dir;
  sac_bytes({1}, 1.0f).write(dir.file("-a"));
  run_options o;
  // The file is named by the bare "-a" from within its directory. A full path would not begin with
  // a dash and would test nothing about "--".
  o.args = {"--", "-a"};
  o.cwd = dir.path();
  run_result r = testsupport::run_program(TRACEHDR_BIN, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("-a\nDELTA = 1.0\n", 0), 0u) << r.out;
}

// A header read from a pipe promises samples that may never come: the
// reader takes them as they arrive, so a promise of 2^31 - 1 samples costs
// no memory and a stream that ends early fails as a short file does.
run_result tracehdr_on_pipe(const std::string& bytes) {
  run_options o;
  o.args = {"-s", "/dev/stdin"};
  o.input = bytes;
  o.unset_env = {"SACAUX"};
  return testsupport::run_program(TRACEHDR_BIN, o);
}

// 256 MiB in units of KB. The promised 2^31 - 1 samples of 4 bytes would need about 8 GiB, so
// reserving them all in advance and filling them would go far beyond it.
constexpr long bounded_memory_kb = 256 * 1024;

TEST(TracehdrOnPipe, PromiseOfMoreSamplesThanArriveIsAShortFileWithoutTheMemory) {
  sac_bytes promise({1, 2, 3}, 1.0f);
  promise.integer(word::NPTS, 2147483647);
  for (bool paired : {false, true}) {
    SCOPED_TRACE(paired ? "two sections" : "one section");
    // The change stays in promise, so the case with one section has to run first.
    if (paired) promise.integer(word::IFTYPE, 2);  // IRLIM
    run_result r = tracehdr_on_pipe(promise.bytes());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tracehdr: /dev/stdin: file is shorter than its header and data\n");
    EXPECT_LT(r.peak_memory_kb, bounded_memory_kb);
  }
}

TEST(TracehdrOnPipe, WholeTraceLongerThanOneChunkIsReadToItsLastSample) {
  // The step is 1 and the trace starts at 0, so a sample's time equals its index. With the minimum
  // and maximum on either side of the chunk border, a sample lost or repeated before them would
  // move their times. The last sample, 5.0, stays below the maximum.
  std::vector<float> samples(1500000, 1.0f);
  samples[1048575] = -4.0f;  // the last sample of the first chunk
  samples[1048576] = 6.0f;   // the first of the second
  samples.back() = 5.0f;
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    run_result r = tracehdr_on_pipe(sac_bytes(samples, 1.0f).bytes(big_endian));
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : {"\nsamples: 1500000\n", "\nminimum = -4.0 at 1048575.0 s\n",
                             "\nmaximum = 6.0 at 1048576.0 s\n"})
      EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // The samples themselves take only 6 MB, so the limit leaves ample room for the buffers of a
    // normal read.
    EXPECT_LT(r.peak_memory_kb, bounded_memory_kb);
  }
}

}  // namespace
