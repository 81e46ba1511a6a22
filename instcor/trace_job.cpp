#include "instcor/trace_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "freeform/output.h"
#include "instcor/output_names.h"
#include "instcor/run.h"
#include "instcor/run_settings.h"
#include "posixio/exit_status.h"
#include "posixio/file_io.h"
#include "posixio/replace_file.h"
#include "traceio/sac.h"

namespace instcor {

namespace {

namespace fs = std::filesystem;

// The dialogue's fields for the input and the response file names.
constexpr std::size_t name_field = 70;
constexpr std::string_view output_in_scratch = "output.sac";
constexpr std::string_view input_link = "trace.sac";

std::string in_scratch(const trace_job& job, std::string_view name) {
  return job.scratch + "/" + std::string(name);
}

void redirect(int fd, const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (file < 0) posixio::end_run(posixio::exit_status::failure);
  ::dup2(file, fd);
  ::close(file);
}

std::string describe_unreadable(int nerr) {
  switch (nerr) {
    case traceio::err_no_such_file: return "cannot be opened or read";
    case traceio::err_not_sac: return "is not a SAC trace file";
    case traceio::err_short_file: return "is shorter than its header and samples";
    case traceio::err_bad_npts: return "has an impossible NPTS";
    default: return "cannot be read (error " + std::to_string(nerr) + ")";
  }
}


// A text field without its trailing blanks; empty when undefined.
std::string header_text(const traceio::header& h, traceio::field field) {
  std::string text(h.text(field));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text == "-12345" ? std::string() : text;
}

traceio::header checked_header(const std::string& input) {
  const traceio::outcome<traceio::header> read = traceio::read_header(input);
  if (!read.ok()) not_corrected(describe_unreadable(read.error()));
  const traceio::header& h = *read;
  const std::int32_t npts = h.integer(traceio::field::NPTS);
  if (npts > capacity)
    not_corrected("holds " + std::to_string(npts) + " samples, more than the " + std::to_string(capacity) +
                  " a correction takes");
  if (!traceio::is_evenly_spaced(h)) not_corrected("is not evenly sampled");
  return h;
}

// "RESP." + NET.STA.LOC.CHA of the trace: the name evalresp's spectrum
// file is derived from.
std::string default_response_name(const traceio::header& h) {
  using traceio::field;
  return "RESP." + header_text(h, field::KNETWK) + "." + header_text(h, field::KSTNM) + "." +
         header_text(h, field::KHOLE) + "." + header_text(h, field::KCMPNM);
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::string find_response(const command_line& options, const fs::path& input, const traceio::header& h) {
  if (options.resp) {
    const fs::path resp = fs::absolute(*options.resp);
    if (!is_file(resp)) not_corrected("no response file " + *options.resp);
    return resp.string();
  }
  const std::string name = default_response_name(h);
  for (const fs::path& dir : {input.parent_path(), fs::current_path()})
    if (is_file(dir / name)) return (dir / name).string();
  not_corrected("no response file " + name + " beside the trace or in the working directory");
}

bool fits_the_dialogue(const std::string& name) {
  return !name.empty() && name.size() <= name_field && name.find('\n') == std::string::npos &&
         name.front() != ' ' && name.back() != ' ';
}

// evalresp names its spectrum file after the channel it finds in the
// response file, and the run expects "SPECTRA" + the response file's name
// from its fifth character on: a RESP.NET.STA.LOC.CHA name keeps both the
// same.
std::string response_link_name(const std::string& resp, const traceio::header& h) {
  const std::string own = fs::path(resp).filename().string();
  if (own.starts_with("RESP.") && fits_the_dialogue(own)) return own;
  return default_response_name(h);
}

void link_into_scratch(const trace_job& job, const std::string& target, const std::string& name) {
  if (!fits_the_dialogue(name) || name.find('/') != std::string::npos)
    not_corrected("no usable response file name for " + target);
  if (::symlink(target.c_str(), in_scratch(job, name).c_str()) != 0)
    not_corrected("cannot link " + target + " into the scratch directory");
}

// The dialogue's answers: info level, names, response file, correction,
// unit, and the typed band.
std::string answers(const command_line& options, const std::string& input, const std::string& resp_link) {
  std::string a = "1\n" + input + "\n" + std::string(output_in_scratch) + "\n" + resp_link + "\n";
  if (options.convolve) return a + "1\n";
  a += "2\n" + std::to_string(options.unit.unit_answer) + "\n";
  if (options.band) a += "3\n" + *options.band + "\n";
  return a;
}

void supply_answers(const std::string& text) {
  int fds[2];
  if (::pipe(fds) != 0) not_corrected("cannot make a pipe for the answers");
  // A few hundred bytes: the pipe holds them all before anyone reads.
  const ssize_t n = ::write(fds[1], text.data(), text.size());
  ::close(fds[1]);
  if (n != static_cast<ssize_t>(text.size())) not_corrected("cannot hand over the answers");
  ::dup2(fds[0], 0);
  ::close(fds[0]);
}

void set_up_run(const trace_job& job, const command_line& options) {
  run_settings& s = settings();
  s.scratch_directory.clear();
  s.answers_supplied = true;
  s.automatic_band = !options.convolve && !options.band;
  s.acceleration = options.unit.acceleration;
  s.keep_transform_length = options.padded;
  if (options.plot) {
    s.figure_name = figure_name(options, job.output);
    s.figure_path = fs::absolute(s.figure_name).string();
  }
}

struct written_output {
  std::string bytes;
  float band[4] = {0, 0, 0, 0};
  float peak = 0;
};

written_output read_written_output(const command_line& options) {
  written_output w;
  const std::string name(output_in_scratch);
  if (!posixio::read_file(name, w.bytes)) not_corrected("the run wrote no output");
  const traceio::outcome<traceio::trace> t = traceio::read_trace(name);
  if (!t.ok()) not_corrected("the run's output cannot be read back");
  for (float v : t->samples) w.peak = std::max(w.peak, std::abs(v));
  static constexpr traceio::field marks[4] = {traceio::field::T6, traceio::field::T7, traceio::field::T8,
                                              traceio::field::T9};
  if (!options.convolve)
    for (int i = 0; i < 4; ++i) w.band[i] = t->header.real(marks[i]);
  return w;
}

void write_result(const trace_job& job, const command_line& options, const written_output& w) {
  std::string line = options.convolve ? "counts" : options.unit.name;
  for (float f : w.band) {
    line += ' ';
    line += options.convolve ? std::string("-") : freeform::format_real(f);
  }
  line += ' ';
  line += freeform::format_real(w.peak);
  line += '\n';
  // A scratch file: no need to make it durable.
  const int fd = ::open(in_scratch(job, job_file::result).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    not_corrected("cannot write its result to the scratch directory");
  ::close(fd);
}

}  // namespace

void run_trace_job(const trace_job& job, const command_line& options) {
  redirect(1, in_scratch(job, job_file::transcript));
  redirect(2, in_scratch(job, job_file::errors));
  settings().cause_file = in_scratch(job, job_file::cause);
  settings().warning_file = in_scratch(job, job_file::warnings);

  const fs::path input = fs::absolute(job.trace);
  const std::string output = fs::absolute(job.output).string();
  const traceio::header h = checked_header(input.string());
  const std::string resp = find_response(options, input, h);
  const std::string resp_link = response_link_name(resp, h);
  link_into_scratch(job, resp, resp_link);
  std::string input_answer = input.string();
  if (!fits_the_dialogue(input_answer)) {
    input_answer = std::string(input_link);
    link_into_scratch(job, input.string(), input_answer);
  }

  supply_answers(answers(options, input_answer, resp_link));
  set_up_run(job, options);
  if (::chdir(job.scratch.c_str()) != 0) not_corrected("cannot enter the scratch directory");
  run();

  const written_output w = read_written_output(options);
  if (posixio::replace_file(output, w.bytes, posixio::replace_mode::fresh_file) !=
      posixio::replace_result::ok)
    not_corrected("cannot write the output " + job.output);
  write_result(job, options, w);
  posixio::end_run(posixio::exit_status::success);
}

}  // namespace instcor
