// Dialogue runs that share names: runs of one user share the scratch files
// in /tmp, runs in one directory the response spectrum files. Each run
// still gets its own result, and a lock file found as a link is refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/instcor/command_line_fixture.h"

namespace {

using namespace instcor_test;
namespace word = ts::word;

constexpr float delta = 0.05f;
constexpr double df = 0.01953125;  // 1 / (1024 * 0.05)
const std::vector<cosine> ground = {{1000.0, 20 * df, 0.3}, {400.0, 57 * df, 1.1}};

class DialogueSharing : public CommandLineRun {
 protected:
  // The lock files of the user and of a working directory, in the runs'
  // lock directory.
  std::string user_lock() const { return runtime + "/instcor-" + std::to_string(::geteuid()) + ".lock"; }
  std::string directory_lock(const std::string& directory) const {
    struct stat st;
    if (::stat(directory.c_str(), &st) != 0) return {};
    return runtime + "/instcor-" + std::to_string(::geteuid()) + "-" + std::to_string(st.st_dev) + "-" +
           std::to_string(st.st_ino) + ".lock";
  }
};

TEST_F(DialogueSharing, RunsOfOneUserStartedTogetherEachGetTheirOwnResult) {
  // Two runs pick their bands in sac, which leaves the picks in the user's
  // trace-spectrum scratch file; a third types its band in the directory of
  // the first, whose response spectrum files it shares.
  const std::string elsewhere = work + "/elsewhere";
  ::mkdir(elsewhere.c_str(), 0755);
  ts::write_script(bin + "/sac", "#!/bin/sh\ndd if=picks.bin of='" + scratch("specd.") +
                                     "' bs=1 seek=40 conv=notrunc 2>/dev/null\n");
  seismometer("ANMO", 1500.0, 0.2);
  ts::write_file(elsewhere + "/RESP.IU.ANMO..BHZ", ts::read_file(data + "/RESP.IU.ANMO..BHZ"));
  // Long enough for the runs to overlap.
  trace_file("in.sac", "ANMO", cosines(ground, 60000, delta));
  ts::write_file(elsewhere + "/in.sac", ts::read_file(data + "/in.sac"));
  const float picks[2][4] = {{0.1f, 0.2f, 4.0f, 5.0f}, {0.2f, 0.3f, 2.0f, 3.0f}};
  ts::write_file(data + "/picks.bin", std::string_view(reinterpret_cast<const char*>(picks[0]), 16));
  ts::write_file(elsewhere + "/picks.bin", std::string_view(reinterpret_cast<const char*>(picks[1]), 16));
  struct Case {
    std::string dir;
    std::string band_answers;
    float t6;
  } cases[] = {{data, "2\n", 0.1f}, {elsewhere, "2\n", 0.2f}, {data, "3\n0.05 0.1 6 8\n", 0.05f}};
  auto answers = [&](int i) {
    return "0\nin.sac\nout" + std::to_string(i) + ".sac\nRESP.IU.ANMO..BHZ\n2\n1\n" + cases[i].band_answers;
  };
  auto output = [&](int i) { return ts::read_file(cases[i].dir + "/out" + std::to_string(i) + ".sac"); };

  std::string alone[3];
  for (int i = 0; i < 3; ++i) {
    auto r = dialogue(answers(i), cases[i].dir);
    ASSERT_EQ(r.status, 0) << r.err;
    alone[i] = output(i);
    EXPECT_EQ(ts::real_at(alone[i], 4 * word::T6), cases[i].t6) << i;
  }
  for (int round = 0; round < 3; ++round) {
    ts::run_result together[3];
    std::vector<std::thread> runs;
    for (int i = 0; i < 3; ++i) runs.emplace_back([&, i] { together[i] = dialogue(answers(i), cases[i].dir); });
    for (std::thread& t : runs) t.join();
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(together[i].status, 0) << together[i].err;
      EXPECT_TRUE(output(i) == alone[i]) << "round " << round << ", run " << i;
    }
  }
}

// True when some process waits for a lock on the file (a "->" line of
// /proc/locks naming its inode).
bool someone_waits_for(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  std::string inode = ":";
  inode += std::to_string(st.st_ino);
  inode += ' ';
  for (const std::string& line : lines_of(ts::read_file("/proc/locks")))
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  return false;
}

