/*
 * Runs the tracehdr program on miniSEED files and checks that each readable channel is listed as a
 * SAC trace would be, that a change is refused, and that --plot accepts a file with one channel
 * only. records() makes one continuous stretch of a channel, and two_channels() joins three of
 * them into a file with one good channel and one with a gap. Each test writes such bytes to a
 * temporary directory and checks the program's output, messages or files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mseedio/miniseed_writer.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::channel_block;
using testsupport::miniseed_records;
using testsupport::run_result;

run_result tracehdr(std::vector<std::string> args) {
  testsupport::run_options o;
  o.args = std::move(args);
  o.unset_env = {"SACAUX"};
  return testsupport::run_program(TRACEHDR_BIN, o);
}

// The start has 456700 microseconds, finer than a SAC reference time can hold. NZMSEC takes 456
// and the remaining 0.7 ms must appear as B = 7e-04.
const std::int64_t t0 = testsupport::utc_time(2024, 100, 1, 2, 3, 456700);

std::string records(std::string station, std::string location, std::int64_t start, int count) {
  std::vector<double> samples;
  // A repeating ramp from -8 to 8.
  for (int i = 0; i < count; ++i) samples.push_back(i % 17 - 8);
  return miniseed_records(
      channel_block{"XX", std::move(station), std::move(location), "BHZ", start, 20, samples});
}

// XX.ONE.00.BHZ reads; XX.TWO..BHZ has a gap of 10 s.
std::string two_channels() {
  // 300 samples at 20 per second cover 15 s, so the next sample is due at t0 + 15 s. The third
  // stretch starts at t0 + 25 s, which leaves the gap of 10 s.
  return records("ONE", "00", t0, 300) + records("TWO", "", t0, 300) +
         records("TWO", "", t0 + 25000000, 300);
}

TEST(TracehdrMiniseed, ListsEachChannelAsATraceAndReportsTheOneThatFails) {
  testsupport::temp_dir dir;
  const std::string path = dir.file("day.mseed");
  testsupport::write_file(path, two_channels());
  run_result r = tracehdr({path});
  EXPECT_EQ(r.status, 1);
  // E is B plus 299 intervals of 0.05 s: 0.0007 + 14.95 = 14.9507.
  EXPECT_EQ(r.out, path + ":XX.ONE.00.BHZ\n"
                   "DELTA = 0.05\n"
                   "B = 7e-04\n"
                   "E = 14.9507\n"
                   "NZYEAR = 2024\n"
                   "NZJDAY = 100\n"
                   "NZHOUR = 1\n"
                   "NZMIN = 2\n"
                   "NZSEC = 3\n"
                   "NZMSEC = 456\n"
                   "NVHDR = 6\n"
                   "NPTS = 300\n"
                   "IFTYPE = ITIME\n"
                   "IDEP = IUNKN\n"
                   "IZTYPE = IB\n"
                   "LEVEN = TRUE\n"
                   "LPSPOL = FALSE\n"
                   "LOVROK = TRUE\n"
                   "LCALDA = TRUE\n"
                   "KSTNM = ONE\n"
                   "KHOLE = 00\n"
                   "KCMPNM = BHZ\n"
                   "KNETWK = XX\n");
  // The gap is dated at the first missing sample, 15 s after the start at 01:02:03.456700. Day 100
  // of 2024 is 9 April.
  EXPECT_EQ(r.err, "tracehdr: " + path +
                       ":XX.TWO..BHZ: gap of 10 s at 2024-04-09T01:02:18.456700\n");

  run_result fields = tracehdr({"-f", "KSTNM,NPTS", path});
  // The channel with the gap adds no line here either.
  EXPECT_EQ(fields.out, path + ":XX.ONE.00.BHZ\tONE\t300\n");
}

// KSTNM=OTHER is a valid change, so the refusal concerns the file and gives status 1, not the 2 of
// a bad argument.
TEST(TracehdrMiniseed, RefusesToChangeAMiniseedFileAndLeavesItWhole) {
  testsupport::temp_dir dir;
  const std::string path = dir.file("day.mseed");
  const std::string bytes = two_channels();
  testsupport::write_file(path, bytes);
  run_result r = tracehdr({"-c", "KSTNM=OTHER", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tracehdr: " + path + ": a miniSEED file cannot be changed, only SAC files can\n");
  EXPECT_EQ(testsupport::read_file(path), bytes);
}

TEST(TracehdrMiniseed, DrawsTheTraceOfAOneChannelFile) {
  testsupport::temp_dir dir;
  testsupport::write_file(dir.file("one.mseed"), records("ONE", "00", t0, 300));
  testsupport::write_file(dir.file("two.mseed"), two_channels());
  run_result drawn = tracehdr({"--plot", dir.file("one.svg"), dir.file("one.mseed")});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_NE(testsupport::read_file(dir.file("one.svg")).find("<svg"), std::string::npos);

  run_result refused = tracehdr({"--plot", dir.file("two.svg"), dir.file("two.mseed")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "tracehdr: " + dir.file("two.mseed") +
                             ": holds 2 channels; --plot draws one trace\n");
  // A refused plot must not leave a figure behind.
  EXPECT_FALSE(testsupport::file_exists(dir.file("two.svg")));
}

}  // namespace
