#include "instcor/response_retrieval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "freeform/grammar.h"
#include "freeform/input.h"
#include "freeform/output.h"
#include "freeform/stop.h"
#include "instcor/outside_program.h"
#include "instcor/run_settings.h"
#include "instcor/tables.h"
#include "posixio/exit_status.h"

namespace instcor {

namespace {

constexpr int response_source_evalresp = 1;
constexpr std::string_view copy_program = "{if (NR>0) print $0}";

std::string joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    line += w;
  }
  return line;
}

// A line on the error stream, after what the dialogue has written so far.
void tell(const std::string& line) {
  std::fflush(stdout);
  std::fputs((line + "\n").c_str(), stderr);
}

[[noreturn]] void fail(const std::string& line) { posixio::end_run(posixio::exit_status::failure, line); }

std::string cannot_read(const std::string& resp, int error) {
  if (resp.empty()) return "instcor: no response file was named";
  return "instcor: response file " + resp + " cannot be read: " + std::strerror(error);
}

// 0 when the file can be opened for reading and is not a directory, else
// the reason. The open does not wait on a pipe.
int unreadable_because(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  const int reason = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  ::close(fd);
  return reason;
}

// 0 when the file exists, else the reason it cannot be found.
int missing_because(std::string_view name) {
  struct stat st;
  return ::stat(std::string(name).c_str(), &st) == 0 ? 0 : errno;
}

// A spectrum or copy left by an earlier run must not stand in for this
// run's: evalresp may end without writing one.
void remove_earlier(const freeform::fixed_text<70>& name) {
  const std::string path(name.trimmed());
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return;
  fail("instcor: " + path + " of an earlier run cannot be removed: " + std::strerror(errno));
}

std::string last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A retrieval that ends with a status other than 0 or 4 ends the run.
[[noreturn]] void retrieval_incomplete(int status) {
  freeform::say("response retrieving could not be completed");
  freeform::say("error=", status);
  freeform::stop();
}

void evaluate(const response_request& request, const freeform::fixed_text<70>& resp,
              const freeform::fixed_text<70>& spectrum) {
  std::vector<std::string> evalresp = {
      "evalresp",
      std::string(request.station.trimmed()),
      std::string(request.channel.trimmed()),
      freeform::format_int(request.year),
      freeform::format_int(request.jday),
      "0",
      freeform::format_real(request.fmax),
      freeform::format_int(request.nhalf),
      "-u", "vel", "-s", "lin", "-r", "cs", "-f",
      std::string(resp.trimmed()),
  };
  freeform::say(joined(evalresp));
  int status = 0;
  const bool started = run_outside_program(evalresp, nullptr, &status);
  // evalresp has said why on the error stream; going on would bury that.
  const std::string failed =
      "instcor: evaluation of the response file " + std::string(resp.trimmed()) + " failed";
  if (!started) fail(failed + " (evalresp could not be started)");
  if (status != 0) fail(failed + " (evalresp exit status " + std::to_string(status) + ")");
  if (missing_because(spectrum.trimmed()) != 0)
    fail("instcor: evalresp wrote no spectrum file " + std::string(spectrum.trimmed()) +
         " for the response file " + std::string(resp.trimmed()));
  freeform::say(resp);
  freeform::say(spectrum);
}

void copy_spectrum(const freeform::fixed_text<70>& spectrum, const freeform::fixed_text<70>& copy) {
  int length = 0;
  getend(spectrum.view(), length, 70);
  std::vector<std::string> awk = {"awk", std::string(copy_program),
                                  std::string(spectrum.view().substr(0, length))};
  const std::string destination(copy.trimmed());
  freeform::say(joined(awk) + " > " + destination);
  int status = 0;
  const bool started = run_outside_program(awk, &destination, &status);
  const std::string failed = "instcor: the response spectrum " + std::string(spectrum.trimmed()) +
                             " could not be copied to " + destination;
  if (!started) fail(failed + " (awk could not be started, or its output not written)");
  if (status != 0) fail(failed + " (awk exit status " + std::to_string(status) + ")");
  freeform::say(copy);
}

}  // namespace

freeform::fixed_text<70> response_spectrum_name(std::string_view prefix, const freeform::fixed_text<70>& resp) {
  const freeform::fixed_text<70> file_name(last_component(resp.trimmed()));
  return freeform::fixed_text<70>(std::string(prefix) + std::string(file_name.view().substr(4)));
}

void retrieve_response(const response_request& request, specaid::cfloat* r) {
  freeform::say();
  freeform::say();
  freeform::say(response_source_evalresp);

  freeform::prompt("response filename: ");
  const auto resp = freeform::ask_text<70>("response file name");
  freeform::put_line(resp.view());
  freeform::say();

  const std::string resp_path(resp.trimmed());
  if (const int reason = missing_because(resp_path)) {
    if (settings().answers_supplied) not_corrected("no response file " + resp_path);
    tell(cannot_read(resp_path, reason));
    specaid::skerr(1, resp.view());
    if (!request.station_known) {
      freeform::say("instrument response could not be found and");
      freeform::say("will not be used.");
      std::fill_n(r, request.nhalf, specaid::cfloat(0.0f, 0.0f));
      return;
    }
    // A known station without a response file has no other source.
    freeform::say("no such option");
    retrieval_incomplete(1);
  }

  if (const int reason = unreadable_because(resp_path)) fail(cannot_read(resp_path, reason));

  const auto spectrum = response_spectrum_name("SPECTRA", resp);
  const auto copy = response_spectrum_name("SPECTRE", resp);
  remove_earlier(spectrum);
  remove_earlier(copy);
  evaluate(request, resp, spectrum);
  copy_spectrum(spectrum, copy);
  read_response_records(std::string(copy.trimmed()), request.nhalf, r);
}

records_outcome parse_response_records(freeform::line_reader& lines, int count, specaid::cfloat* r) {
  std::string_view line;
  for (int k = 0; k < count; ++k) {
    if (!lines.next(line)) return {records_outcome::too_few, k + 1};
    float values[3];  // frequency, real part, imaginary part
    if (!freeform::parse_reals(line, values, 3)) return {records_outcome::not_three_numbers, k + 1};
    r[k] = specaid::cfloat(values[1], values[2]);
  }
  return {};
}

void read_response_records(const std::string& path, int count, specaid::cfloat* r) {
  const std::string cannot_open = "input error: cannot open the response spectrum copy " + path;
  freeform::line_reader lines;
  if (!lines.open(path)) freeform::input_error(cannot_open);
  const records_outcome outcome = parse_response_records(lines, count, r);
  if (lines.failed()) freeform::input_error(cannot_open);
  switch (outcome.result) {
    case records_outcome::ok:
      return;
    case records_outcome::too_few:
      freeform::input_error("input error: the response spectrum copy " + path + " ends before record " +
                            std::to_string(outcome.record) + " of " + std::to_string(count));
    case records_outcome::not_three_numbers:
      freeform::input_error("input error: record " + std::to_string(outcome.record) +
                            " of the response spectrum copy " + path + " does not hold three numbers");
  }
}

}  // namespace instcor