TEST_F(DialogueSharing, RunThatFindsALockTakenSaysItWaitsAndThenRuns) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("in.sac", "ANMO", cosines(ground, 64, delta));
  struct Case {
    std::string locked;  // held by the test, as another run would
    const char* message;
  } cases[] = {
      {user_lock(), "instcor: another run of this user holds the scratch files; waiting for it to end\n"},
      {directory_lock(data), "instcor: another run works in this directory; waiting for it to end\n"},
  };
  for (const Case& c : cases) {
    std::remove((data + "/out.sac").c_str());
    // Not inherited: the run must not hold the lock it waits for.
    const int held = ::open(c.locked.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ts::run_result waiting;
    std::atomic<bool> ended = false;
    std::thread run([&] {
      waiting = dialogue("0\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n1\n", data);
      ended = true;
    });
    while (!someone_waits_for(c.locked) && !ended) ::usleep(1000);
    EXPECT_FALSE(ended) << c.locked;
    EXPECT_FALSE(ts::file_exists(data + "/out.sac"));
    ::close(held);
    run.join();
    EXPECT_EQ(waiting.status, 0) << waiting.err;
    EXPECT_EQ(waiting.err, c.message);
    EXPECT_TRUE(ts::file_exists(data + "/out.sac"));
  }
}

TEST_F(DialogueSharing, LockFilePlantedAsALinkIsRefused) {
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("in.sac", "ANMO", cosines(ground, 64, delta));
  const std::string target = dir.file("victim");
  ASSERT_EQ(::symlink(target.c_str(), user_lock().c_str()), 0);
  auto r = dialogue("0\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n1\n", data);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("instcor: the lock file " + user_lock() + " is a symbolic link"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(ts::file_exists(target));
  EXPECT_FALSE(ts::file_exists(data + "/out.sac"));
  EXPECT_FALSE(ts::file_exists(scratch("specd.")));
}

TEST_F(DialogueSharing, ScratchFilesOfAnEarlierRunAreRemovedBeforeTheRunStarts) {
  // A run that ends at its input leaves none of them to be taken for its own.
  for (const char* prefix : {"specd.", "specr.", "spec.", "smac."})
    ts::write_file(scratch(prefix), "earlier\n");
  auto r = dialogue("0\nmissing.sac\nout.sac\nn\n", data);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(r.out.size() - 17), "continue? (y/n): ");
  for (const char* prefix : {"specd.", "specr.", "spec.", "smac."})
    EXPECT_FALSE(ts::file_exists(scratch(prefix))) << prefix;
}

TEST_F(DialogueSharing, ScratchFilesAreNeverOpenToOthersWhateverTheUmask) {
  // Under a umask that lets the group write, two picking runs follow one
  // another; sac writes the trace spectrum over as a new file.
  const std::string specd = scratch("specd.");
  ts::write_script(bin + "/sac", "#!/bin/sh\nf='" + specd +
                                     "'\nmv \"$f\" \"$f.old\" && cat \"$f.old\" > \"$f\" && rm \"$f.old\"\n"
                                     "dd if=picks.bin of=\"$f\" bs=1 seek=40 conv=notrunc 2>/dev/null\n");
  seismometer("ANMO", 1500.0, 0.2);
  trace_file("in.sac", "ANMO", cosines(ground, 1024, delta));
  const float picks[4] = {0.1f, 0.2f, 4.0f, 5.0f};
  ts::write_file(data + "/picks.bin", std::string_view(reinterpret_cast<const char*>(picks), 16));
  const mode_t umask_before = ::umask(002);
  ts::run_result r[2];
  for (ts::run_result& each : r) each = dialogue("0\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n2\n1\n2\n", data);
  ::umask(umask_before);
  for (const ts::run_result& each : r) EXPECT_EQ(each.status, 0) << each.err;
  EXPECT_EQ(ts::real_at(ts::read_file(data + "/out.sac"), 4 * word::T6), picks[0]);
  auto mode_of = [](const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  for (const char* prefix : {"specd.", "specr.", "spec.", "smac."})
    EXPECT_EQ(mode_of(scratch(prefix)), 0644u) << prefix;
  // The user's own file follows the umask.
  EXPECT_EQ(mode_of(data + "/out.sac"), 0664u);
}

TEST_F(DialogueSharing, TraceBeyondTheCapacityIsReadCutWithAWord) {
  // 2^24 + 3 samples (a sparse file), without STLA so that the run can be
  // stopped at its question before the transform.
  ts::sac_bytes big({}, delta);
  big.integer(word::NPTS, 16777219).reference_time(2020, 123, 0, 0, 0, 0);
  big.text(ts::textpos::KSTNM, "ANMO").text(ts::textpos::KCMPNM, "BHZ");
  big.write(data + "/big.sac");
  ASSERT_EQ(::truncate((data + "/big.sac").c_str(), 632 + 4LL * 16777219), 0);
  auto r = dialogue("0\nbig.sac\nout.sac\nn\n", data);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("instcor: big.sac holds 16777219 samples; the last 3, beyond 16777216, are dropped\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("when accessing             stla\ncontinue? (y/n): "), std::string::npos) << r.out;
}

}  // namespace
