// epistamp killed in the middle of its rewrites, and several runs at once
// on one log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/epistamp/stamping_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace stamping;
using testsupport::sac_bytes;
namespace fs = std::filesystem;

const int origin_2004[6] = {2004, 100, 12, 30, 15, 250};

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

bool unnamed_temporary_files_work(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// epistamp started in dir on the files, its output thrown away.
pid_t start_epistamp(const std::string& dir, const std::vector<std::string>& files) {
  pid_t child = ::fork();
  if (child != 0) return child;
  if (::chdir(dir.c_str()) != 0) ::_exit(127);
  ::setenv("SACAUX", testsupport::sacaux_dir().c_str(), 1);
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::dup2(null, 2);
  std::vector<char*> argv{const_cast<char*>(EPISTAMP_BIN)};
  for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
  argv.push_back(nullptr);
  ::execv(EPISTAMP_BIN, argv.data());
  ::_exit(127);
}

// Three traces of 4 MB, killed at twenty moments of their rewrites. Before
// each kill the run is stopped and the directory looked at: a temporary
// file with a name exists only between the moment one is linked into the
// directory and its rename, so a stop that finds one is let go on a little
// and stopped again.
TEST_F(Stamping, KilledDuringItsRewritesLeavesEveryTraceOldOrNewAndNoTemporaryFile) {
  const std::vector<std::string> traces = {"a.sac", "b.sac", "c.sac"};
  const sac_bytes input = velocity_trace(1000000);
  const std::string old_content = input.bytes();
  const std::string new_content = stamped(input, origin_2004, 10.0f, 500009.5f).bytes();
  const std::set<std::string> expected_names = {"a.sac", "b.sac", "c.sac", "event.list",
                                                "epistamp.log"};
  const bool unnamed = unnamed_temporary_files_work(dir.path());
  put("event.list", event_list);
  int stops_that_found_a_temporary = 0;
  int stops = 0;

  for (int kill = 0; kill < 20; ++kill) {
    SCOPED_TRACE(testing::Message() << "kill " << kill);
    for (const std::string& t : traces) put(t, old_content);
    put("epistamp.log", "");
    const pid_t run = start_epistamp(dir.path(), traces);
    ASSERT_GT(run, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kill));
    for (;;) {
      ::kill(run, SIGSTOP);
      ++stops;
      int status = 0;
      ASSERT_EQ(::waitpid(run, &status, WUNTRACED), run);
      if (!WIFSTOPPED(status)) break;  // it ended first
      if (!unnamed || names_in(dir.path()) == expected_names) {
        ::kill(run, SIGKILL);
        ::waitpid(run, &status, 0);
        break;
      }
      ++stops_that_found_a_temporary;
      ::kill(run, SIGCONT);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    for (const std::string& t : traces) {
      const std::string now = contents(t);
      EXPECT_TRUE(now == old_content || now == new_content) << t << " is neither old nor new";
    }
    if (unnamed) {
      EXPECT_EQ(names_in(dir.path()), expected_names);
    } else {
      for (const std::string& name : names_in(dir.path()))
        EXPECT_TRUE(expected_names.count(name) || name.find(".epistamp-") != std::string::npos)
            << name;
    }
  }
  // A temporary file with a name lives only for an instant: a stop rarely
  // finds one.
  if (unnamed) {
    EXPECT_LE(stops_that_found_a_temporary, stops / 4);
  }
}

// Six runs at once, each stamping four traces of its own, append to one
// log: every run's two lines and every trace's six lines are there whole,
// and each trace's block once.
TEST_F(Stamping, RunsAtOnceOnOneLogLoseAndTearNoBlock) {
  const int runs = 6;
  const sac_bytes input = velocity_trace();
  put("event.list", event_list);
  std::string script = "for r in";
  for (int r = 0; r < runs; ++r) {
    const std::string run_number = std::to_string(r);
    script += ' ';
    script += run_number;
    for (const char* t : {"a", "b", "c", "d"})
      input.write(path(std::string("r").append(run_number).append(t).append(".sac")));
  }
  script += "; do \"$0\" r${r}a.sac r${r}b.sac r${r}c.sac r${r}d.sac > /dev/null & done; wait";
  testsupport::run_options o;
  o.args = {"-c", script, EPISTAMP_BIN};
  o.cwd = dir.path();
  o.set_env = {{"SACAUX", testsupport::sacaux_dir()}};

  auto r = testsupport::run_program("/bin/sh", o);
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string log_text = log();
  const std::string run_piece = run_lines();
  std::map<std::string, int> blocks_seen;
  int runs_seen = 0;
  std::size_t at = 0;
  while (at < log_text.size()) {
    if (log_text.compare(at, run_piece.size(), run_piece) == 0) {
      ++runs_seen;
      at += run_piece.size();
      continue;
    }
    // The block of a trace begins with its name field.
    std::string name = log_text.substr(at + 1, 72);
    name.erase(name.find_last_not_of(' ') + 1);
    const std::string block =
        log_block(name, "2004 100 12 30 25 250", "2004 100 12 30 15 250", "10.0");
    ASSERT_EQ(log_text.compare(at, block.size(), block), 0)
        << "torn or unknown piece at byte " << at << ":\n" << log_text.substr(at, 500);
    ASSERT_GT(runs_seen, 0) << "a block before any run's lines";
    ++blocks_seen[name];
    at += block.size();
  }
  EXPECT_EQ(runs_seen, runs);
  ASSERT_EQ(blocks_seen.size(), 4u * runs);
  for (const auto& [name, count] : blocks_seen) EXPECT_EQ(count, 1) << name;
}

}  // namespace
