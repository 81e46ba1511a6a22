// Rewrites that keep what the user set: permissions, links into an
// archive, and one line on the error stream naming every file that is not
// stamped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/epistamp/stamping_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace stamping;
using testsupport::sac_bytes;
namespace fs = std::filesystem;

// Year, day of year, hour, minute, second and millisecond. The traces begin ten seconds later, at
// 12:30:25.250, so their stamped begin time is 10.
const int origin_2004[6] = {2004, 100, 12, 30, 15, 250};

// stat follows links, so for a link this gives the mode of its target. The mask drops the file
// type and keeps the permission, set-id and sticky bits.
mode_t permissions_of(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A set makes the result independent of the order in which the directory is listed. Comparing it
// whole also exposes a temporary file left behind.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Each test gets a new fixture, and with it a fresh event list and archive. The archive is a
// directory of its own, so a test can tell writing through a link from replacing the link.
class UserFiles : public Stamping {
 protected:
  void SetUp() override { put("event.list", event_list); }
  testsupport::temp_dir archive;
  const sac_bytes input = velocity_trace();
  // Built from input, which must therefore be declared first. The end time follows from 100
  // samples half a second apart: 10 + 99 * 0.5 = 59.5.
  const std::string want = stamped(input, origin_2004, 10.0f, 59.5f).bytes();
};

// A file of mode 0444 may still be replaced: the directory allows it.
TEST_F(UserFiles, PermissionBitsAreKept) {
  input.write(path("private.sac"));
  input.write(path("readonly.sac"));
  ::chmod(path("private.sac").c_str(), 0600);
  ::chmod(path("readonly.sac").c_str(), 0444);

  auto r = run({"private.sac", "readonly.sac"});

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(trace_file_of(contents("private.sac")), trace_file_of(want));
  EXPECT_EQ(trace_file_of(contents("readonly.sac")), trace_file_of(want));
  // Both modes differ from the 0644 a new file commonly gets, so a replacement that did not take
  // over the old mode would show here.
  EXPECT_EQ(permissions_of(path("private.sac")), 0600u);
  EXPECT_EQ(permissions_of(path("readonly.sac")), 0444u);
}

TEST_F(UserFiles, LinkIntoAnArchiveStaysALinkAndItsTargetIsStamped) {
  const std::string target = archive.file("IU.COLA.00.BHZ");
  input.write(target);
  ::chmod(target.c_str(), 0640);
  fs::create_symlink(target, path("COLA.sac"));

  auto r = run({"COLA.sac"});

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " writing sac file " + field("COLA.sac") + "\n");
  // is_symlink looks at the link itself. Renaming a new file over COLA.sac would turn the link
  // into a regular file and leave the archive unstamped.
  EXPECT_TRUE(fs::is_symlink(path("COLA.sac")));
  EXPECT_EQ(fs::read_symlink(path("COLA.sac")), target);
  EXPECT_EQ(trace_file_of(contents("COLA.sac")), trace_file_of(want));
  EXPECT_EQ(permissions_of(target), 0640u);
  // The target is the sole entry, so no temporary file remains beside it.
  EXPECT_EQ(names_in(archive.path()), (std::set<std::string>{"IU.COLA.00.BHZ"}));
}

TEST_F(UserFiles, DanglingLinkFailsThatFileOnly) {
  // Creating a link does not need its target to exist.
  fs::create_symlink(archive.file("gone.sac"), path("gone.sac"));
  input.write(path("a.sac"));

  auto r = run({"gone.sac", "a.sac"});

  // One failed file sets the exit status, although the file after it is stamped.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " ERROR reading sac-file: 108\n writing sac file " + field("a.sac") + "\n");
  EXPECT_EQ(r.err, "epistamp: gone.sac: not stamped: file does not exist or cannot be read\n");
  EXPECT_TRUE(fs::is_symlink(path("gone.sac")));
  // Opening the dangling link for writing with creation allowed would make gone.sac here.
  EXPECT_TRUE(names_in(archive.path()).empty());
  EXPECT_EQ(trace_file_of(contents("a.sac")), trace_file_of(want));
}

// A file-size limit of 4 blocks (2048 or 4096 bytes), set in the child: the
// log and the small trace fit, the large one reached through the link
// cannot be written.
TEST_F(UserFiles, FailedWriteThroughALinkLeavesTargetAndLinkAsTheyWere) {
  const std::string target = archive.file("big.sac");
  // 1100 samples of 4 bytes after the 632-byte header make 5032 bytes, over the limit for either
  // block size; the 10 samples of the small trace make 672.
  const std::string big = velocity_trace(1100).bytes();
  testsupport::write_file(target, big);
  fs::create_symlink(target, path("big.sac"));
  const sac_bytes small = velocity_trace(10);
  small.write(path("a.sac"));
  testsupport::run_options o;
  // The word after the script becomes $0 and the file names become $@. exec puts the program in
  // the shell's place under the same limit, so its exit status is the one seen here.
  o.args = {"-c", "ulimit -f 4 && exec \"$0\" \"$@\"", EPISTAMP_BIN, "big.sac", "a.sac"};
  o.cwd = dir.path();
  o.set_env = {{"SACAUX", testsupport::sacaux_dir()}};

  auto r = testsupport::run_program("/bin/sh", o);

  // Writing past the limit raises SIGXFSZ, which by default ends the process. Status 1, the
  // message and the stamped second file all need the program to survive that signal and see the
  // write fail.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " writing sac file " + field("big.sac") + "\n ERROR writing sac-file: 115\n" +
                       " writing sac file " + field("a.sac") + "\n");
  EXPECT_EQ(r.err, "ERROR 115: error writing file: big.sac\n"
                   "epistamp: big.sac: not stamped: write failed: File too large\n");
  EXPECT_EQ(fs::read_symlink(path("big.sac")), target);
  // Compared byte for byte, so a target truncated or partly overwritten before the failure is
  // caught.
  EXPECT_EQ(testsupport::read_file(target), big);
  EXPECT_EQ(names_in(archive.path()), (std::set<std::string>{"big.sac"}));
  // Ten samples end at 10 + 9 * 0.5 = 14.5.
  EXPECT_EQ(trace_file_of(contents("a.sac")),
            trace_file_of(stamped(small, origin_2004, 10.0f, 14.5f).bytes()));
}

