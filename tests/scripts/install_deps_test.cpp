// scripts/install-deps run with stand-ins on PATH: dpkg-query knows the
// packages listed in the file "installed", apt-get and sudo write their
// arguments to the file "calls", and id gives the user number in the file
// "uid". sudo asks no password unless the file "sudo-asks" exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace ts = testsupport;

// The expected command lines below spell these names out again in this order, so a package added
// to the script's demo group must be added here and there.
const std::vector<std::string> demo_packages = {"cmake", "make", "g++", "pkg-config", "libpugixml-dev",
                                                "libmseed-dev", "libgeographiclib-dev"};
// What the test group wants beyond the demo group; the two lists joined satisfy "test" completely.
const std::vector<std::string> test_only_packages = {"libgtest-dev", "libpng-dev", "librsvg2-bin", "parallel",
                                                     "python3"};

class InstallDeps : public ::testing::Test {
 protected:
  // Leaves each test as root with no "calls" file. The "installed" file is not made here, so a
  // test calls installed() before run().
  void SetUp() override {
    std::filesystem::create_directory(dir.file("bin"));
    // The loop leaves the last argument in p, which is taken as the package name. grep -x matches
    // whole lines: with only cmake listed, make still counts as missing.
    ts::write_script(dir.file("bin/dpkg-query"),
                     "#!/bin/sh\n"
                     "for p; do :; done\n"
                     "grep -qx \"$p\" \"$STANDIN_DIR/installed\" && printf 'install ok installed'\n");
    // DEBIAN_FRONTEND is logged from the environment, which shows that the setting really reached
    // apt-get, also through sudo.
    ts::write_script(dir.file("bin/apt-get"),
                     "#!/bin/sh\necho \"apt-get DEBIAN_FRONTEND=$DEBIAN_FRONTEND $*\" >> \"$STANDIN_DIR/calls\"\n");
    // The call is logged before -n is looked at, so a refused attempt leaves a line too. Otherwise
    // sudo runs its arguments, and one apt-get through sudo gives two lines: sudo's, then
    // apt-get's.
    ts::write_script(dir.file("bin/sudo"),
                     "#!/bin/sh\necho \"sudo $*\" >> \"$STANDIN_DIR/calls\"\n"
                     "if [ \"$1\" = -n ]; then [ -e \"$STANDIN_DIR/sudo-asks\" ] && exit 1; shift; fi\n"
                     "exec \"$@\"\n");
    ts::write_script(dir.file("bin/id"), "#!/bin/sh\ncat \"$STANDIN_DIR/uid\"\n");
    ts::write_file(dir.file("uid"), "0\n");
  }

  // An empty list still writes the file, and then no package is found.
  void installed(const std::vector<std::string>& packages) {
    std::string lines;
    for (const std::string& p : packages) lines += p + "\n";
    ts::write_file(dir.file("installed"), lines);
  }

  ts::run_result run(const std::string& group) {
    ts::run_options o;
    o.args = {group};
    o.set_env = {{"PATH", dir.file("bin") + ":/usr/bin:/bin"}, {"STANDIN_DIR", dir.path()}};
    return ts::run_program(ts::source_dir() + "/scripts/install-deps", o);
  }

  // The file appears with the first logged call, so its absence reads as no calls.
  std::string calls() const { return ts::file_exists(dir.file("calls")) ? ts::read_file(dir.file("calls")) : ""; }

  ts::temp_dir dir;
};

TEST_F(InstallDeps, NothingMissingInstallsNothing) {
  installed(demo_packages);
  ts::run_result r = run("demo");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(calls(), "");
}

// One missing package is from the demo list and two are from the test list, so the test group must
// check both.
TEST_F(InstallDeps, AsRootInstallsOnlyTheMissingOnesWithAptGet) {
  installed({"cmake", "make", "g++", "pkg-config", "libpugixml-dev", "libgeographiclib-dev", "libgtest-dev",
             "libpng-dev", "python3"});
  ts::run_result r = run("test");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "install-deps: installing libmseed-dev librsvg2-bin parallel\n");
  EXPECT_EQ(calls(),
            "apt-get DEBIAN_FRONTEND=noninteractive -q update\n"
            "apt-get DEBIAN_FRONTEND=noninteractive -q install -y --no-install-recommends "
            "libmseed-dev librsvg2-bin parallel\n");
}

// "sudo -n true" is the probe for a password. It logs no second line because true is the real
// program.
TEST_F(InstallDeps, AsAUserGoesThroughSudoWhenItAsksNoPassword) {
  installed({});
  ts::write_file(dir.file("uid"), "1000\n");
  ts::run_result r = run("demo");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(calls(),
            "sudo -n true\n"
            "sudo env DEBIAN_FRONTEND=noninteractive apt-get -q update\n"
            "apt-get DEBIAN_FRONTEND=noninteractive -q update\n"
            "sudo env DEBIAN_FRONTEND=noninteractive apt-get -q install -y --no-install-recommends "
            "cmake make g++ pkg-config libpugixml-dev libmseed-dev libgeographiclib-dev\n"
            "apt-get DEBIAN_FRONTEND=noninteractive -q install -y --no-install-recommends "
            "cmake make g++ pkg-config libpugixml-dev libmseed-dev libgeographiclib-dev\n");
}

// The probe is the one call made: once it fails, nothing may be installed or updated.
TEST_F(InstallDeps, AsAUserWithoutSudoNamesThePackagesAndTheCommandAndFails) {
  installed(demo_packages);
  ts::write_file(dir.file("uid"), "1000\n");
  ts::write_file(dir.file("sudo-asks"), "");
  ts::run_result r = run("test");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "install-deps: missing libgtest-dev libpng-dev librsvg2-bin parallel python3; install them with: "
            "sudo apt-get install libgtest-dev libpng-dev librsvg2-bin parallel python3\n");
  EXPECT_EQ(calls(), "sudo -n true\n");
}

// The groups build on one another: ci wants the test group and its own.
TEST_F(InstallDeps, EachGroupWantsItsOwnPackages) {
  // With both lists installed "test" makes no call, so what "ci" then reports is exactly its own
  // addition.
  std::vector<std::string> test_group = demo_packages;
  test_group.insert(test_group.end(), test_only_packages.begin(), test_only_packages.end());
  installed(test_group);
  EXPECT_EQ(run("test").status, 0);
  EXPECT_EQ(calls(), "");
  ts::run_result r = run("ci");
  EXPECT_EQ(r.err, "install-deps: installing libbenchmark-dev libfftw3-dev python3-numpy clang libclang-rt-14-dev\n");
}

// Nothing is installed here, so a fall back to some known group would show up as calls.
TEST_F(InstallDeps, AnUnknownGroupIsAUsageError) {
  installed({});
  ts::run_result r = run("everything");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "usage: install-deps demo|test|ci\n");
  EXPECT_EQ(calls(), "");
}

}  // namespace
