/*
 * Runs programs as child processes with scripted input and captured output, and builds and reads
 * SAC files as raw bytes. A run forks once, then one poll loop feeds standard input and drains
 * both outputs together, so neither side can block the other, and the child is reaped only after
 * the outputs are closed. The SAC builder keeps its header as words in machine order and picks the
 * byte order only when the bytes are produced. The reading functions take the same layout apart
 * from a string holding the whole file.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {

// mkdtemp overwrites the X's in place, so it gets a writable, NUL-terminated copy of the pattern,
// and path_ is taken from that buffer afterwards.
temp_dir::temp_dir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/seismo-test-XXXXXX";
  std::vector<char> name(base.begin(), base.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

temp_dir::~temp_dir() {
  // Errors are collected here and ignored, because a destructor must not throw.
  std::error_code ec;
  // Tests may have taken write permission away; give it back first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // is_directory follows links, so without the symlink check the permissions of a directory
    // outside the tree could be changed.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  // The iterator yields only entries below path_, so the directory itself needs its own call.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void write_script(const std::string& path, std::string_view content) {
  write_file(path, content);
  ::chmod(path.c_str(), 0755);
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
bool file_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

namespace {

// Inherited entries named in either list are left out, then set_env is appended. A name in both
// lists therefore ends up set, and an overridden variable does not appear twice.
std::vector<std::string> child_environment(const run_options& o) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string key = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const auto& u : o.unset_env) drop = drop || key == u;
    for (const auto& [k, v] : o.set_env) drop = drop || key == k;
    if (!drop) env.push_back(entry);
  }
  for (const auto& [k, v] : o.set_env) env.push_back(k + "=" + v);
  return env;
}

// Reads the current flags first so that the others stay as they are.
void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A child may end before it has read all its input (a `quit`, a refused
// command line); writing to it then must fail with EPIPE instead of ending
// the test process with SIGPIPE. The signal is held back in this thread
// only, after the fork, so the child still runs with the default action,
// and a SIGPIPE raised meanwhile is taken off before the mask is restored.
class broken_pipe_guard {
 public:
  broken_pipe_guard() {
    ::sigemptyset(&pipe_only_);
    ::sigaddset(&pipe_only_, SIGPIPE);
    // Recorded before blocking: a SIGPIPE that was already pending belongs to someone else, and
    // the destructor must leave it there.
    already_pending_ = pending();
    ::pthread_sigmask(SIG_BLOCK, &pipe_only_, &saved_);
  }
  ~broken_pipe_guard() {
    if (!already_pending_ && pending()) {
      const timespec no_wait{0, 0};
      ::sigtimedwait(&pipe_only_, nullptr, &no_wait);
    }
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  broken_pipe_guard(const broken_pipe_guard&) = delete;
  broken_pipe_guard& operator=(const broken_pipe_guard&) = delete;

 private:
  static bool pending() {
    sigset_t set;
    ::sigpending(&set);
    return ::sigismember(&set, SIGPIPE) == 1;
  }
  sigset_t pipe_only_;
  sigset_t saved_;
  bool already_pending_ = false;
};

}  // namespace

run_result run_program(const std::string& program, const run_options& o) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe(in_pipe) || ::pipe(out_pipe) || ::pipe(err_pipe)) throw std::runtime_error("pipe");

  std::vector<std::string> env = child_environment(o);
  std::vector<char*> envp;
  // These pointers, like those in argv, point into the strings' own storage, so env and args must
  // stay unchanged until the child has called execve.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{program};
  args.insert(args.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // The child must drop its copy of the input's write end, or it would never see end of file on
    // its standard input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      ::close(fd);
    // Setup failures end with 126 and a failed execve with 127. _exit avoids flushing stdio
    // buffers inherited from the test process.
    if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) ::_exit(126);
    if (o.file_size_limit >= 0) {
      rlimit limit;
      ::getrlimit(RLIMIT_FSIZE, &limit);
      // Only the soft limit changes; the hard one keeps the value getrlimit returned.
      limit.rlim_cur = static_cast<rlim_t>(o.file_size_limit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // A blocking write of more than the pipe has room for would stall here while the child might
  // itself be stuck on a full output pipe.
  set_nonblocking(in_pipe[1]);
  set_nonblocking(out_pipe[0]);
  set_nonblocking(err_pipe[0]);

  broken_pipe_guard guard;
  run_result r;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (o.input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  char buf[65536];
  // The loop ends when both outputs are closed, whether or not all the input was written.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // Any event counts, including a hang-up or error: the read or write that follows then
      // reports end of file or the failure.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        // Writes may be partial. If 65536 of 100000 bytes are taken, the next round offers the
        // remaining 34464.
        ssize_t w = ::write(in_fd, o.input.data() + written, o.input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // EPIPE: the child has closed its input; it is not fed any more.
        if (w < 0 && errno != EAGAIN && errno != EINTR) written = o.input.size();
        if (written >= o.input.size()) {
          ::close(in_fd);
          in_fd = -1;
        }
      } else {
        // A reference, so that setting it to -1 below removes the right stream from the next poll.
        int& fd = fds[i].fd == out_fd ? out_fd : err_fd;
        std::string& sink = fds[i].fd == out_fd ? r.out : r.err;
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got > 0) {
          sink.append(buf, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
          ::close(fd);
          fd = -1;
        }
      }
    }
  }
  // Must come before the wait: a child that closed its outputs but still reads would otherwise
  // wait for input forever.
  if (in_fd >= 0) ::close(in_fd);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  r.peak_memory_kb = usage.ru_maxrss;
  // A child killed by signal 13 gives 141, as a shell would report it.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string sacaux_dir() { return SEISMO_SOURCE_DIR "/traceio"; }

// copy_file throws if the target exists, so one directory takes only one copy per file name.
std::string program_copy(const std::string& program, const temp_dir& dir) {
  const std::string copy = dir.file(std::filesystem::path(program).filename().string());
  std::filesystem::copy_file(program, copy);
  return copy;
}
std::string source_dir() { return SEISMO_SOURCE_DIR; }

namespace {

std::uint32_t bits_of(float v) { return std::bit_cast<std::uint32_t>(v); }
std::uint32_t swap32(std::uint32_t v) { return __builtin_bswap32(v); }
constexpr bool machine_is_little = std::endian::native == std::endian::little;

void put_word(std::string& out, std::uint32_t w, bool big_endian) {
  // Swaps only when the wanted order differs from the machine's: on a little-endian machine, 1
  // written big-endian becomes 00 00 00 01.
  if (big_endian == machine_is_little) w = swap32(w);
  out.append(reinterpret_cast<const char*>(&w), 4);
}

// memcpy allows an unaligned offset. The caller must make sure four bytes are there.
std::uint32_t word_at(const std::string& bytes, int byte_offset, bool swapped) {
  std::uint32_t w;
  std::memcpy(&w, bytes.data() + byte_offset, 4);
  return swapped ? swap32(w) : w;
}

}  // namespace

sac_bytes::sac_bytes(std::vector<float> samples, float delta, float begin)
    : samples_(std::move(samples)) {
  for (int i = 0; i < 70; ++i) words_[i] = bits_of(-12345.0f);
  for (int i = 70; i < 110; ++i) words_[i] = static_cast<std::uint32_t>(-12345);
  // Overrides the last five of the integers just filled in, so the order of these loops matters.
  for (int i = 105; i < 110; ++i) words_[i] = 0;
  std::memset(text_, ' ', sizeof text_);
  for (int off = 0; off < 192; off += 8) std::memcpy(text_ + off, "-12345", 6);
  // The loop above put two 8-byte entries here; both are blanked so that the wide field holds a
  // single one.
  std::memset(text_ + 8, ' ', 16);  // KEVNM is 16 wide
  std::memcpy(text_ + 8, "-12345", 6);
  real(word::DELTA, delta);
  real(word::B, begin);
  // The last sample's time: 101 samples 0.5 apart from 0 end at 50, not 50.5.
  real(word::E, begin + static_cast<float>(samples_.size() - 1) * delta);
  integer(word::NVHDR, 6);
  integer(word::NPTS, static_cast<std::int32_t>(samples_.size()));
  integer(word::IFTYPE, 1);
  integer(word::LEVEN, 1);
  integer(word::LOVROK, 1);
  integer(word::LCALDA, 1);
}

sac_bytes& sac_bytes::real(int w, float value) {
  words_[w] = bits_of(value);
  return *this;
}
sac_bytes& sac_bytes::integer(int w, std::int32_t value) {
  words_[w] = static_cast<std::uint32_t>(value);
  return *this;
}
sac_bytes& sac_bytes::text(int byte_offset, std::string_view value, int width) {
  // Offsets count from the start of the file, and the text begins after 110 words of 4 bytes, so
  // 464 becomes 24. Short values are padded with blanks and long ones cut to width.
  int at = byte_offset - 440;
  std::memset(text_ + at, ' ', static_cast<std::size_t>(width));
  std::memcpy(text_ + at, value.data(), std::min<std::size_t>(value.size(), width));
  return *this;
}
sac_bytes& sac_bytes::reference_time(int year, int jday, int hour, int min, int sec, int msec) {
  integer(word::NZYEAR, year).integer(word::NZJDAY, jday).integer(word::NZHOUR, hour);
  return integer(word::NZMIN, min).integer(word::NZSEC, sec).integer(word::NZMSEC, msec);
}

// Gives 440 bytes of words, 192 of text and 4 per sample, so two samples make 640 bytes. Text is
// never swapped.
std::string sac_bytes::bytes(bool big_endian) const {
  std::string out;
  for (int i = 0; i < 110; ++i) put_word(out, words_[i], big_endian);
  out.append(text_, sizeof text_);
  for (float s : samples_) put_word(out, bits_of(s), big_endian);
  return out;
}

void sac_bytes::write(const std::string& path, bool big_endian) const {
  write_file(path, bytes(big_endian));
}

float real_at(const std::string& bytes, int byte_offset, bool swapped) {
  return std::bit_cast<float>(word_at(bytes, byte_offset, swapped));
}
std::int32_t int_at(const std::string& bytes, int byte_offset, bool swapped) {
  return static_cast<std::int32_t>(word_at(bytes, byte_offset, swapped));
}
// Padding blanks are kept, so comparisons must include them.
std::string text_at(const std::string& bytes, int byte_offset, int width) {
  return bytes.substr(static_cast<std::size_t>(byte_offset), static_cast<std::size_t>(width));
}
std::vector<float> samples_of(const std::string& bytes, bool swapped) {
  std::vector<float> s;
  // Data starts at 440 + 192 = 632. A shorter string gives no samples, and one to three leftover
  // bytes at the end are ignored.
  for (std::size_t off = 632; off + 4 <= bytes.size(); off += 4)
    s.push_back(real_at(bytes, static_cast<int>(off), swapped));
  return s;
}

}  // namespace testsupport
