#pragma once
// What the tests share: scratch directories, running a program with a
// scripted standard input, and files built byte by byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "posixio/exit_status.h"
#include "posixio/failure.h"

namespace testsupport {

// Runs f as a program's main does: a run that its dialogue ends (a stop,
// an unreadable answer) ends the process here, with the status and the
// message the program would end with.
template <typename F>
void as_main(F&& f) {
  try {
    f();
  } catch (const posixio::run_ended& ended) {
    posixio::end_run(ended.why);
  }
}

// A fresh directory below the system's temporary directory, removed with
// everything in it at the end of the test.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view content);
// Writes an executable shell script.
void write_script(const std::string& path, std::string_view content);
bool file_exists(const std::string& path);

struct run_options {
  std::vector<std::string> args;
  std::string input;  // standard input; an empty string gives an empty input
  std::string cwd;    // empty: the test's own working directory
  std::vector<std::pair<std::string, std::string>> set_env;
  std::vector<std::string> unset_env;
  // A soft file-size limit (RLIMIT_FSIZE) in bytes for the child; the hard
  // limit stays, so programs it starts may lift it. Negative: none.
  long long file_size_limit = -1;
};

struct run_result {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  long peak_memory_kb = 0;  // the child's largest resident set
};

run_result run_program(const std::string& program, const run_options& options);

// The directory of the trace-file layer's message file, for SACAUX.
std::string sacaux_dir();
// A copy of a program in DIR, away from its build tree and any installed
// prefix, so that it has no message file of its own; returns its path.
std::string program_copy(const std::string& program, const temp_dir& dir);
// The project's source directory.
std::string source_dir();

// A SAC file built byte by byte at the published offsets, independent of
// the project's trace-file layer. A fresh one is an evenly spaced time
// series with every other field undefined.
class sac_bytes {
 public:
  sac_bytes(std::vector<float> samples, float delta, float begin = 0.0f);

  sac_bytes& real(int word, float value);
  sac_bytes& integer(int word, std::int32_t value);
  sac_bytes& text(int byte_offset, std::string_view value, int width = 8);
  // Sets NZYEAR .. NZMSEC.
  sac_bytes& reference_time(int year, int jday, int hour, int min, int sec, int msec);

  std::vector<float>& samples() { return samples_; }
  // The whole file, in little- or big-endian order.
  std::string bytes(bool big_endian = false) const;
  void write(const std::string& path, bool big_endian = false) const;

 private:
  std::uint32_t words_[158];
  char text_[192];
  std::vector<float> samples_;
};

// Reading a file's bytes at published offsets (in the machine's order, or
// swapped).
float real_at(const std::string& bytes, int byte_offset, bool swapped = false);
std::int32_t int_at(const std::string& bytes, int byte_offset, bool swapped = false);
std::string text_at(const std::string& bytes, int byte_offset, int width = 8);
std::vector<float> samples_of(const std::string& bytes, bool swapped = false);

// Word numbers of the fields tests touch most.
namespace word {
inline constexpr int DELTA = 0, DEPMIN = 1, DEPMAX = 2, B = 5, E = 6, O = 7, T0 = 10, T6 = 16,
                     STLA = 31, STLO = 32, STEL = 33, EVLA = 35, EVLO = 36, EVEL = 37, EVDP = 38,
                     USER6 = 46, DEPMEN = 56, NZYEAR = 70, NZJDAY = 71, NZHOUR = 72, NZMIN = 73,
                     NZSEC = 74, NZMSEC = 75, NVHDR = 76, NPTS = 79, IFTYPE = 85, IDEP = 86,
                     IZTYPE = 87, LEVEN = 105, LPSPOL = 106, LOVROK = 107, LCALDA = 108;
}
// Byte offsets of text fields.
namespace textpos {
inline constexpr int KSTNM = 440, KEVNM = 448, KHOLE = 464, KT0 = 488, KT6 = 536, KCMPNM = 600,
                     KNETWK = 608;
}

}  // namespace testsupport
