// Runs of epistamp that stamp their traces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/epistamp/stamping_fixture.h"
#include "tests/geodesy/vincenty.h"
#include "tests/support/test_support.h"

namespace {

using namespace stamping;
using testsupport::sac_bytes;

// Runs epistamp mostly on traces it can stamp and compares status, transcript, log and the
// rewritten file. The expected file is made from the input, by stamped() or by patching words, so
// fields and samples that the stamp must leave alone are checked as well. Behind the numbers is
// one rule, that samples keep their absolute times: the reference time becomes the origin time,
// and begin and end move by the old reference minus the origin.
const int origin_2004[6] = {2004, 100, 12, 30, 15, 250};

// One trace stamped with the event of "event.list".
class EventListStamping : public Stamping {
 protected:
  void SetUp() override {
    input.write(path("a.sac"));
    put("event.list", event_list);
    result = run({"a.sac"});
  }
  const sac_bytes input = velocity_trace();
  testsupport::run_result result;
};

TEST_F(EventListStamping, TranscriptNamesTheFileWrittenAndTheRunSucceeds) {
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, " writing sac file " + field("a.sac") + "\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(EventListStamping, EventGoesIntoTheHeader) {
  // The input has O = 3, EVDP = 33, IDEP = IVEL and LOVROK = 0, so a field the stamp left out
  // would show. The end is 10 + 99 x 0.5 = 59.5.
  EXPECT_EQ(trace_file_of(contents("a.sac")),
            trace_file_of(stamped(input, origin_2004, 10.0f, 59.5f).bytes()));
}

TEST_F(EventListStamping, LogHoldsTheEventAndTheBlockOfTheTrace) {
  EXPECT_EQ(log(), run_lines() + log_block("a.sac", "2004 100 12 30 25 250",
                                           "2004 100 12 30 15 250", "10.0"));
}

// A trace before the stamp (reference, begin), the event's seconds, and the result. The six
// integers run from the year and day of year to the millisecond. Seconds and shift are strings
// because the log is compared as text.
struct shift_case {
  const char* what;
  const char* event_seconds;  // as written in the event list
  const char* logged_seconds;
  int reference[6];
  float begin;
  int origin[6];
  float new_begin, new_end;
  const char* shift;
};
void PrintTo(const shift_case& c, std::ostream* os) { *os << c.what; }

std::string six_integers(const int* v) {
  std::string s;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) s += ' ';
    s += std::to_string(v[i]);
  }
  return s;
}

// A trace whose reference time differs from the origin time by the case's
// amount, stamped with an event at 2004 100 12:30 and the case's seconds.
class ShiftedStamping : public Stamping, public testing::WithParamInterface<shift_case> {
 protected:
  void SetUp() override {
    const int* t = GetParam().reference;
    input.reference_time(t[0], t[1], t[2], t[3], t[4], t[5]);
    input.write(path("a.sac"));
    put("event.list", std::string("-35.5 -120.25 3 10.5 2004 100 12 30 ") +
                          GetParam().event_seconds + " 5.8 6.1 12 13 4 9\n");
    result = run({"a.sac"});
  }
  // GetParam() works in a member initializer because GoogleTest sets the parameter before it
  // constructs the fixture.
  sac_bytes input = velocity_trace(100, 0.5f, GetParam().begin);
  testsupport::run_result result;
};

TEST_P(ShiftedStamping, TranscriptNamesTheFileWritten) {
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, " writing sac file " + field("a.sac") + "\n");
}

TEST_P(ShiftedStamping, BeginAndEndKeepAbsoluteTimes) {
  const shift_case& c = GetParam();
  EXPECT_EQ(trace_file_of(contents("a.sac")),
            trace_file_of(stamped(input, c.origin, c.new_begin, c.new_end).bytes()));
}

TEST_P(ShiftedStamping, LogGivesBothTimesAndTheShift) {
  const shift_case& c = GetParam();
  EXPECT_EQ(log(), run_lines(std::string(" -35.5 -120.25 3.0 10.5 2004 100 12 30 ") +
                             c.logged_seconds + " 5.8 6.1 12.0 13.0 4 9\n") +
                       log_block("a.sac", six_integers(c.reference), six_integers(c.origin),
                                 c.shift));
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, ShiftedStamping,
    testing::Values(
        shift_case{"SameTime", "15.25", "15.25", {2004, 100, 12, 30, 15, 250}, 2.0f,
                   {2004, 100, 12, 30, 15, 250}, 2.0f, 51.5f, "0.0"},
        shift_case{"TraceStartsBeforeTheEvent", "15.25", "15.25", {2004, 100, 12, 29, 50, 500},
                   1.5f, {2004, 100, 12, 30, 15, 250}, -23.25f, 26.25f, "-24.75"},
        shift_case{"OneDayLater", "15.25", "15.25", {2004, 101, 12, 30, 15, 250}, 0.0f,
                   {2004, 100, 12, 30, 15, 250}, 86400.0f, 86449.5f, "86400.0"},
        shift_case{"SecondsJustBelow13Give1000Ms", "12.9996", "12.9996",
                   {2004, 100, 12, 30, 13, 0}, 0.5f, {2004, 100, 12, 30, 12, 1000}, 0.5f, 50.0f,
                   "0.0"}),
    [](const auto& info) { return std::string(info.param.what); });

