// The options every program has: -h/--help gives the usage on standard
// output, -V/--version the project's version, both with status 0; -- ends
// the options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

struct program {
  const char* name;
  const char* path;
  const char* usage_start;
};

// The tests below pick sac as programs[3] and evalresp as programs[2], so the order matters. The
// usage texts may be just the beginning of what the program prints.
const program programs[] = {
    {"epistamp", EPISTAMP_BIN, "usage: epistamp [-h] [-V] [--] [FILE...]\n"},
    {"tracehdr", TRACEHDR_BIN, "usage: tracehdr ["},
    {"evalresp", EVALRESP_BIN, "usage: evalresp STA CHA YEAR JDAY FMIN FMAX NFREQ"},
    {"sac", SAC_BIN, "usage: sac [-h] [-V] [--] COMMAND-FILE\n"},
};

// Runs one program with SACAUX set. An empty cwd is what callers get when they name no directory.
testsupport::run_result run(const program& p, std::vector<std::string> args,
                            const std::string& cwd = "") {
  testsupport::run_options o;
  o.args = std::move(args);
  o.cwd = cwd;
  o.set_env = {{"SACAUX", testsupport::sacaux_dir()}};
  return testsupport::run_program(p.path, o);
}

TEST(CommonOptions, HelpAndVersionAnswerOnStandardOutputWithStatusZero) {
  testsupport::temp_dir dir;
  for (const program& p : programs) {
    SCOPED_TRACE(p.name);
    for (const char* help : {"-h", "--help"}) {
      testsupport::run_result r = run(p, {help}, dir.path());
      EXPECT_EQ(r.status, 0);
      // rfind with position 0 can match at the very start alone, so this is a prefix test; the
      // whole output is shown on failure.
      EXPECT_EQ(r.out.rfind(p.usage_start, 0), 0u) << r.out;
      EXPECT_EQ(r.err, "");
    }
    for (const char* version : {"-V", "--version"}) {
      testsupport::run_result r = run(p, {version}, dir.path());
      EXPECT_EQ(r.status, 0);
      // The version macro has to be a string literal, since it is joined to its neighbours at
      // compile time.
      EXPECT_EQ(r.out, std::string(p.name) + " (seismo-tools) " SEISMO_TOOLS_VERSION "\n");
    }
  }
}

TEST(CommonOptions, DoubleDashLetsAStandInTakeAWordThatLooksLikeAnOption) {
  testsupport::temp_dir dir;
  // The command file itself is named "-h"; its one command, quit, ends the run with status 0.
  testsupport::write_file(dir.file("-h"), "quit\n");
  testsupport::run_result sac = run(programs[3], {"--", "-h"}, dir.path());
  EXPECT_EQ(sac.status, 0) << sac.err;

  // evalresp takes "-h" after "--" as the station, and then looks for its
  // response file.
  testsupport::run_result evalresp =
      run(programs[2], {"--", "-h", "BHZ", "2013", "144", "0", "1", "3"}, dir.path());
  EXPECT_EQ(evalresp.status, 1);
  EXPECT_EQ(evalresp.err, "evalresp: no RESP.* file in the working directory\n");
}

TEST(CommonOptions, UnknownOptionOfTheSacStandInGivesItsUsage) {
  // A wrong option gives the usage on standard error with status 2, where -h gives it on standard
  // output with status 0.
  testsupport::run_result r = run(programs[3], {"-x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "usage: sac [-h] [-V] [--] COMMAND-FILE\n");
}

}  // namespace
