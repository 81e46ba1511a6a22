// Runs of epistamp in which an event list, the log or a trace fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>

#include "tests/epistamp/stamping_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace stamping;
using testsupport::sac_bytes;

// Runs epistamp as a child process under conditions that make it fail, and compares exit status,
// output, log and trace files with exact expectations. Several fixtures do the whole run in SetUp,
// so each test body examines one aspect of a finished run of its own. A bad event list or log ends
// the run with status 2 before any trace; a failing trace or trace layer gives 1. The event of
// event_list has 15.25 seconds, which become the 15 s and 250 ms below.
const int origin_2004[6] = {2004, 100, 12, 30, 15, 250};

TEST_F(Stamping, WithoutEventListOnlyTheMessage) {
  const std::string original = velocity_trace().bytes();
  put("a.sac", original);

  auto r = run({"a.sac"});

  // A missing event is not a failure: status 0 and a message on standard output, unlike a list
  // that exists but cannot be used.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " create \"event.list\" or \"eqinfo (NEIC)\" first\n");
  EXPECT_FALSE(testsupport::file_exists(path("epistamp.log")));
  EXPECT_EQ(contents("a.sac"), original);
}

// One bad list file and the error line expected for it, without the newline. GoogleTest puts what
// into the test name, so it must be unique and without blanks.
struct list_failure {
  const char* what;
  const char* list;
  std::string content;
  std::string message;
};
void PrintTo(const list_failure& c, std::ostream* os) { *os << c.what; }

class UnreadableEventList : public Stamping, public testing::WithParamInterface<list_failure> {
 protected:
  // Just one of the two list files is created, so a case for "eqinfo" reaches that file because no
  // "event.list" takes precedence.
  void SetUp() override {
    put(GetParam().list, GetParam().content);
    put("a.sac", original);
    result = run({"a.sac"});
  }
  const std::string original = velocity_trace().bytes();
  testsupport::run_result result;
};

TEST_P(UnreadableEventList, EndsTheRunWithTheReasonAndStatusTwo) {
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, GetParam().message + "\n");
}

TEST_P(UnreadableEventList, LeavesNoLogAndTheTraceUntouched) {
  EXPECT_FALSE(testsupport::file_exists(path("epistamp.log")));
  EXPECT_EQ(contents("a.sac"), original);
}

// Values are counted from 1: "-35.5 -120.25 3 10.5 2004 100 12 30" holds eight, so the ninth, the
// seconds, is reported. "cannot read" means text that does not parse as the wanted type, such as
// 2004.0 for an integer; "cannot use" means a value that parses but is refused, such as nan, or
// 1e39 and 4e38, which exceed the largest float of about 3.4e38. Columns 19-24 of the bad "eqinfo"
// line are two blanks and 54x9.
INSTANTIATE_TEST_SUITE_P(
    Lists, UnreadableEventList,
    testing::Values(
        list_failure{"EmptyEventList", "event.list", "",
                     "epistamp: cannot read value 1 (latitude, a real number) of \"event.list\""},
        list_failure{"YearWithAFraction", "event.list",
                     "-35.5 -120.25 3 10.5 2004.0 100 12 30 15.25 5.8 6.1 12 13 4 9\n",
                     "epistamp: cannot read value 5 (year, an integer) of \"event.list\""},
        list_failure{"ShortEventList", "event.list", "-35.5 -120.25 3 10.5 2004 100 12 30\n",
                     "epistamp: cannot read value 9 (seconds, a real number) of \"event.list\""},
        list_failure{"LatitudeNotANumber", "event.list",
                     "nan -120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 12 13 4 9\n",
                     "epistamp: cannot use value 1 (latitude) of \"event.list\""},
        list_failure{"LatitudeBeyondTheLargestFloat", "event.list",
                     "1e39 -120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 12 13 4 9\n",
                     "epistamp: cannot use value 1 (latitude) of \"event.list\""},
        list_failure{"DepthInfinite", "event.list",
                     "-35.5 -120.25 3 -inf 2004 100 12 30 15.25 5.8 6.1 12 13 4 9\n",
                     "epistamp: cannot use value 4 (depth) of \"event.list\""},
        list_failure{"MsNotANumber", "event.list",
                     "-35.5 -120.25 3 10.5 2004 100 12 30 15.25 5.8 NaN 12 13 4 9\n",
                     "epistamp: cannot use value 11 (Ms) of \"event.list\""},
        list_failure{"LoggedValueBeyondTheLargestFloat", "event.list",
                     "-35.5 -120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 4e38 13 4 9\n",
                     "epistamp: cannot use value 12 (list value 12) of \"event.list\""},
        list_failure{"EmptyEqinfo", "eqinfo", "", "epistamp: \"eqinfo\" is empty"},
        list_failure{"EqinfoLatitudeNotANumber", "eqinfo",
                     "13/05/24 05:44:49.  54x9N  15322E  5981  83MwSEA OF OKHOTSK\n",
                     "epistamp: cannot read columns 19-24 (latitude) of \"eqinfo\""},
        list_failure{"EqinfoMonth14", "eqinfo",
                     "13/14/24 05:44:49.  5489N  15322E  5981  83MwSEA OF OKHOTSK\n",
                     "epistamp: cannot use month 14 of \"eqinfo\""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Stamping, LogThatCannotBeOpenedEndsRunBeforeAnyTrace) {
  const std::string original = velocity_trace().bytes();
  put("a.sac", original);
  put("event.list", event_list);
  // A directory under the log's name makes the open fail for any user, which removed write
  // permission would not do for root.
  std::filesystem::create_directory(path("epistamp.log"));

  auto r = run({"a.sac"});

  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "epistamp: cannot open \"epistamp.log\" for appending\n");
  EXPECT_EQ(contents("a.sac"), original);
}

struct unreadable_case {
  const char* what;
  bool create;  // a file that is not a trace; otherwise none at all
  int error;
};
void PrintTo(const unreadable_case& c, std::ostream* os) { *os << c.what; }

// Three traces, the middle one missing or not a trace.
class UnreadableTraceAmongThree : public Stamping,
                                  public testing::WithParamInterface<unreadable_case> {
 protected:
  // The unreadable trace stands between two good ones to show that the run goes on. Both good ones
  // have the same bytes, so one expected file serves both.
  void SetUp() override {
    input.write(path("a.sac"));
    input.write(path("c.sac"));
    if (GetParam().create) put("b.sac", junk);
    put("event.list", event_list);
    result = run({"a.sac", "b.sac", "c.sac"});
  }
  const sac_bytes input = velocity_trace();
  // Longer than the 632 bytes of a header, so the file is not simply too short to hold one.
  const std::string junk = std::string(700, 'x');
  testsupport::run_result result;
};

TEST_P(UnreadableTraceAmongThree, TranscriptReportsItsErrorAndTheRunFails) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, " writing sac file " + field("a.sac") + "\n ERROR reading sac-file: " +
                            std::to_string(GetParam().error) + "\n writing sac file " +
                            field("c.sac") + "\n");
}