// A trace that starts ten minutes before New Year, stamped with an event
// five minutes after it: the shift is the true difference, so the first
// and the last sample keep their absolute times.
TEST_F(Stamping, EventAfterNewYearShiftsByTheTrueDifference) {
  sac_bytes input = velocity_trace(100, 0.5f, 0.0f);
  input.reference_time(2013, 365, 23, 50, 0, 0);
  input.write(path("a.sac"));
  put("event.list", "-35.5 -120.25 3 10.5 2014 1 0 5 0.0 5.8 6.1 12 13 1 1\n");

  auto r = run({"a.sac"});

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " writing sac file " + field("a.sac") + "\n");
  const std::string out = contents("a.sac");
  EXPECT_EQ(log(), run_lines(" -35.5 -120.25 3.0 10.5 2014 1 0 5 0.0 5.8 6.1 12.0 13.0 1 1\n") +
                       log_block("a.sac", "2013 365 23 50 0 0", "2014 1 0 5 0 0", "-900.0"));
  // Seconds from the start of 2013 (not a leap year) of each reference time.
  const double old_reference = 364 * 86400.0 + 23 * 3600.0 + 50 * 60.0;
  // All 365 days of 2013 have passed on day 1 of 2014, while day 365 has 364 before it. The
  // difference is 31535400 - 31536300 = -900 s, the expected shift.
  const double new_reference = 365 * 86400.0 + 5 * 60.0;
  const double new_begin = testsupport::real_at(out, 4 * word::B);
  const double new_end = testsupport::real_at(out, 4 * word::E);
  EXPECT_EQ(new_reference + new_begin, old_reference + 0.0);
  EXPECT_EQ(new_reference + new_end, old_reference + 99 * 0.5);
  const int origin[6] = {2014, 1, 0, 5, 0, 0};
  EXPECT_EQ(trace_file_of(out), trace_file_of(stamped(input, origin, -900.0f, -850.5f).bytes()));
}

// The bundled record of the 2013 Sea of Okhotsk earthquake at COLA, stamped
// with its event from "eqinfo".
class RealTraceStamping : public Stamping {
 protected:
  void SetUp() override {
    put("COLA.BHZ", original);
    put("eqinfo", testsupport::read_file(data + "eqinfo"));
    result = run({"COLA.BHZ"});
  }
  // Must be declared before original, whose initializer uses it: members are initialized in the
  // order of their declaration.
  const std::string data = testsupport::source_dir() + "/examples/data/";
  const std::string original = testsupport::read_file(data + "IU.COLA.00.BHZ");
  testsupport::run_result result;
};

TEST_F(RealTraceStamping, TranscriptNamesTheFileWritten) {
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, " writing sac file " + field("COLA.BHZ") + "\n");
}