// epistamp *.BHZ in a directory of traces and their response files: the
// response file and evalresp's spectrum are passed over with a note, and
// the run succeeds; a file of that name that is a trace is stamped.
TEST_F(UserFiles, ResponseFilesAndSpectraAmongTheTracesArePassedOver) {
  const std::string resp = testsupport::read_file(testsupport::source_dir() + "/examples/data/RESP.IU.COLA.00.BHZ");
  put("RESP.IU.COLA.00.BHZ", resp);
  put("SPECTRA.IU.COLA.00.BHZ", "  1.000000E-02  3.500000E+08  -9.000000E+01\n");
  input.write(path("IU.COLA.00.BHZ"));
  // A trace under a response file's name: the content has to decide, not the prefix.
  input.write(path("RESP.IU.ANMO.00.BHZ"));

  auto r = run({"IU.COLA.00.BHZ", "RESP.IU.ANMO.00.BHZ", "RESP.IU.COLA.00.BHZ", "SPECTRA.IU.COLA.00.BHZ"});

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " writing sac file " + field("IU.COLA.00.BHZ") + "\n writing sac file " +
                       field("RESP.IU.ANMO.00.BHZ") + "\n");
  EXPECT_EQ(r.err,
            "epistamp: RESP.IU.COLA.00.BHZ: skipped: a response file, not a trace\n"
            "epistamp: SPECTRA.IU.COLA.00.BHZ: skipped: a response file, not a trace\n");
  EXPECT_EQ(contents("RESP.IU.COLA.00.BHZ"), resp);
  EXPECT_EQ(trace_file_of(contents("IU.COLA.00.BHZ")), trace_file_of(want));
  EXPECT_EQ(trace_file_of(contents("RESP.IU.ANMO.00.BHZ")), trace_file_of(want));
  // Files passed over leave no block in the log. The last field is the begin time less the origin,
  // 25.250 - 15.250 = 10.0.
  EXPECT_EQ(log(), run_lines() +
                       log_block("IU.COLA.00.BHZ", "2004 100 12 30 25 250", "2004 100 12 30 15 250", "10.0") +
                       log_block("RESP.IU.ANMO.00.BHZ", "2004 100 12 30 25 250", "2004 100 12 30 15 250", "10.0"));
}

TEST_F(UserFiles, EveryFileNotStampedIsNamedWithItsCause) {
  input.write(path("a.sac"));
  sac_bytes last_year = velocity_trace();
  // The year alone is changed, to differ from the event's 2004.
  last_year.integer(word::NZYEAR, 2002);
  const std::string last_year_bytes = last_year.bytes();
  put("2002.sac", last_year_bytes);

  // The two failing files come first, so stamping a.sac shows that the run goes on after each kind
  // of failure.
  auto r = run({"missing.sac", "2002.sac", "a.sac"});

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " ERROR reading sac-file: 108\n ERROR: unequal years\n writing sac file " +
                       field("a.sac") + "\n");
  // The lines on standard output give a cause without a file name; these pair the two, in argument
  // order.
  EXPECT_EQ(r.err,
            "epistamp: missing.sac: not stamped: file does not exist or cannot be read\n"
            "epistamp: 2002.sac: not stamped: unequal years\n");
  EXPECT_EQ(contents("2002.sac"), last_year_bytes);
  EXPECT_FALSE(testsupport::file_exists(path("missing.sac")));
  EXPECT_EQ(trace_file_of(contents("a.sac")), trace_file_of(want));
}

struct file_type_case {
  const char* what;
  int iftype;
};
// googletest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const file_type_case& c, std::ostream* os) { *os << c.what; }

// Derives from Stamping directly, so the test writes the event list itself.
class NotATimeSeries : public Stamping, public testing::WithParamInterface<file_type_case> {};

// A spectrum or x-y pair has a second data section; stamping it as a time
// series would drop it.
TEST_P(NotATimeSeries, IsLeftUntouched) {
  sac_bytes spectrum = velocity_trace(8);
  spectrum.integer(word::IFTYPE, GetParam().iftype);
  std::string bytes = spectrum.bytes();
  // Everything after the 632-byte header is repeated: 8 samples are 32 bytes, and the file grows
  // from 664 to 696.
  bytes += bytes.substr(632);  // the second section
  put("spectrum.sac", bytes);
  put("event.list", event_list);

  auto r = run({"spectrum.sac"});

  EXPECT_EQ(r.status, 1);
  // The refusal comes before the line that announces writing.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "epistamp: spectrum.sac: not stamped: not a time series\n");
  EXPECT_EQ(contents("spectrum.sac"), bytes);
  EXPECT_EQ(log(), run_lines());
}

INSTANTIATE_TEST_SUITE_P(FileTypes, NotATimeSeries,
                         testing::Values(file_type_case{"RealImaginary", 2},
                                         file_type_case{"AmplitudePhase", 3},
                                         file_type_case{"XY", 4}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
