#pragma once
// Running a dialogue routine in the test process: standard input comes from
// a script through a pipe on descriptor 0, and everything written to
// descriptor 1 is collected.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace instcor_test {

class terminal_capture {
 public:
  explicit terminal_capture(std::string_view input = {}) {
    std::fflush(stdout);
    saved_in_ = ::dup(0);
    saved_out_ = ::dup(1);
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) std::abort();
    if (::write(pipe_ends[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
      std::abort();
    ::close(pipe_ends[1]);
    ::dup2(pipe_ends[0], 0);
    ::close(pipe_ends[0]);
    out_file_ = std::tmpfile();
    if (out_file_ == nullptr) std::abort();
    out_ = ::fileno(out_file_);
    ::dup2(out_, 1);
  }
  ~terminal_capture() {
    restore();
    std::fclose(out_file_);
  }
  terminal_capture(const terminal_capture&) = delete;
  terminal_capture& operator=(const terminal_capture&) = delete;

  // Ends the capture and gives what was written.
  std::string output() {
    restore();
    std::string text;
    char buffer[4096];
    ::lseek(out_, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(out_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

 private:
  void restore() {
    if (saved_out_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_out_, 1);
    ::dup2(saved_in_, 0);
    ::close(saved_out_);
    ::close(saved_in_);
    saved_out_ = saved_in_ = -1;
  }

  int saved_in_ = -1;
  int saved_out_ = -1;
  std::FILE* out_file_ = nullptr;
  int out_ = -1;
};

}  // namespace instcor_test