TEST_F(RealTraceStamping, FileIsTheOriginalWithTheStampAtThePublishedWords) {
  // B = 0.000538 + (9.019 - 289) s, E = B + 221999 x 0.1 s.
  std::string expected = original;
  // Overwrites the four bytes of one header word in machine order. The value must have a 4-byte
  // type: a double literal, without the f suffix, would store half of its eight bytes.
  auto put_word = [&expected](int word, auto value) {
    std::memcpy(expected.data() + 4 * word, &value, 4);
  };
  const int origin[6] = {2013, 144, 5, 44, 49, 0};
  for (int i = 0; i < 6; ++i) put_word(word::NZYEAR + i, origin[i]);
  put_word(word::O, 0.0f);
  // 9.019 and 289 are seconds after 05:40:00: the old reference is 5 40 9 19, and the origin 5 44
  // 49 is 4 x 60 + 49.
  put_word(word::B, -279.98044f);
  put_word(word::E, 21919.92f);
  put_word(word::IZTYPE, IO);
  put_word(word::IDEP, IUNKN);
  put_word(word::EVLA, 54.89f);
  put_word(word::EVLO, 153.22f);
  put_word(word::EVDP, 598.1f);
  put_word(word::EVEL, -12345.0f);
  // Magnitudes the event lacks are written as 0, not as the undefined value -12345; the one it
  // has, 8.3, goes to USER7.
  put_word(USER8, 0.0f);
  put_word(USER9, 0.0f);
  put_word(USER7, 8.3f);
  put_word(word::USER6, 0.0f);
  put_word(word::LCALDA, 1);
  put_word(word::LOVROK, 1);
  put_word(word::LEVEN, 1);
  put_word(word::IFTYPE, ITIME);
  // The geometry on the ellipsoid, from the coordinates as stored.
  const std::string stamped_file = contents("COLA.BHZ");
  const vincenty::inverse_result v = vincenty::inverse(54.89f, 153.22f, 64.8736f, -147.8616f);
  // Kilometres, and angles from 0 to 360. Adding 360 before fmod lifts a negative angle: -30 gives
  // 330. The back azimuth needs another 180, as it points from the station to the event: 30 + 540
  // leaves 210.
  const double geometry[4][2] = {{v.metres / 1000, 1e-3},
                                 {std::fmod(v.azimuth1 + 360, 360), 1e-4},
                                 {std::fmod(v.azimuth2 + 540, 360), 1e-4},
                                 {v.sigma_degrees, 1e-5}};
  for (int i = 0; i < 4; ++i) {
    const float value = testsupport::real_at(stamped_file, 4 * (DIST + i));
    EXPECT_NEAR(value, geometry[i][0], geometry[i][1]) << "word " << DIST + i;
    // Once within tolerance, the program's own value goes into the expected file, so the exact
    // comparison below covers the rest of the file without failing on a last bit here.
    put_word(DIST + i, value);
  }
  EXPECT_NEAR(testsupport::real_at(stamped_file, 4 * GCARC), 30.01, 0.01);
  EXPECT_EQ(trace_file_of(stamped_file), trace_file_of(expected));
}

TEST_F(RealTraceStamping, LogHoldsTheCatalogueEventAndTheShift) {
  // The values after the seconds read 0.0 although 8.3 goes into USER7, so this line does not show
  // the magnitude. The shift is 9.019 - 289 = -279.981.
  EXPECT_EQ(log(), run_lines(" 54.89 153.22 0.0 598.1 2013 144 5 44 49.0 0.0 0.0 0.0 0.0 5 24\n") +
                       log_block("COLA.BHZ", "2013 144 5 40 9 19", "2013 144 5 44 49 0",
                                 "-279.981", "54.89 153.22 598.1"));
}

TEST_F(Stamping, BigEndianTraceComesBackInMachineOrderWithSameValues) {
  const sac_bytes input = velocity_trace();
  input.write(path("a.sac"), /*big_endian=*/true);
  put("event.list", event_list);

  auto r = run({"a.sac"});

  EXPECT_EQ(r.status, 0) << r.err;
  // The expected file is in machine order, so header and samples must both have been swapped to
  // match it.
  EXPECT_EQ(trace_file_of(contents("a.sac")), trace_file_of(stamped(input, origin_2004, 10.0f, 59.5f).bytes()));
}

TEST_F(Stamping, TwoRunsLeaveTwoBlocksAndTheSecondShiftsByZero) {
  const sac_bytes input = velocity_trace();
  input.write(path("a.sac"));
  put("event.list", event_list);

  auto first = run({"a.sac"});
  const std::string after_first = contents("a.sac");
  auto second = run({"a.sac"});

  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(second.status, 0) << second.err;
  // The first stamp made the reference time equal to the origin, so the second computes a shift of
  // 0 and reproduces the file byte for byte.
  EXPECT_EQ(contents("a.sac"), after_first);
  EXPECT_EQ(trace_file_of(after_first), trace_file_of(stamped(input, origin_2004, 10.0f, 59.5f).bytes()));
  EXPECT_EQ(log(), run_lines() +
                       log_block("a.sac", "2004 100 12 30 25 250", "2004 100 12 30 15 250",
                                 "10.0") +
                       run_lines() +
                       log_block("a.sac", "2004 100 12 30 15 250", "2004 100 12 30 15 250",
                                 "0.0"));
}

TEST_F(Stamping, EventListIsPreferredAndEqinfoNotRead) {
  velocity_trace().write(path("a.sac"));
  put("event.list", event_list);
  // Text that does not parse as an event, so the run could not end with status 0 if this file were
  // needed.
  put("eqinfo", "not an event at all\n");

  auto r = run({"a.sac"});

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(log(), run_lines() + log_block("a.sac", "2004 100 12 30 25 250",
                                           "2004 100 12 30 15 250", "10.0"));
}

