// Starting the outside programs: one word per argument, no shell, output
// optionally into a file that is put in place whole, the exit status, our
// own output first, the caller told once the program runs.
#include "instcor/outside_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/instcor/terminal_capture.h"
#include "tests/support/test_support.h"

namespace {

namespace ts = testsupport;

// The arguments hold two blanks, a semicolon, $HOME, a star and a greater-than sign, so a shell
// anywhere on the way would split or expand them or create the file "never". The older content is
// longer than the new line, so output written over it without truncation would leave a tail.
TEST(OutsideProgram, PassesEachArgumentAsOneWordAndRedirectsOutput) {
  ts::temp_dir dir;
  const std::string out = dir.file("out");
  ts::write_file(out, "an older and much longer content\n");
  const std::string target = dir.file("never");
  EXPECT_TRUE(instcor::run_outside_program({"echo", "a  b;c", "$HOME", "*", "> " + target}, &out));
  EXPECT_EQ(ts::read_file(out), "a  b;c $HOME * > " + target + "\n");
  EXPECT_FALSE(ts::file_exists(target));
}

// Each failing script prints "partial" before it ends, so keeping "old" shows that output is held
// elsewhere until the exit status is known. Death by a signal is reported as 128 plus the signal's
// number, here 137.
TEST(OutsideProgram, OutputTakesTheNameOnlyWhenTheProgramEndsWell) {
  struct Case {
    const char* script;
    int status;
    const char* content;
  } cases[] = {
      {"echo new", 0, "new\n"},
      {"echo partial; exit 3", 3, "old\n"},
      {"echo partial; kill -9 $$", 128 + 9, "old\n"},
  };
  ts::temp_dir dir;
  const std::string out = dir.file("out");
  for (const auto& c : cases) {
    ts::write_file(out, "old\n");
    // The start value of -1 matches no case, so a status left unset is noticed. The call returns
    // true even for exit 3: the result says that the program was started, the status how it ended.
    int status = -1;
    EXPECT_TRUE(instcor::run_outside_program({"sh", "-c", c.script}, &out, &status));
    EXPECT_EQ(status, c.status) << c.script;
    EXPECT_EQ(ts::read_file(out), c.content) << c.script;
    const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    EXPECT_EQ(entries, 1) << "no temporary file is left: " << c.script;
  }
}

TEST(OutsideProgram, WritesOurBufferedOutputFirst) {
  instcor_test::terminal_capture terminal;
  // No newline and no flush here: unless the buffer is written out before the program starts,
  // "after" would come first.
  std::printf("before ");
  EXPECT_TRUE(instcor::run_outside_program({"echo", "after"}));
  EXPECT_EQ(terminal.output(), "before after\n");
}

// The program waits for a file that on_start makes: had on_start waited for
// the program instead, it would end with status 1 after a few seconds.
TEST(OutsideProgram, TellsTheCallerOnceTheProgramRuns) {
  ts::temp_dir dir;
  const std::string flag = dir.file("running");
  const std::string out = dir.file("out");
  const std::string script =
      "i=0; while [ ! -e '" + flag + "' ]; do i=$((i+1)); [ $i -gt 500 ] && exit 1; sleep 0.01; done; echo ran";
  for (const bool tapped : {false, true}) {
    for (const std::string* output : {static_cast<const std::string*>(nullptr), &out}) {
      // A tap is tried only together with a file, which leaves three runs.
      if (tapped && output == nullptr) continue;
      // A flag left from the previous run would let the script finish without on_start having been
      // called.
      std::filesystem::remove(flag);
      int calls = 0;
      std::string tap;
      instcor::program_options o;
      o.stdout_path = output;
      // The bytes may come in several pieces, so they are appended.
      if (tapped) o.stdout_tap = [&](const char* bytes, std::size_t count) { tap.append(bytes, count); };
      o.on_start = [&] {
        ++calls;
        ts::write_file(flag, "");
      };
      int status = -1;
      EXPECT_TRUE(instcor::run_outside_program({"sh", "-c", script}, o, &status));
      EXPECT_EQ(status, 0) << "tapped " << tapped << ", to a file " << (output != nullptr);
      EXPECT_EQ(calls, 1);
      if (tapped) {
        EXPECT_EQ(tap, "ran\n");
      }
    }
  }
  int calls = 0;
  instcor::program_options o;
  o.on_start = [&] { ++calls; };
  EXPECT_FALSE(instcor::run_outside_program({"no-such-program-for-instcor"}, o));
  EXPECT_EQ(calls, 0) << "a program that cannot be started is not said to run";
}

// Four ways to fail: a name not found, a path that does not exist, an output file in a directory
// that does not exist, and an empty argument list.
TEST(OutsideProgram, ReportsAProgramThatCannotBeStarted) {
  ts::temp_dir dir;
  EXPECT_FALSE(instcor::run_outside_program({"no-such-program-for-instcor"}));
  EXPECT_FALSE(instcor::run_outside_program({dir.file("missing")}));
  const std::string out = dir.file("no-such-directory/out");
  EXPECT_FALSE(instcor::run_outside_program({"echo", "x"}, &out));
  EXPECT_FALSE(instcor::run_outside_program({}));
}

}  // namespace
