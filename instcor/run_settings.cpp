/*
 * Holds the settings of the process and appends failure causes and warnings to the files they
 * name.
 */
#include "instcor/run_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "posixio/exit_status.h"

namespace instcor {

namespace {

void append_line(const std::string& path, std::string_view text) {
  // Without a path, or when the file cannot be opened, the line is dropped and the caller is not
  // told.
  if (path.empty()) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::string line(text);
  line += '\n';
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    // write may take part of the line; the rest goes in the next round.
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace

run_settings& settings() {
  static run_settings the_settings;
  return the_settings;
}

void not_corrected(std::string_view cause) {
  append_line(settings().cause_file, cause);
  posixio::end_run(posixio::exit_status::failure);
}

void warn(std::string_view warning) { append_line(settings().warning_file, warning); }

}  // namespace instcor