TEST_F(Stamping, NoArgumentsStillLogsTheRun) {
  put("event.list", event_list);

  auto r = run({});

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(log(), run_lines());
}

// Traces are rewritten several at a time; a file named again, by the same
// name or through a link, is read only once its first rewrite is in place.
TEST_F(Stamping, FileNamedAgainIsStampedAgainFromItsFirstStamp) {
  const sac_bytes input = velocity_trace();
  input.write(path("a.sac"));
  std::filesystem::create_symlink("a.sac", path("link.sac"));
  put("event.list", event_list);

  auto r = run({"a.sac", "link.sac", "a.sac"});

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(trace_file_of(contents("a.sac")),
            trace_file_of(stamped(input, origin_2004, 10.0f, 59.5f).bytes()));
  const std::string origin = "2004 100 12 30 15 250";
  // Blocks come in argument order, under the name given. A second reading taken before the first
  // rewrite was in place would log 12:30:25.250 and 10.0 again instead of the origin and 0.0.
  EXPECT_EQ(log(), run_lines() + log_block("a.sac", "2004 100 12 30 25 250", origin, "10.0") +
                       log_block("link.sac", origin, origin, "0.0") +
                       log_block("a.sac", origin, origin, "0.0"));
}

// A second name of a file (a hard link) still leads to the file replaced
// under the first: it is stamped from the old content, in the same batch
// and in a later one.
TEST_F(Stamping, HardLinkToAReplacedFileIsStampedFromItsOldContent) {
  const sac_bytes input = velocity_trace();
  input.write(path("a.sac"));
  std::filesystem::create_hard_link(path("a.sac"), path("b.sac"));
  std::vector<std::string> names = {"a.sac", "b.sac"};
  // These files separate f0.sac from late.sac so that the two fall into different batches. Their
  // number must not drop below the batch size, or the later batch is no longer covered.
  for (int i = 0; i < 70; ++i) {
    std::string name = std::to_string(i);
    name.insert(0, 1, 'f');
    name.append(".sac");
    input.write(path(name));
    names.push_back(name);
  }
  std::filesystem::create_hard_link(path("f0.sac"), path("late.sac"));
  names.push_back("late.sac");
  put("event.list", event_list);

  auto r = run(names);

  EXPECT_EQ(r.status, 0) << r.err;
  // A second name passed over as already done would still hold the old reference time and fail
  // here.
  const auto expected = trace_file_of(stamped(input, origin_2004, 10.0f, 59.5f).bytes());
  for (const char* name : {"a.sac", "b.sac", "f0.sac", "late.sac"})
    EXPECT_EQ(trace_file_of(contents(name)), expected) << name;
}

// The name field of the log and the terminal holds 72 characters; the file
// is found by the whole argument, never by its first 72 characters.
TEST_F(Stamping, LongArgumentNamesItsOwnFileAndTheLogShowsItsFirst72Characters) {
  // 68 + 4 = 72 characters, exactly the width of the field, so the transcript shows the name
  // without padding.
  const std::string name72 = std::string(68, 'n') + ".sac";
  const std::string longer = name72 + "-and-more";
  const sac_bytes input = velocity_trace();
  // A trace of another length under the shortened name: were the argument cut to 72 characters,
  // this file would be stamped instead.
  const std::string other = velocity_trace(20).bytes();
  input.write(path(longer));
  put(name72, other);
  put("event.list", event_list);

  auto r = run({longer});

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " writing sac file " + name72 + "\n");
  EXPECT_EQ(trace_file_of(contents(longer)),
            trace_file_of(stamped(input, origin_2004, 10.0f, 59.5f).bytes()));
  EXPECT_EQ(contents(name72), other);
  EXPECT_EQ(log(), run_lines() + log_block(name72, "2004 100 12 30 25 250",
                                           "2004 100 12 30 15 250", "10.0"));
}

TEST_F(Stamping, LongArgumentWithoutItsFileIsNotStampedAndTheShorterNameIsLeftAlone) {
  const std::string name72 = std::string(68, 'n') + ".sac";
  // A readable trace, so a lookup by the first 72 characters would find it and change it.
  const std::string other = velocity_trace().bytes();
  put(name72, other);
  put("event.list", event_list);

  auto r = run({name72 + "-and-more"});

  EXPECT_EQ(r.status, 1);
  // The transcript has just the number; the full name and the reason go to standard error.
  EXPECT_EQ(r.out, " ERROR reading sac-file: 108\n");
  EXPECT_EQ(r.err, "epistamp: " + name72 +
                       "-and-more: not stamped: file does not exist or cannot be read\n");
  EXPECT_EQ(contents(name72), other);
}

}  // namespace