TEST_P(UnreadableTraceAmongThree, OthersAreStampedAndItIsLeftAlone) {
  // The reference time 12:30:25.250 is 10 s after the origin 12:30:15.250, so begin moves from 0
  // to 10 and end to 10 + 99 x 0.5 = 59.5.
  const std::string want = stamped(input, origin_2004, 10.0f, 59.5f).bytes();
  EXPECT_EQ(trace_file_of(contents("a.sac")), trace_file_of(want));
  EXPECT_EQ(trace_file_of(contents("c.sac")), trace_file_of(want));
  if (GetParam().create)
    EXPECT_EQ(contents("b.sac"), junk);
  else
    EXPECT_FALSE(testsupport::file_exists(path("b.sac")));
}

TEST_P(UnreadableTraceAmongThree, LogHoldsTheBlocksOfTheOthers) {
  // A trace that cannot be read leaves no line in the log, in contrast to one whose write is
  // refused.
  EXPECT_EQ(log(), run_lines() +
                       log_block("a.sac", "2004 100 12 30 25 250", "2004 100 12 30 15 250",
                                 "10.0") +
                       log_block("c.sac", "2004 100 12 30 25 250", "2004 100 12 30 15 250",
                                 "10.0"));
}

INSTANTIATE_TEST_SUITE_P(Traces, UnreadableTraceAmongThree,
                         testing::Values(unreadable_case{"Missing", false, 108},
                                         unreadable_case{"NotATrace", true, 1317}),
                         [](const auto& info) { return std::string(info.param.what); });

// A file-size limit of 4 blocks (2048 or 4096 bytes): the log and the small
// traces fit, the large trace cannot be written.
class RefusedWrite : public Stamping {
 protected:
  // The shell takes the argument after the script as $0 and the rest as $@, so it runs epistamp
  // with the three traces. The limit binds that process and not the test, which writes big.sac
  // itself; exec makes the status that of epistamp. big.sac comes first to show the run going on
  // after it.
  void SetUp() override {
    put("big.sac", big_original);
    small.write(path("a.sac"));
    small.write(path("b.sac"));
    put("event.list", event_list);
    testsupport::run_options o;
    o.args = {"-c", "ulimit -f 4 && exec \"$0\" \"$@\"", EPISTAMP_BIN, "big.sac", "a.sac",
              "b.sac"};
    o.cwd = dir.path();
    o.set_env = {{"SACAUX", testsupport::sacaux_dir()}};
    result = testsupport::run_program("/bin/sh", o);
  }
  // 1100 samples make 632 + 4 x 1100 = 5032 bytes, above the limit with either block size; the 10
  // samples of a small trace make 672.
  const std::string big_original = velocity_trace(1100).bytes();
  const sac_bytes small = velocity_trace(10);
  testsupport::run_result result;
};

TEST_F(RefusedWrite, TranscriptReportsTheRefusalAndGoesOnAndTheRunFails) {
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.out, " writing sac file " + field("big.sac") +
                            "\n ERROR writing sac-file: 115\n" + " writing sac file " +
                            field("a.sac") + "\n writing sac file " + field("b.sac") + "\n");
}

