// What the command line refuses before it can cost the user a file or
// hang: empty names, an output in the place of an input, a trace or
// response file that is not a regular file, a response or result that is
// not a finite number.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/instcor/command_line_fixture.h"
#include "tests/instcor/deadline_run.h"

namespace {

using namespace instcor_test;

constexpr float delta = 0.05f;
const std::vector<cosine> ground = {{1000.0, 0.4, 0.3}, {400.0, 1.1, 1.1}};

class CommandLineRefusal : public CommandLineRun {
 protected:
  // The command line through the stand-ins (--evalresp), killed when it
  // does not end within the deadline.
  deadline_result bounded(std::vector<std::string> args) const {
    deadline_options o;
    args.insert(args.begin(), "--evalresp");
    o.args = std::move(args);
    o.cwd = work;
    o.set_env = {{"SACAUX", ts::sacaux_dir()}, {"USER", user}, {"TMPDIR", tmp}, {"PATH", bin + ":/usr/bin:/bin"}};
    o.deadline = std::chrono::seconds(20);
    o.output_dir = dir.path();
    return run_with_deadline(INSTCOR_BIN, o);
  }
};

TEST_F(CommandLineRefusal, EmptyNamesAreUsageErrors) {
  trace_file("a.sac", "ANMO", cosines(ground, 64, delta));
  const std::vector<std::vector<std::string>> cases = {
      {"-k", "", "-s", ".c", "data/a.sac"},  {"-r", "", "-s", ".c", "data/a.sac"},
      {"-o", "", "data/a.sac"},              {"-d", "", "data/a.sac"},
      {"--plot", "", "-s", ".c", "data/a.sac"}, {"-s", "", "data/a.sac"},
      {"--resp=", "-s", ".c", "data/a.sac"}, {"--keep-scratch=", "-s", ".c", "data/a.sac"},
      {"--output=", "data/a.sac"},           {"-s", ".c", ""},
      {"-s", ".c", "data/a.sac", ""},
  };
  for (const auto& args : cases) {
    const deadline_result r = bounded(args);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[1] << "\n" << r.err;
    EXPECT_TRUE(r.err.starts_with("instcor: ")) << r.err;
    EXPECT_NE(r.err.find("\nusage: instcor "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("filesystem"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(names_in(data), (std::vector<std::string>{"a.sac"}));
  EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
}

// The response file of --resp is known before any trace is read: an output
// or figure in its place is a usage error. The response found beside a
// trace is known only then: that trace is not corrected.
TEST_F(CommandLineRefusal, OutputOrFigureInThePlaceOfTheResponseFileIsRefused) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, 256, delta));
  const std::string resp = "data/RESP.IU.ANMO..BHZ";
  const std::string response_bytes = ts::read_file(work + "/" + resp);
  ASSERT_EQ(::link((work + "/" + resp).c_str(), (work + "/hardlink").c_str()), 0);
  ts::write_file(work + "/data/out.sac.svg", response_bytes);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"-r", resp, "-o", resp, "data/a.sac"}, 2, "would replace the response file"},
      {{"-r", resp, "-o", "data/../" + resp, "data/a.sac"}, 2, "would replace the response file"},
      {{"-r", resp, "-o", "hardlink", "data/a.sac"}, 2, "would replace the response file"},
      {{"-r", "data/out.sac.svg", "--plot", "data", "-o", "out.sac", "data/a.sac"}, 2,
       "the figure data/out.sac.svg would replace the response file"},
      {{"-o", resp, "data/a.sac"}, 1,
       "instcor: data/a.sac: not corrected: the output data/RESP.IU.ANMO..BHZ would replace its response file\n"},
      {{"-o", "hardlink", "data/a.sac"}, 1, "the output hardlink would replace its response file"},
  };
  for (const Case& c : cases) {
    const deadline_result r = bounded(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[3] << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ts::read_file(work + "/" + resp), response_bytes);
    EXPECT_EQ(ts::read_file(work + "/hardlink"), response_bytes);
    EXPECT_EQ(ts::read_file(work + "/data/out.sac.svg"), response_bytes);
  }
  EXPECT_FALSE(ts::file_exists(work + "/out.sac"));
  EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
}

