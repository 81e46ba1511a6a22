// The dialogue's fixed names, attacked: another local user plants files at
// the scratch names in /tmp, at the lock names of earlier versions or at
// the lock directory, or holds a lock on the victim's working directory;
// /tmp is full; the file system has no locks. The victim's run never takes
// another user's file for its own, never waits for another user, and never
// goes on unlocked or with the picks of an earlier run.
//
// Each test has a /tmp of its own where it can: a tmpfs mounted in the
// test's own mount namespace (which needs root), with the test's
// directories on a second tmpfs below it; elsewhere the tests but the one
// that fills /tmp use the machine's. The victim runs under a user id of its
// own (no account has it) through setpriv, which needs root; the test, as
// root, plays the other user.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/faults/tmpfs_mount.h"
#include "tests/instcor/instcor_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;
namespace word = ts::word;
using namespace instcor_test;

// One per test process: two tests running at once never share a lock directory.
const uid_t victim = 200000 + static_cast<uid_t>(::getpid()) % 100000;
const std::string victim_id = std::to_string(victim);
const char* const setpriv = "/usr/bin/setpriv";
constexpr float delta = 0.05f;
constexpr double df = 0.01953125;  // 1 / (1024 * 0.05)
const std::vector<cosine> ground = {{1000.0, 20 * df, 0.3}, {400.0, 57 * df, 1.1}};

// The deconvolution whose band is picked in sac, and a convolution.
const std::string picking = "0\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n2\n1\n2\n";
const std::string convolving = "0\nin.sac\nout.sac\nRESP.IU.ANMO..BHZ\n1\n";

