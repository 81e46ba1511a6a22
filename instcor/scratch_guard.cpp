#include "instcor/scratch_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "instcor/outside_program.h"
#include "instcor/run.h"

namespace instcor {

namespace {

constexpr mode_t written_by_others = S_IWGRP | S_IWOTH;

// A file this run wrote, as it was once written.
struct written_file {
  std::string path;
  dev_t device;
  ino_t inode;
  timespec changed;
};

// Per thread: a run is one thread of one process.
thread_local std::vector<written_file> files_written;

posixio::failure refuse(const std::string& path, const std::string& why) {
  return {"instcor: cannot use the scratch file " + path + ": " + why, posixio::exit_status::failure, {}};
}

posixio::failure not_written(const std::string& path) {
  return {"instcor: the scratch file " + path + " was not written", posixio::exit_status::failure, {}};
}

// Why a file of this status cannot serve as the user's scratch file; null
// when it can.
const char* unusable_because(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(st.st_mode)) return "it is not a plain file";
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  if (st.st_nlink != 1) return "it has more than one name";
  if ((st.st_mode & written_by_others) != 0) return "other users may write it";
  return nullptr;
}

void forget(const std::string& path) {
  std::erase_if(files_written, [&](const written_file& f) { return f.path == path; });
}

void remember(const std::string& path, const struct stat& st) {
  forget(path);
  files_written.push_back({path, st.st_dev, st.st_ino, st.st_ctim});
}

const written_file* written_by_this_run(const std::string& path) {
  for (const written_file& f : files_written)
    if (f.path == path) return &f;
  return nullptr;
}

bool not_earlier(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec >= b.tv_nsec;
}

// Where an outside program wrote the file over, it is a new file: one of
// the user's own (checked before) changed no earlier than this run's.
bool is_this_runs(const written_file& ours, const struct stat& st) {
  if (st.st_dev != ours.device) return false;
  return st.st_ino == ours.inode || not_earlier(st.st_ctim, ours.changed);
}

}  // namespace

posixio::status clear_dialogue_scratch() {
  const freeform::fixed_text<8> user = user_from_environment();
  for (std::string_view prefix :
       {trace_spectrum_prefix, response_spectrum_prefix, result_spectrum_prefix, command_file_prefix})
    if (auto cleared = clear_scratch_name(std::string(scratch_file(prefix, user).trimmed())); !cleared.ok())
      return cleared;
  return posixio::done{};
}

posixio::status clear_scratch_name(const std::string& path) {
  forget(path);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    // Nothing there; a name in a directory that does not exist fails when written.
    if (errno == ENOENT || errno == ENOTDIR) return posixio::done{};
    return refuse(path, std::string("it cannot be examined (") + std::strerror(errno) + ")");
  }
  if (const char* why = unusable_because(st)) return refuse(path, why);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return refuse(path, std::string("it cannot be removed (") + std::strerror(errno) + ")");
  return posixio::done{};
}

posixio::status check_scratch_written(const std::string& path, bool written) {
  if (!written) return not_written(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return refuse(path, "it is a symbolic link");
    return not_written(path);
  }
  struct stat st;
  const bool examined = ::fstat(fd, &st) == 0;
  // The permissions of a fresh file follow the umask: a shared /tmp must
  // not let others change what the run reads back.
  if (examined && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & written_by_others) != 0 &&
      ::fchmod(fd, st.st_mode & 07777 & ~written_by_others) == 0)
    st.st_mode &= ~written_by_others;
  ::close(fd);
  if (!examined) return not_written(path);
  if (const char* why = unusable_because(st)) return refuse(path, why);
  remember(path, st);
  return posixio::done{};
}

posixio::status check_scratch_ours(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return not_written(path);
  if (const char* why = unusable_because(st)) return refuse(path, why);
  const written_file* ours = written_by_this_run(path);
  if (ours == nullptr || !is_this_runs(*ours, st)) return refuse(path, "it is not the file this run wrote");
  return posixio::done{};
}

bool run_program_on_scratch(const std::vector<std::string>& args) {
  const mode_t umask_before = ::umask(0);
  ::umask(umask_before | written_by_others);
  const bool started = run_outside_program(args);
  ::umask(umask_before);
  return started;
}

}  // namespace instcor