// A FIFO would make the reader wait for a writer that never comes; a
// device is no trace either. The other traces are corrected.
TEST_F(CommandLineRefusal, OnlyRegularFilesAreReadAsTracesOrResponses) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("good.sac", "ANMO", cosines(ground, 256, delta));
  ASSERT_EQ(::mkfifo((data + "/fifo.sac").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((data + "/RESP.fifo").c_str(), 0644), 0);
  const deadline_result traces = bounded({"-s", ".c", "data/fifo.sac", "/dev/null", "data/good.sac", "data/RESP.fifo"});
  ASSERT_FALSE(traces.hung);
  EXPECT_EQ(traces.status, 1) << traces.err;
  EXPECT_EQ(traces.err,
            "instcor: data/fifo.sac: not corrected: is not a regular file\n"
            "instcor: /dev/null: not corrected: is not a regular file\n"
            "instcor: data/RESP.fifo: not corrected: is not a regular file\n");
  const auto lines = lines_of(traces.out);
  ASSERT_EQ(lines.size(), 2u) << traces.out;
  EXPECT_TRUE(lines[0].starts_with("data/good.sac data/good.sac.c nm/s ")) << lines[0];
  EXPECT_EQ(lines[1], "1 corrected, 3 failed");

  const deadline_result response = bounded({"-r", "data/RESP.fifo", "-s", ".d", "data/good.sac"});
  ASSERT_FALSE(response.hung);
  EXPECT_EQ(response.status, 1) << response.err;
  EXPECT_EQ(response.err,
            "instcor: data/good.sac: not corrected: the response file data/RESP.fifo is not a regular file\n");
  EXPECT_FALSE(ts::file_exists(data + "/good.sac.d"));
  EXPECT_FALSE(ts::file_exists(data + "/fifo.sac.c"));
  EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
}

// evalresp may write "nan" or a number beyond a float; a response that
// small makes the division overflow. No such trace is called corrected,
// and none is written.
TEST_F(CommandLineRefusal, NonFiniteResponseOrResultIsNotCorrected) {
  struct Case {
    const char* station;
    const char* resp;
    const char* cause;
  } cases[] = {
      {"NANR", "re = log(-1); im = 0", "the response is not finite at "},
      {"NANI", "re = 1; im = (f > 2 ? log(-1) : 0)", "the response is not finite at 2.0"},
      {"HUGE", "re = 1e39; im = 0", "the response is not finite at 0 Hz"},
      {"TINY", "re = 1e-38 * (f + 1); im = 0", "the corrected sample "},
  };
  std::vector<std::string> args = {"-b", "0.1,0.2,4,5", "-s", ".c"};
  for (const Case& c : cases) {
    response(c.station, std::string("resp='") + c.resp + "'");
    trace_file(std::string(c.station) + ".sac", c.station, cosines(ground, 256, delta));
    args.push_back("data/" + std::string(c.station) + ".sac");
  }
  const deadline_result r = bounded(args);
  EXPECT_EQ(r.status, 1) << r.err;
  const auto errors = lines_of(r.err);
  ASSERT_EQ(errors.size(), std::size(cases)) << r.err;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string trace = "data/" + std::string(cases[i].station) + ".sac";
    EXPECT_TRUE(errors[i].starts_with("instcor: " + trace + ": not corrected: " + trace + " cannot be corrected: " +
                                      cases[i].cause))
        << errors[i];
    EXPECT_FALSE(ts::file_exists(work + "/" + trace + ".c"));
  }
  EXPECT_EQ(lines_of(r.out).back(), "0 corrected, 4 failed");

  // The dialogue shares the correction, and stops there too.
  const auto talk = dialogue("0\nNANR.sac\nout.sac\nRESP.IU.NANR..BHZ\n2\n1\n3\n0.1 0.2 4 5\n", data);
  EXPECT_EQ(talk.status, 1) << talk.out << talk.err;
  EXPECT_NE(talk.err.find("instcor: NANR.sac cannot be corrected: the response is not finite at "), std::string::npos)
      << talk.err;
  EXPECT_FALSE(ts::file_exists(data + "/out.sac"));
}

}  // namespace