// A /tmp of the test's own, and TMPDIR on a roomy file system below it, so
// that the test's directories never take the room of /tmp. Where no file
// system can be mounted, the machine's /tmp serves, and TMPDIR is set to it
// so that the victim can reach the test's directories.
class own_tmp {
 protected:
  own_tmp() {
    if (const char* tmpdir = std::getenv("TMPDIR")) tmpdir_before_ = tmpdir;
    // A /tmp mounted over would hide the programs of a build tree below it.
    if (!std::string_view(INSTCOR_BIN).starts_with("/tmp/"))
      tmp_ = std::make_unique<faults::tmpfs_mount>("/tmp", 1 << 20, "1777");
    if (tmp_ && tmp_->mounted()) {
      ::mkdir(room, 0755);
      room_ = std::make_unique<faults::tmpfs_mount>(room, 64 << 20);
    }
    ::setenv("TMPDIR", own() ? room : "/tmp", 1);
  }
  ~own_tmp() {
    if (tmpdir_before_)
      ::setenv("TMPDIR", tmpdir_before_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  bool own() const { return tmp_ && tmp_->mounted() && room_ && room_->mounted(); }
  std::string why_not() const {
    if (!tmp_) return "the build tree lies under /tmp, which a /tmp of the test's own would hide";
    return room_ ? room_->why_not() : tmp_->why_not();
  }
  std::string beside_the_test() const { return own() ? room : "/tmp"; }

  static constexpr const char* room = "/tmp/room";
  std::unique_ptr<faults::tmpfs_mount> tmp_;
  std::unique_ptr<faults::tmpfs_mount> room_;
  std::optional<std::string> tmpdir_before_;
};

// own_tmp comes first: InstcorRun makes its directories in it.
class DialogueScratch : public own_tmp, public InstcorRun {
 protected:
  ~DialogueScratch() override { remove_lock_directory(); }

  void SetUp() override {
    evalresp_double seismometer;
    seismometer.response = seismometer_response(1500.0, 2 * M_PI * 0.2);
    install_evalresp(seismometer);
    const float picks[4] = {0.1f, 0.2f, 4.0f, 5.0f};
    install_sac(picks);
    ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");
    trace(cosines(ground, 1024, delta), delta).write(in_work("in.sac"));
  }

  static bool can_run_as_victim() { return ::geteuid() == 0 && ::access(setpriv, X_OK) == 0; }

  // Hands everything the test made to the victim, and runs the dialogue as
  // the victim, without XDG_RUNTIME_DIR unless one is given.
  ts::run_result run_as_victim(const std::string& answers, const std::string& runtime_dir = {}) const {
    give_to_victim(dir.path());
    ts::run_options o;
    o.args = {"--reuid=" + victim_id, "--regid=" + victim_id, "--clear-groups", INSTCOR_BIN};
    o.input = answers;
    o.cwd = work;
    o.set_env = {{"SACAUX", ts::sacaux_dir()}, {"USER", user}, {"PATH", bin + ":/usr/bin:/bin"}};
    if (runtime_dir.empty())
      o.unset_env = {"XDG_RUNTIME_DIR"};
    else
      o.set_env.push_back({"XDG_RUNTIME_DIR", runtime_dir});
    return ts::run_program(setpriv, o);
  }

  // The test's directory (made 0700) opened to the victim, and all in it
  // the victim's.
  static void give_to_victim(const std::string& path) {
    ASSERT_EQ(::lchown(path.c_str(), victim, victim), 0) << path;
    ::chmod(path.c_str(), 0755);
    for (const auto& entry : fs::recursive_directory_iterator(path))
      ASSERT_EQ(::lchown(entry.path().c_str(), victim, victim), 0) << entry.path();
  }

  std::string output() const { return in_work("out.sac"); }
  std::string lock_directory() const { return "/tmp/instcor-" + victim_id; }

  void remove_lock_directory() const {
    std::error_code ignored;
    fs::remove_all(lock_directory(), ignored);
  }
};

// Another user's band: 0.5 to 2 Hz, picked in the trace spectrum.
std::string planted_picks() {
  ts::sac_bytes spectrum(std::vector<float>(1024, 1.0f), static_cast<float>(df), 0.0f);
  spectrum.real(word::T0, 0.5f).real(word::T0 + 1, 0.6f).real(word::T0 + 2, 1.5f).real(word::T0 + 3, 2.0f);
  return spectrum.bytes();
}

enum class planting {
  file_of_another,
  pipe_of_another,
  link_of_another,
  victims_open_to_all,
  victims_with_a_second_name
};

TEST_F(DialogueScratch, SomethingAtAScratchNameThatIsNotTheVictimsOwnStopsTheRunNamingIt) {
  if (!can_run_as_victim()) GTEST_SKIP() << "needs root and setpriv to run as a second user";
  struct Case {
    const char* prefix;
    planting what;
    const char* why;
  } cases[] = {
      {"specd.", planting::file_of_another, "it belongs to another user"},
      {"specr.", planting::pipe_of_another, "it is not a plain file"},
      {"spec.", planting::link_of_another, "it is a symbolic link"},
      {"specd.", planting::victims_open_to_all, "other users may write it"},
      {"smac.", planting::victims_with_a_second_name, "it has more than one name"},
  };
  const std::string keep = in_work("keep");
  const std::string second_name = "/tmp/second." + user;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " " + c.why);
    remove_scratch();
    std::remove(second_name.c_str());
    std::remove(output().c_str());
    ts::write_file(keep, "the victim's own\n");
    const std::string name = scratch(c.prefix);
    switch (c.what) {
      case planting::file_of_another:
        ts::write_file(name, planted_picks());
        break;
      case planting::pipe_of_another:
        ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0);
        break;
      case planting::link_of_another:
        ASSERT_EQ(::symlink(keep.c_str(), name.c_str()), 0);
        break;
      case planting::victims_open_to_all:
        ts::write_file(name, planted_picks());
        ASSERT_EQ(::chown(name.c_str(), victim, victim), 0);
        ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
        break;
      case planting::victims_with_a_second_name:
        ts::write_file(name, " r /dev/null\n");
        ASSERT_EQ(::chown(name.c_str(), victim, victim), 0);
        ASSERT_EQ(::link(name.c_str(), second_name.c_str()), 0);
        break;
    }
    struct stat before;
    ASSERT_EQ(::lstat(name.c_str(), &before), 0);

