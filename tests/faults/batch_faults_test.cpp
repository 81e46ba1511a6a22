// instcor's command line interrupted at random moments, killed outright,
// and run with its scratch file system filling up. Whatever happens, the
// run ends, what it says matches the files, every output there is whole
// and nothing of an unfinished trace or of its scratch directory is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/tmpfs_mount.h"
#include "tests/instcor/command_line_fixture.h"
#include "tests/instcor/deadline_run.h"

namespace {

using namespace instcor_test;
using namespace std::chrono_literals;

constexpr float delta = 0.05f;
constexpr int samples = 1024;
const std::vector<cosine> ground = {{1000.0, 0.4, 0.3}, {400.0, 1.1, 1.1}};

// A process that has ended, reaped or not.
bool ended(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_text, name, state;
  stat >> pid_text >> name >> state;
  return state == "Z" || state == "X";
}

bool all_end_within(const std::vector<pid_t>& pids, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (pid_t pid : pids)
    while (!ended(pid))
      if (std::chrono::steady_clock::now() > until) return false;
      else std::this_thread::sleep_for(10ms);
  return true;
}

std::vector<pid_t> pids_in(const std::string& file) {
  std::vector<pid_t> pids;
  std::ifstream in(file);
  for (pid_t pid; in >> pid;) pids.push_back(pid);
  return pids;
}

class BatchFault : public CommandLineRun {
 protected:
  deadline_result run(std::vector<std::string> args, int signal = 0, std::chrono::milliseconds delay = 0ms,
                      std::function<bool()> signal_when = {}) const {
    deadline_options o;
    // The outside programs, whose ends these runs follow.
    args.insert(args.begin(), "--evalresp");
    o.args = std::move(args);
    o.cwd = work;
    o.set_env = {{"SACAUX", ts::sacaux_dir()}, {"USER", user}, {"TMPDIR", tmp}, {"PATH", bin + ":/usr/bin:/bin"}};
    o.signal = signal;
    o.delay = delay;
    o.signal_when = std::move(signal_when);
    o.deadline = 10s;
    o.output_dir = dir.path();
    return run_with_deadline(INSTCOR_BIN, o);
  }

  // A whole output of a trace of `samples` samples, cut back to its length.
  static bool whole(const std::string& file) {
    const std::string bytes = ts::read_file(file);
    return bytes.size() == 632 + 4 * samples && ts::int_at(bytes, 4 * ts::word::NPTS) == samples;
  }

  // Every name in a directory either an input or a whole output; no
  // temporary file.
  void expect_only_inputs_and_whole_outputs(const std::string& directory, const std::string& context) const {
    for (const std::string& name : names_in(directory)) {
      EXPECT_FALSE(name.starts_with(".")) << context << ": " << name;
      if (name.ends_with(".c")) {
        EXPECT_TRUE(whole(directory + "/" + name)) << context << ": " << name;
      }
    }
  }
};

// Each of SIGINT, SIGTERM and SIGHUP at a random moment of a batch of slow
// evaluations: the run ends at once by that signal, its programs end, no
// scratch directory is left, every output present is whole and has its
// figure, and each trace reported has its output.
TEST_F(BatchFault, InterruptAtARandomMomentEndsTheBatchPromptly) {
  const std::string pids = dir.file("pids");
  response("ANMO", "echo $$ >> '" + pids + "'; sleep 0.1");
  std::vector<std::string> args = {"-j", "2", "-s", ".c", "--plot", "figs"};
  for (int i = 0; i < 16; ++i) {
    trace_file("t" + std::to_string(i) + ".sac", "ANMO", cosines(ground, samples, delta));
    args.push_back("data/t" + std::to_string(i) + ".sac");
  }
  std::mt19937 random(std::random_device{}());
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int round = 0; round < 20; ++round) {
    const int signal = signals[round % 3];
    const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(random));
    const std::string context = "round " + std::to_string(round) + ", signal " + std::to_string(signal) +
                                " after " + std::to_string(delay.count()) + " ms";
    std::remove(pids.c_str());
    const deadline_result r = run(args, signal, delay);
    ASSERT_FALSE(r.hung) << context;
    ASSERT_TRUE(r.signalled) << context << ": the batch ended before the signal\n" << r.out;
    EXPECT_EQ(r.status, 128 + signal) << context << "\n" << r.out << r.err;
    EXPECT_LT(r.after_signal, 3s) << context;
    EXPECT_TRUE(all_end_within(pids_in(pids), 3s)) << context;
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{}) << context;
    expect_only_inputs_and_whole_outputs(data, context);
    // A figure goes with its output: both are there or neither.
    std::vector<std::string> outputs, figures;
    for (const std::string& name : names_in(data))
      if (name.ends_with(".c")) outputs.push_back(name);
    if (ts::file_exists(work + "/figs"))
      for (const std::string& name : names_in(work + "/figs")) figures.push_back(name.substr(0, name.size() - 4));
    EXPECT_EQ(figures, outputs) << context;
    for (const std::string& line : lines_of(r.out)) {
      const auto words = words_of(line);
      ASSERT_GE(words.size(), 2u) << context << ": " << line;
      EXPECT_TRUE(whole(work + "/" + words[1])) << context << ": " << line;
    }
    for (const std::string& name : outputs) std::remove((data + "/" + name).c_str());
    for (const std::string& name : figures) std::remove((work + "/figs/" + name + ".svg").c_str());
  }
}

