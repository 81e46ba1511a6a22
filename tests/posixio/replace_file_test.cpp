// Replacing files atomically: a user's file keeps its permissions, owner
// and links; a scratch file is made afresh and a link at its name is
// replaced; a failed write leaves everything as it was and no temporary
// file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "posixio/replace_file.h"
#include "tests/support/test_support.h"

namespace {

using posixio::replace_mode;
using posixio::replace_result;
namespace fs = std::filesystem;

// Collects bare names in a set, so that comparisons do not depend on directory order and a
// temporary file left behind shows up as an extra name.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// The mask 07777 removes the file type and keeps the permission, set-id and sticky bits. stat
// follows links, so for a link this gives the mode of its target.
mode_t permissions_of(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class ReplaceFile : public testing::Test {
 protected:
  testsupport::temp_dir dir;
  testsupport::temp_dir archive;  // another directory, where links point
};

TEST_F(ReplaceFile, UsersFileKeepsItsPermissionBits) {
  // With 0444 not even the owner has a write bit, yet the replacement has to succeed and the new
  // file has to be read-only again.
  for (mode_t mode : {0600, 0444, 0640, 0755}) {
    SCOPED_TRACE(mode);
    const std::string path = dir.file("trace.sac");
    testsupport::write_file(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);

    ASSERT_EQ(posixio::replace_file(path, "new", replace_mode::user_file), replace_result::ok);

    EXPECT_EQ(testsupport::read_file(path), "new");
    EXPECT_EQ(permissions_of(path), mode);
  }
}

TEST_F(ReplaceFile, UsersFileKeepsItsOwnerAndGroupWhereTheyMayBeSet) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to someone else";
  const std::string path = dir.file("trace.sac");
  testsupport::write_file(path, "old");
  // Plain numbers are enough for chown; no account or group with these ids needs to exist.
  ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);

  ASSERT_EQ(posixio::replace_file(path, "new", replace_mode::user_file), replace_result::ok);

  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
}

TEST_F(ReplaceFile, LinkToAUsersFileStaysAndTheFileItPointsToIsReplaced) {
  const std::string target = archive.file("COLA.BHZ");
  testsupport::write_file(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  fs::create_symlink(target, dir.file("link.sac"));

  ASSERT_EQ(posixio::replace_file(dir.file("link.sac"), "new", replace_mode::user_file),
            replace_result::ok);

  // The link itself has to survive with its old destination, while content and mode are checked on
  // the target. Listing both directories catches a temporary file left beside either of them.
  EXPECT_TRUE(fs::is_symlink(dir.file("link.sac")));
  EXPECT_EQ(fs::read_symlink(dir.file("link.sac")), target);
  EXPECT_EQ(testsupport::read_file(target), "new");
  EXPECT_EQ(permissions_of(target), 0640u);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"link.sac"}));
  EXPECT_EQ(names_in(archive.path()), (std::set<std::string>{"COLA.BHZ"}));
}

TEST_F(ReplaceFile, DanglingLinkIsNotReplaced) {
  fs::create_symlink(archive.file("gone.sac"), dir.file("link.sac"));

  EXPECT_EQ(posixio::replace_file(dir.file("link.sac"), "new", replace_mode::user_file),
            replace_result::cannot_create);
  // errno is compared before the further file system calls below, which could change it.
  EXPECT_EQ(errno, ENOENT);

  EXPECT_TRUE(fs::is_symlink(dir.file("link.sac")));
  // An empty archive shows that the missing target was not created through the link.
  EXPECT_TRUE(names_in(archive.path()).empty());
}

TEST_F(ReplaceFile, ScratchFileReplacesAPlantedLinkAndGetsFreshPermissions) {
  const std::string victim = archive.file("victim");
  testsupport::write_file(victim, "precious");
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  fs::create_symlink(victim, dir.file("specd.user"));
  // A fixed mask makes the expected mode independent of the caller's environment: 0666 without 022
  // is 0644. The victim's 0600 must not be carried over. The old mask is put back after the call.
  const mode_t mask = ::umask(022);

  ASSERT_EQ(posixio::replace_file(dir.file("specd.user"), "scratch", replace_mode::scratch),
            replace_result::ok);
  ::umask(mask);

  EXPECT_FALSE(fs::is_symlink(dir.file("specd.user")));
  EXPECT_EQ(testsupport::read_file(dir.file("specd.user")), "scratch");
  EXPECT_EQ(permissions_of(dir.file("specd.user")), 0644u);
  // The new text must not have been written through the link into the file it pointed to.
  EXPECT_EQ(testsupport::read_file(victim), "precious");
}

// The child writes beyond a file-size limit; the signal that would end it
// is ignored while it writes, and the write fails instead.
TEST_F(ReplaceFile, WriteBeyondTheFileSizeLimitLeavesLinkAndFileAsTheyWere) {
  const std::string target = archive.file("COLA.BHZ");
  testsupport::write_file(target, "old");
  fs::create_symlink(target, dir.file("link.sac"));
  for (replace_mode mode : {replace_mode::user_file, replace_mode::scratch}) {
    SCOPED_TRACE(mode == replace_mode::user_file ? "user file" : "scratch");
    // A user file is reached through the link, a scratch file by its own name. Both rounds can
    // share one setup because a failed write leaves the link and the old content in place for the
    // next.
    const std::string path = mode == replace_mode::user_file ? dir.file("link.sac") : target;
    // The limit is set in a child process because it would otherwise hold for the remaining tests
    // too, and an unprivileged process cannot raise a hard limit again.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Soft and hard limit are both 4096 bytes, so the 10000 bytes written below cannot fit.
      rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // The child reports through its exit status, 0 for the expected result and errno. It leaves
      // by _exit, which runs no destructors, so its copies of the temp_dir objects do not touch
      // the directories the parent still uses.
      const replace_result r = posixio::replace_file(path, std::string(10000, 'x'), mode);
      ::_exit(r == replace_result::write_failed && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by the file-size signal has no exit status; this tells that case apart and
    // names the signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fs::read_symlink(dir.file("link.sac")), target);
    EXPECT_EQ(testsupport::read_file(target), "old");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"link.sac"}));
    EXPECT_EQ(names_in(archive.path()), (std::set<std::string>{"COLA.BHZ"}));
  }
}

TEST_F(ReplaceFile, ReplacementDroppedBeforeItsCommitLeavesTheOldFile) {
  const std::string path = dir.file("trace.sac");
  testsupport::write_file(path, "old");
  // The span holds a pointer and a length of 3, so the terminating zero is not part of the
  // content.
  const posixio::byte_span piece{"new", 3};
  {
    // The result is already ok without a commit, so the old content found below comes from the
    // missing commit and not from a failed write. The inner braces end the object's life before
    // the checks.
    posixio::replacement pending(path, std::span(&piece, 1), replace_mode::user_file);
    EXPECT_EQ(pending.result(), replace_result::ok);
  }
  EXPECT_EQ(testsupport::read_file(path), "old");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"trace.sac"}));
}

}  // namespace