    const ts::run_result r = run_as_victim(picking);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "instcor: cannot use the scratch file " + name + ": " + c.why + "\n");
    EXPECT_FALSE(ts::file_exists(output()));
    struct stat after;
    ASSERT_EQ(::lstat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ts::read_file(keep), "the victim's own\n");
  }
  std::remove(second_name.c_str());
}

TEST_F(DialogueScratch, WhatAnotherUserPlantsAtTheOldLockNameDoesNotMatter) {
  if (!can_run_as_victim()) GTEST_SKIP() << "needs root and setpriv to run as a second user";
  const std::string old_lock = "/tmp/instcor.lock." + user;
  for (const planting what :
       {planting::file_of_another, planting::pipe_of_another, planting::link_of_another}) {
    std::remove(old_lock.c_str());
    std::remove(output().c_str());
    switch (what) {
      case planting::pipe_of_another:
        ASSERT_EQ(::mkfifo(old_lock.c_str(), 0600), 0);
        break;
      case planting::link_of_another:
        ASSERT_EQ(::symlink("/nowhere", old_lock.c_str()), 0);
        break;
      default:
        ts::write_file(old_lock, "");
        break;
    }
    const ts::run_result r = run_as_victim(convolving);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(ts::file_exists(output()));
  }
  std::remove(old_lock.c_str());
}

TEST_F(DialogueScratch, LockDirectoryThatIsNotTheVictimsAloneIsRefusedNamingIt) {
  if (!can_run_as_victim()) GTEST_SKIP() << "needs root and setpriv to run as a second user";
  const std::string victims_dir = dir.file("victims-dir");
  ::mkdir(victims_dir.c_str(), 0700);
  struct Case {
    const char* what;
    void (*plant)(const std::string& lock_dir, const std::string& victims_dir);
    const char* why;
  } cases[] = {
      {"directory of another user",
       [](const std::string& at, const std::string&) { ::mkdir(at.c_str(), 0700); },
       "belongs to another user"},
      {"link to a directory of the victim's",
       [](const std::string& at, const std::string& to) { ::symlink(to.c_str(), at.c_str()); },
       "is a symbolic link"},
      {"the victim's, open to all",
       [](const std::string& at, const std::string&) {
         ::mkdir(at.c_str(), 0700);
         ::chown(at.c_str(), victim, victim);
         ::chmod(at.c_str(), 0777);
       },
       "has mode 0777, not 0700"},
      {"plain file", [](const std::string& at, const std::string&) { ts::write_file(at, ""); },
       "is not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove_lock_directory();
    std::remove(output().c_str());
    c.plant(lock_directory(), victims_dir);
    ASSERT_TRUE(fs::exists(fs::symlink_status(lock_directory())));

    const ts::run_result r = run_as_victim(convolving);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "instcor: cannot lock the run: the lock directory " + lock_directory() + " " + c.why + "\n");
    EXPECT_FALSE(ts::file_exists(output()));
  }
  remove_lock_directory();
}

TEST_F(DialogueScratch, RuntimeDirectoryIsUsedOnlyWhenItIsTheVictimsAlone) {
  if (!can_run_as_victim()) GTEST_SKIP() << "needs root and setpriv to run as a second user";
  const std::string victims = dir.file("victims-runtime");
  // Beside the test's directory, which the victim is given.
  const std::string others = beside_the_test() + "/others-runtime." + user;
  ::mkdir(victims.c_str(), 0700);
  ::mkdir(others.c_str(), 0700);
  const std::string user_lock = "instcor-" + victim_id + ".lock";
  struct Case {
    std::string runtime_dir;
    std::string lock_dir;  // where the run's user lock is to be found
  } cases[] = {{victims, victims}, {others, lock_directory()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runtime_dir);
    remove_lock_directory();
    std::remove(output().c_str());
    const ts::run_result r = run_as_victim(convolving, c.runtime_dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ts::file_exists(c.lock_dir + "/" + user_lock));
    EXPECT_FALSE(ts::file_exists(others + "/" + user_lock));
  }
  remove_lock_directory();
  std::error_code ignored;
  fs::remove_all(others, ignored);
}