// After a kill -9 of instcor, the evaluations it started end too.
TEST_F(BatchFault, ProgramsEndWithAKilledBatch) {
  const std::string pids = dir.file("pids");
  response("SLOW", "echo $$ >> '" + pids + "'; exec sleep 60");
  trace_file("a.sac", "SLOW", cosines(ground, samples, delta));
  trace_file("b.sac", "SLOW", cosines(ground, samples, delta));
  const deadline_result r = run({"-j", "2", "-s", ".c", "data/a.sac", "data/b.sac"}, SIGKILL, 0ms,
                                [&] { return pids_in(pids).size() == 2; });
  ASSERT_FALSE(r.hung);
  EXPECT_EQ(r.status, 128 + SIGKILL);
  const std::vector<pid_t> started = pids_in(pids);
  ASSERT_EQ(started.size(), 2u) << "both evaluations were running";
  EXPECT_TRUE(all_end_within(started, 3s));
  for (pid_t pid : started)
    if (!ended(pid)) ::kill(pid, SIGKILL);
}

// The scratch file system runs full at every point of a correction in
// turn: a trace is "corrected" exactly when its output and figure are in
// place and whole, otherwise neither is there, and the scratch directory
// goes either way.
TEST_F(BatchFault, ScratchFileSystemFillingUpNeverMisreportsATrace) {
  faults::tmpfs_mount mount(tmp, 1 << 20);
  if (!mount.mounted()) GTEST_SKIP() << "no tmpfs for TMPDIR: " << mount.why_not();
  ASSERT_TRUE(mount.fill_up()) << mount.why_not();
  const std::string filler = tmp + "/filler";
  struct stat full;
  ASSERT_EQ(::stat(filler.c_str(), &full), 0);
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, samples, delta));
  int corrected = 0, refused = 0;
  for (long long free_bytes = 0; free_bytes <= 240 * 1024; free_bytes += 8 * 1024) {
    const std::string context = std::to_string(free_bytes / 1024) + " KiB free";
    ASSERT_EQ(::truncate(filler.c_str(), full.st_size - free_bytes), 0);
    const deadline_result r = run({"--plot", "figs", "-s", ".c", "data/a.sac"});
    ASSERT_FALSE(r.hung) << context;
    const bool output = ts::file_exists(data + "/a.sac.c"), figure = ts::file_exists(work + "/figs/a.sac.c.svg");
    if (r.status == 0) {
      ++corrected;
      EXPECT_TRUE(output && whole(data + "/a.sac.c")) << context;
      EXPECT_TRUE(figure) << context;
      EXPECT_EQ(r.err.find("not corrected"), std::string::npos) << context << ": " << r.err;
    } else {
      ++refused;
      EXPECT_EQ(r.status, 1) << context << ": " << r.err;
      EXPECT_NE(r.err.find("instcor: data/a.sac: not corrected: "), std::string::npos) << context << ": " << r.err;
      EXPECT_FALSE(output) << context << ": " << r.err;
      EXPECT_FALSE(figure) << context << ": " << r.err;
    }
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{"filler"}) << context;
    expect_only_inputs_and_whole_outputs(data, context);
    std::remove((data + "/a.sac.c").c_str());
    std::remove((work + "/figs/a.sac.c.svg").c_str());
  }
  EXPECT_GT(corrected, 0) << "the free space never sufficed";
  EXPECT_GT(refused, 0) << "the free space never ran out";
}

}  // namespace

namespace {

// A user of the test's own, without other processes, allowed the three
// threads of a one-job batch and no process more: evalresp cannot be
// started, even after the wait for a slot. The trace is not corrected and
// its scratch directory goes.
TEST_F(BatchFault, ProgramThatCannotBeStartedLeavesNoScratchDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run instcor as a user with a process limit";
  constexpr uid_t limited_user = 47613;
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("a.sac", "ANMO", cosines(ground, samples, delta));
  for (const std::string& d : {dir.path(), work, data, tmp}) ::chmod(d.c_str(), 0777);
  deadline_options o;
  o.args = {"--evalresp", "-j", "1", "-s", ".c", "data/a.sac"};
  o.cwd = work;
  o.set_env = {{"SACAUX", ts::sacaux_dir()}, {"USER", user}, {"TMPDIR", tmp}, {"PATH", bin + ":/usr/bin:/bin"}};
  o.output_dir = dir.path();
  o.uid = limited_user;
  o.process_limit = 3;
  const deadline_result r = run_with_deadline(INSTCOR_BIN, o);
  ASSERT_FALSE(r.hung);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("instcor: data/a.sac: not corrected: evaluation of the response file data/RESP.IU.ANMO..BHZ "
                       "failed (evalresp could not be started)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(ts::file_exists(data + "/a.sac.c"));
  EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
}

}  // namespace