TEST_F(RefusedWrite, KeepsTheOriginalAndStampsTheOthers) {
  EXPECT_EQ(contents("big.sac"), big_original);
  const std::string want = stamped(small, origin_2004, 10.0f, 14.5f).bytes();
  EXPECT_EQ(trace_file_of(contents("a.sac")), trace_file_of(want));
  EXPECT_EQ(trace_file_of(contents("b.sac")), trace_file_of(want));
}

TEST_F(RefusedWrite, LeavesNoScratchFiles) {
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"a.sac", "b.sac", "big.sac", "epistamp.log", "event.list"}));
}

TEST_F(RefusedWrite, LogHoldsABlockForEveryTrace) {
  const std::string time_of_all = "2004 100 12 30 25 250";
  // big.sac has its full block although its file was not changed, so a block alone does not prove
  // a stamp; the transcript and the status tell.
  EXPECT_EQ(log(), run_lines() +
                       log_block("big.sac", time_of_all, "2004 100 12 30 15 250", "10.0") +
                       log_block("a.sac", time_of_all, "2004 100 12 30 15 250", "10.0") +
                       log_block("b.sac", time_of_all, "2004 100 12 30 15 250", "10.0"));
}

struct year_case {
  const char* what;
  int year;
  std::string read_time;
};
void PrintTo(const year_case& c, std::ostream* os) { *os << c.what; }

class UnequalYears : public Stamping, public testing::WithParamInterface<year_case> {};

TEST_P(UnequalYears, LeaveTraceUnchanged) {
  const year_case& c = GetParam();
  sac_bytes input = velocity_trace();
  // Day and time stay the same, so the 2003 trace lies 365 days before the event. A change of year
  // is not refused as such: EventAfterNewYearShiftsByTheTrueDifference in stamping_test.cpp stamps
  // a 2013 trace with a 2014 event.
  input.integer(word::NZYEAR, c.year);
  const std::string original = input.bytes();
  put("a.sac", original);
  put("event.list", event_list);

  auto r = run({"a.sac"});

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " ERROR: unequal years\n");
  EXPECT_EQ(contents("a.sac"), original);
  // The time lines are written before the years are refused; the refusal replaces the shift and
  // coordinate lines and names the trace, which the terminal message does not.
  EXPECT_EQ(log(), run_lines() + time_lines("a.sac", c.read_time, "2004 100 12 30 15 250") + " " +
                       field("a.sac") + ": not stamped: unequal years\n");
}

INSTANTIATE_TEST_SUITE_P(Years, UnequalYears,
                         testing::Values(year_case{"YearBefore", 2003, "2003 100 12 30 25 250"},
                                         year_case{"UndefinedYear", -12345,
                                                   "-12345 100 12 30 25 250"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Stamping, TraceLongerThanBufferIsNotWrittenBack) {
  // Header of 20000001 samples; the samples are a hole in a sparse file.
  constexpr long long samples = 20000001;
  sac_bytes head = velocity_trace(1);
  head.integer(word::NPTS, static_cast<std::int32_t>(samples));
  const std::string header = head.bytes().substr(0, 632);
  put("long.sac", header);
  // The file gets the full size its header claims, 632 + 80000004 bytes, so the sample count is
  // its one oddity.
  std::filesystem::resize_file(path("long.sac"), 632 + 4 * samples);
  put("event.list", event_list);

  auto r = run({"long.sac"});

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " ERROR: more than 20000000 samples, not stamped: " + field("long.sac") + "\n");
  EXPECT_EQ(std::filesystem::file_size(path("long.sac")), 632 + 4 * samples);
  std::ifstream in(path("long.sac"), std::ios::binary);
  std::string first(632, '\0');
  in.read(first.data(), 632);
  EXPECT_EQ(first, header);
  // This trace is refused before its times are logged, unlike one of an unequal year.
  EXPECT_EQ(log(), run_lines());
}

// A copy of epistamp lying neither in its build tree nor in an installed
// prefix has no message file of its own.
TEST_F(Stamping, WithoutSacauxOrAMessageFileOfItsOwnTheTraceLayerEndsRunAfterRunLines) {
  const std::string original = velocity_trace().bytes();
  put("a.sac", original);
  put("event.list", event_list);
  testsupport::temp_dir away;
  testsupport::run_options o;
  o.args = {"a.sac"};
  o.cwd = dir.path();
  // The options are built by hand because run() sets SACAUX; unsetting also drops a value
  // inherited from the environment of the test.
  o.unset_env = {"SACAUX"};

  auto r = testsupport::run_program(testsupport::program_copy(EPISTAMP_BIN, away), o);

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Environmental variable SACAUX not defined.\n");
  EXPECT_EQ(contents("a.sac"), original);
  // The run lines are there, so the log was opened and the event written before the missing
  // variable ended the run.
  EXPECT_EQ(log(), run_lines());
}

}  // namespace