// True when some process waits for a lock on the file (a "->" line of
// /proc/locks naming its inode).
bool someone_waits_for(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  const std::string locks = ts::read_file("/proc/locks");
  std::size_t start = 0;
  while (start < locks.size()) {
    std::size_t end = locks.find('\n', start);
    if (end == std::string::npos) end = locks.size();
    const std::string line = locks.substr(start, end - start);
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

TEST_F(DialogueScratch, AnotherUsersLockOnTheWorkingDirectoryMakesNoOneWait) {
  if (!can_run_as_victim()) GTEST_SKIP() << "needs root and setpriv to run as a second user";
  give_to_victim(dir.path());
  const int held = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ts::run_result r;
  std::atomic<bool> ended = false;
  std::thread run([&] {
    r = run_as_victim(convolving);
    ended = true;
  });
  bool waited = false;
  while (!ended && !(waited = someone_waits_for(work))) ::usleep(1000);
  ::close(held);
  run.join();
  EXPECT_FALSE(waited) << "the run waited for another user's lock on its working directory";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ts::file_exists(output()));
}

TEST_F(DialogueScratch, FullTmpNeverGivesTheRunThePicksOfAnEarlierRun) {
  if (!own()) GTEST_SKIP() << "no /tmp of the test's own to fill: " << why_not();
  // The earlier run's trace spectrum, with its picks, takes one page; this
  // run's takes two, and /tmp has no page left. sac cannot write its picks.
  ts::sac_bytes earlier(std::vector<float>(4, 1.0f), static_cast<float>(df), 0.0f);
  earlier.real(word::T0, 0.5f).real(word::T0 + 1, 0.6f).real(word::T0 + 2, 1.5f).real(word::T0 + 3, 2.0f);
  earlier.write(scratch("specd."));
  ts::write_script(bin + "/sac", "#!/bin/sh\nexit 0\n");
  ASSERT_TRUE(tmp_->fill_up()) << tmp_->why_not();

  ts::run_options o;
  o.input = picking;
  o.cwd = work;
  o.set_env = {{"SACAUX", ts::sacaux_dir()},
               {"USER", user},
               {"XDG_RUNTIME_DIR", runtime},
               {"PATH", bin + ":/usr/bin:/bin"}};
  const ts::run_result r = ts::run_program(INSTCOR_BIN, o);
  std::remove("/tmp/filler");

  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("instcor: the scratch file " + scratch("specd.") + " was not written\n"),
            std::string::npos)
      << r.err;
  ASSERT_FALSE(ts::file_exists(output())) << "T6 " << ts::real_at(ts::read_file(output()), 4 * word::T6);
}

// A file system without locks, as a preloaded flock that always fails.
class LockUnavailable : public InstcorRun {};

TEST_F(LockUnavailable, IsSaidOnceAndEndsTheRun) {
  install_evalresp();
  ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");
  trace(cosines(ground, 64, delta), delta).write(in_work("in.sac"));
  struct Case {
    const char* error;
    const char* says;
  } cases[] = {{"ENOLCK", "No locks available"}, {"EOPNOTSUPP", "Operation not supported"}};
  const char* asan = std::getenv("ASAN_OPTIONS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ts::run_options o;
    o.input = convolving;
    o.cwd = work;
    o.set_env = {{"SACAUX", ts::sacaux_dir()},
                 {"USER", user},
                 {"XDG_RUNTIME_DIR", runtime},
                 {"PATH", bin + ":/usr/bin:/bin"},
                 {"LD_PRELOAD", FLOCK_UNSUPPORTED},
                 {"FLOCK_FAILS_WITH", c.error},
                 {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
    const ts::run_result r = ts::run_program(INSTCOR_BIN, o);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "instcor: the lock file " + runtime + "/instcor-" + std::to_string(::geteuid()) +
                         ".lock cannot be locked: " + c.says + "\n");
    EXPECT_FALSE(ts::file_exists(in_work("out.sac")));
  }
}

}  // namespace
