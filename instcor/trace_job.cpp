#include "instcor/trace_job.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "freeform/output.h"
#include "instcor/correct.h"
#include "instcor/evalresp_source.h"
#include "instcor/output_names.h"
#include "instcor/run.h"
#include "instcor/scratch_dir.h"
#include "instcor/transcript.h"
#include "posixio/file_io.h"
#include "posixio/replace_file.h"
#include "traceio/trace.h"

namespace instcor {

namespace {

namespace fs = std::filesystem;

// The dialogue's field for the response file name.
constexpr std::size_t name_field = 70;
constexpr std::string_view program_prefix = "instcor: ";

// A failure of a trace: its cause, as the command line shows it after
// "not corrected: ".
posixio::failure not_corrected(std::string cause) { return {std::move(cause), posixio::exit_status::failure, {}}; }

std::string cause_of(const posixio::failure& f) {
  const std::string& m = f.message;
  return m.starts_with(program_prefix) ? m.substr(program_prefix.size()) : m;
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

posixio::result<traceio::header> checked_header(const std::string& input) {
  const traceio::outcome<traceio::header> read = traceio::read_header(input);
  if (!read.ok()) return not_corrected(describe_unreadable(read.error()));
  const traceio::header& h = *read;
  const std::int32_t npts = h.integer(traceio::field::NPTS);
  if (npts > capacity)
    return not_corrected("holds " + std::to_string(npts) + " samples, more than the " + std::to_string(capacity) +
                         " a correction takes");
  if (!traceio::is_evenly_spaced(h)) return not_corrected("is not evenly sampled");
  return h;
}

// The fields the response lookup needs refuse the trace when undefined; the
// station coordinates, which the correction does not use, only warn.
posixio::status check_fields(const traceio::header& h, std::vector<std::string>& warnings) {
  using traceio::field;
  struct named {
    field f;
    const char* name;
  };
  for (const named& n : {named{field::NZYEAR, "NZYEAR"}, named{field::NZJDAY, "NZJDAY"},
                         named{field::KCMPNM, "KCMPNM"}, named{field::KSTNM, "KSTNM"}})
    if (h.is_undefined(n.f)) return not_corrected("header field " + std::string(n.name) + " is undefined");
  for (const named& n : {named{field::STLA, "STLA"}, named{field::STLO, "STLO"}, named{field::STEL, "STEL"}})
    if (h.is_undefined(n.f)) warnings.push_back("header field " + std::string(n.name) + " is undefined");
  return posixio::done{};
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

posixio::result<std::string> find_response(const command_line& options, const fs::path& input,
                                           const traceio::header& h) {
  if (options.resp) {
    const fs::path resp = fs::absolute(*options.resp);
    if (!is_file(resp)) return not_corrected("no response file " + *options.resp);
    return resp.string();
  }
  const std::string name = default_response_name(h);
  for (const fs::path& dir : {input.parent_path(), fs::current_path()})
    if (is_file(dir / name)) return (dir / name).string();
  return not_corrected("no response file " + name + " beside the trace or in the working directory");
}

bool fits_the_dialogue(const std::string& name) {
  return !name.empty() && name.size() <= name_field && name.find('\n') == std::string::npos &&
         name.front() != ' ' && name.back() != ' ';
}

// evalresp names its spectrum file after the channel it finds in the
// response file, and the route expects "SPECTRA" + the response file's name
// from its fifth character on: a RESP.NET.STA.LOC.CHA name keeps both the
// same.
std::string response_link_name(const std::string& resp, const traceio::header& h) {
  const std::string own = fs::path(resp).filename().string();
  if (own.starts_with("RESP.") && fits_the_dialogue(own)) return own;
  return default_response_name(h);
}

posixio::status link_into_scratch(const std::string& scratch, const std::string& target, const std::string& name) {
  if (!fits_the_dialogue(name) || name.find('/') != std::string::npos)
    return not_corrected("no usable response file name for " + target);
  if (::symlink(target.c_str(), (scratch + "/" + name).c_str()) != 0)
    return not_corrected("cannot link " + target + " into the scratch directory");
  return posixio::done{};
}

// The answers the dialogue would have been given, each after its question,
// at the head of the trace's transcript.
std::string answered_questions(const command_line& options, const trace_job& job, const std::string& resp) {
  auto qa = [](std::string_view question, const std::string& answer) {
    return std::string(question) + " " + answer + "\n";
  };
  std::string text = freeform::format_line("instcor:");
  text += qa("give info level min (0) or max (1):", "1");
  text += qa("give filename of input seismogram (SAC-format):", job.trace);
  text += qa("give filename of output seismogram (SAC-format):", job.output);
  text += qa("response filename:", resp);
  if (options.convolve) return text + qa("Would you like to convolve (1) or deconvolve (2):", "1");
  text += qa("Would you like to convolve (1) or deconvolve (2):", "2");
  text += qa("output unit:", options.unit.name);
  text += qa("band:", options.band ? *options.band : std::string("automatic"));
  return text;
}

// A response that is zero at every bin would give an output of zeros.
class nonzero_response final : public response_source {
 public:
  explicit nonzero_response(const response_source& source) : source_(source) {}
  posixio::result<response_values> response_at(const response_query& query) const override {
    posixio::result<response_values> got = source_.response_at(query);
    if (!got.ok()) return got;
    for (const specaid::cfloat& value : got->r)
      if (value != specaid::cfloat(0.0f, 0.0f)) return got;
    return not_corrected("the response is zero at every frequency");
  }

 private:
  const response_source& source_;
};

std::string result_line(const command_line& options, const correction_result& result) {
  std::string line = options.convolve ? "counts" : options.unit.name;
  for (float f : result.band) {
    line += ' ';
    line += options.convolve ? std::string("-") : freeform::format_real(f);
  }
  line += ' ';
  line += freeform::format_real(result.peak);
  return line;
}

// The memory of a trace in work, held while it is corrected.
class admission {
 public:
  admission(memory_budget& budget, long long bytes) : budget_(budget), bytes_(bytes) { budget_.take(bytes_); }
  ~admission() { budget_.give_back(bytes_); }
  admission(const admission&) = delete;
  admission& operator=(const admission&) = delete;

 private:
  memory_budget& budget_;
  long long bytes_;
};

class job_run {
 public:
  job_run(const trace_job& job, const command_line& options, memory_budget& budget, scratch_registry& scratch)
      : job_(job), options_(options), budget_(budget), registry_(scratch) {}

  ~job_run() {
    if (scratch_.empty()) return;
    if (options_.keep_scratch) {
      posixio::replace_file(scratch_ + "/transcript", log_.text(), posixio::replace_mode::scratch);
    } else {
      remove_scratch_dir(scratch_);
      registry_.remove(scratch_);
    }
  }
  job_run(const job_run&) = delete;
  job_run& operator=(const job_run&) = delete;

  trace_report run() {
    trace_report report;
    posixio::status done = correct_trace(report);
    if (!done.ok()) report.cause = cause_of(done.error());
    report.corrected = done.ok();
    report.transcript = log_.text();
    return report;
  }

 private:
  posixio::status make_scratch() {
    // A kept directory is the user's: it stays when the run is interrupted.
    scratch_ = options_.keep_scratch ? (make_kept_scratch_dir(job_.kept) ? job_.kept : std::string())
                                     : registry_.make(make_private_scratch_dir);
    if (scratch_.empty())
      return not_corrected(options_.keep_scratch ? "cannot make its scratch directory in " + *options_.keep_scratch +
                                                       " (does it exist already?)"
                                                 : "cannot make a scratch directory");
    return posixio::done{};
  }

  posixio::status correct_trace(trace_report& report) {
    const fs::path input = fs::absolute(job_.trace);
    posixio::result<traceio::header> h = checked_header(input.string());
    if (!h.ok()) return h.error();
    const long long samples = h->integer(traceio::field::NPTS);
    const long long need = working_set_bytes(samples);
    if (!budget_.fits_alone(need)) return not_corrected(not_enough_memory(samples));
    const admission admitted(budget_, need);
    try {
      return correct_admitted(input, report);
    } catch (const std::bad_alloc&) {
      return not_corrected(not_enough_memory(samples));
    }
  }

  posixio::status correct_admitted(const fs::path& input, trace_report& report) {
    traceio::outcome<traceio::trace> read = traceio::read_trace(input.string());
    if (!read.ok()) return not_corrected(describe_unreadable(read.error()));
    const traceio::header& h = read->header;
    if (!traceio::is_evenly_spaced(h)) return not_corrected("is not evenly sampled");
    if (auto ok = check_time_axis(job_.trace, h.real(traceio::field::B), h.real(traceio::field::DELTA)); !ok.ok())
      return ok;
    if (auto ok = check_fields(h, report.warnings); !ok.ok()) return ok;
    posixio::result<std::string> resp = find_response(options_, input, h);
    if (!resp.ok()) return resp.error();
    if (auto ok = make_scratch(); !ok.ok()) return ok;
    const std::string resp_link = response_link_name(*resp, h);
    if (auto ok = link_into_scratch(scratch_, *resp, resp_link); !ok.ok()) return ok;
    log_.out(answered_questions(options_, job_, resp_link));

    const evalresp_source evalresp(scratch_, true);
    const nonzero_response response(evalresp);
    correction_request request = options_.correction;
    request.trace = std::move(*read);
    request.trace_name = job_.trace;
    request.response = &response;
    request.response_file = resp_link;
    request.scratch_directory = scratch_ + "/";
    request.user = user_from_environment().str();
    if (options_.plot) {
      request.figure_name = figure_name(options_, job_.output);
      request.figure_path = fs::absolute(request.figure_name).string();
    }
    request.write_amplitude_spectra = options_.keep_scratch.has_value();
    request.level = verbosity::full;
    request.log = &log_;
    correction_outcome corrected = correct(std::move(request));
    if (!corrected.ok()) return corrected.error();

    const traceio::trace& out = corrected->output;
    if (traceio::write_trace(job_.output, out.header, out.samples, {}, posixio::replace_mode::fresh_file) != 0)
      return not_corrected("cannot write the output " + job_.output);
    report.result = result_line(options_, *corrected);
    for (std::string& w : corrected->warnings) report.warnings.push_back(std::move(w));
    return posixio::done{};
  }

  const trace_job& job_;
  const command_line& options_;
  memory_budget& budget_;
  scratch_registry& registry_;
  std::string scratch_;
  recorded_transcript log_;
};

}  // namespace

std::string scratch_registry::make(std::string (*maker)()) {
  std::lock_guard lock(mutex_);
  std::string dir = maker();
  if (!dir.empty()) dirs_.push_back(dir);
  return dir;
}

void scratch_registry::remove(const std::string& dir) {
  std::lock_guard lock(mutex_);
  dirs_.erase(std::remove(dirs_.begin(), dirs_.end(), dir), dirs_.end());
}

// The lock is kept: no trace makes a scratch directory any more. A thread
// may still be writing into a directory as it is removed, so the removal is
// tried again until every directory is gone; a directory once gone stays
// gone, for only mkdtemp makes one.
void scratch_registry::remove_all() {
  mutex_.lock();
  for (int attempt = 0; attempt < 100 && !dirs_.empty(); ++attempt) {
    std::erase_if(dirs_, [](const std::string& dir) {
      remove_scratch_dir(dir);
      std::error_code ec;
      return !fs::exists(dir, ec);
    });
    if (!dirs_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

trace_report run_trace_job(const trace_job& job, const command_line& options, memory_budget& budget,
                           scratch_registry& scratch) {
  return job_run(job, options, budget, scratch).run();
}

}  // namespace instcor
