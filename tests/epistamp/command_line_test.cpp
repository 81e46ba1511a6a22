// The options of epistamp: help, version, the end of the options, and an
// unknown option refused before anything is touched.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "epistamp/command_line.h"
#include "tests/epistamp/stamping_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace stamping;

// Each test starts with an event list and one trace in place, so a run that went on past its
// option would have something to stamp and the untouched check would catch it.
class Options : public Stamping {
 protected:
  void SetUp() override {
    put("event.list", event_list);
    put("a.sac", original);
  }
  // Looks for the log as well as the trace, since a run could create its log and still leave the
  // trace's bytes alone.
  void expect_nothing_touched() const {
    EXPECT_FALSE(testsupport::file_exists(path("epistamp.log")));
    EXPECT_EQ(contents("a.sac"), original);
  }
  // Initialised while the fixture is constructed, so it is ready when SetUp writes it to a.sac.
  const std::string original = velocity_trace().bytes();
};

TEST_F(Options, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
  for (const char* option : {"-h", "--help"}) {
    auto r = run({option, "a.sac"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, epistamp::usage_text);
    EXPECT_EQ(r.err, "");
  }
  // The option now comes after the trace name: a name seen first must not start the stamping.
  for (const char* option : {"-V", "--version"}) {
    auto r = run({"a.sac", option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "epistamp (seismo-tools) " SEISMO_TOOLS_VERSION "\n");
  }
  expect_nothing_touched();
}

TEST_F(Options, UnknownOptionGivesTheUsageAndStatusTwoAndTouchesNothing) {
  auto r = run({"a.sac", "--stamp-harder"});

  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, epistamp::usage_text);
  expect_nothing_touched();
}

TEST_F(Options, DoubleDashEndsTheOptionsSoATraceMayBeNamedLikeOne) {
  const testsupport::sac_bytes input = velocity_trace();
  input.write(path("-x"));

  auto r = run({"--", "-x"});

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " writing sac file " + field("-x") + "\n");
  // Year, day of year, hour, minute, second and millisecond of the listed event. The trace begins
  // 10 s later, hence the 10.0 given to stamped.
  const int origin[6] = {2004, 100, 12, 30, 15, 250};
  EXPECT_EQ(trace_file_of(contents("-x")), trace_file_of(stamped(input, origin, 10.0f, 59.5f).bytes()));
}

}  // namespace

namespace {

// The command line as a value: the names, or the end of the run that main
// carries out.
TEST(TraceNames, GivesTheNamesOrTheEndOfTheRun) {
  // Named strings, because the argument arrays hold writable pointers into them, as main's do. The
  // counts passed below leave out the closing null.
  std::string program = "epistamp", a = "a.sac", dashes = "--", dash_x = "-x", version = "-V";
  char* names[] = {program.data(), a.data(), dashes.data(), dash_x.data(), nullptr};
  auto got = epistamp::trace_names(4, names);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(got));
  EXPECT_EQ(std::get<std::vector<std::string>>(got), (std::vector<std::string>{"a.sac", "-x"}));

  // The same -x with no dashes before it is refused, although a usable name follows.
  char* refused[] = {program.data(), dash_x.data(), a.data(), nullptr};
  got = epistamp::trace_names(3, refused);
  ASSERT_TRUE(std::holds_alternative<posixio::run_end>(got));
  EXPECT_EQ(std::get<posixio::run_end>(got).status, posixio::exit_status::input_error);
  // The message comes without its last newline, while the version output below carries its own.
  EXPECT_EQ(std::get<posixio::run_end>(got).message + "\n", epistamp::usage_text);

  char* asked[] = {program.data(), version.data(), nullptr};
  got = epistamp::trace_names(2, asked);
  ASSERT_TRUE(std::holds_alternative<posixio::run_end>(got));
  EXPECT_EQ(std::get<posixio::run_end>(got).status, posixio::exit_status::success);
  EXPECT_EQ(std::get<posixio::run_end>(got).output, "epistamp (seismo-tools) " SEISMO_TOOLS_VERSION "\n");
}

}  // namespace
