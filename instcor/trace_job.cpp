#include "instcor/trace_job.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "freeform/output.h"
#include "instcor/batch_guard.h"
#include "instcor/correct.h"
#include "instcor/evalresp_source.h"
#include "instcor/in_process_source.h"
#include "instcor/output_names.h"
#include "instcor/response_lookup.h"
#include "instcor/response_moment.h"
#include "instcor/regular_input.h"
#include "instcor/run.h"
#include "instcor/scratch_dir.h"
#include "instcor/station_place.h"
#include "instcor/transcript.h"
#include "mseedio/miniseed.h"
#include "posixio/error_words.h"
#include "posixio/file_io.h"
#include "posixio/replacement.h"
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

// The channel of a miniSEED file, read again as its file is read.
posixio::result<traceio::trace> read_channel(const std::string& file, const mseedio::channel_id& id) {
  mseedio::miniseed_file m = mseedio::read_traces(file);
  if (m.error != 0) return not_corrected(m.failure);
  for (mseedio::channel_trace& c : m.channels)
    if (c.id == id) {
      if (!c.ok()) return not_corrected(c.failure);
      return std::move(*c.trace);
    }
  return not_corrected("holds the channel no longer");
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

struct named_field {
  traceio::field f;
  const char* name;
};

// The fields the response lookup needs refuse the trace when undefined.
posixio::status check_fields(const traceio::header& h) {
  using traceio::field;
  for (const named_field& n : {named_field{field::NZYEAR, "NZYEAR"}, named_field{field::NZJDAY, "NZJDAY"},
                               named_field{field::KCMPNM, "KCMPNM"}, named_field{field::KSTNM, "KSTNM"}})
    if (h.is_undefined(n.f)) return not_corrected("header field " + std::string(n.name) + " is undefined");
  return posixio::done{};
}

// The station coordinates, which the correction does not use, only warn,
// and once in a run (trace_report::once_warnings).
void warn_of_station_fields(const traceio::header& h, std::vector<std::string>& warnings) {
  using traceio::field;
  for (const named_field& n : {named_field{field::STLA, "STLA"}, named_field{field::STLO, "STLO"},
                               named_field{field::STEL, "STEL"}})
    if (h.is_undefined(n.f)) warnings.push_back("header field " + std::string(n.name) + " is undefined");
}

first_sample_time first_sample_of(const traceio::header& h) {
  using traceio::field;
  return {h.integer(field::NZYEAR), h.integer(field::NZJDAY), h.integer(field::NZHOUR), h.integer(field::NZMIN),
          h.integer(field::NZSEC),  h.integer(field::NZMSEC), h.real(field::B)};
}

// The moments of the first and the last sample.
posixio::result<std::pair<standins::evalresp::epoch_time, standins::evalresp::epoch_time>> trace_span(
    const traceio::trace& t) {
  const response_moment moment = moment_of(first_sample_of(t.header));
  try {
    const standins::evalresp::epoch_time start = moment.epoch();
    const double length =
        static_cast<double>(t.samples.size() - 1) * static_cast<double>(t.header.real(traceio::field::DELTA));
    return std::pair{start, standins::evalresp::later_by(start, t.samples.empty() ? 0.0 : length)};
  } catch (const std::invalid_argument&) {
    return not_corrected("its first sample's time " + std::to_string(moment.year) + "," +
                         std::to_string(moment.jday) + "," + moment.time_of_day + " is no time");
  }
}

// An output that could not be put in place is found before the correction:
// a temporary file is made beside it, as the write will make it, and dropped.
posixio::status check_writable(const std::string& output) {
  std::error_code ec;
  if (fs::is_directory(output, ec))
    return not_corrected("cannot write the output " + output + ": " + posixio::error_words(EISDIR));
  const posixio::replacement probe(output, {}, posixio::replace_mode::scratch);
  if (probe.result() != posixio::replace_result::ok)
    return not_corrected("cannot write the output " + output + ": " + posixio::error_words(probe.error()));
  return posixio::done{};
}

// An output or figure that is the trace's response file would replace it.
posixio::status check_not_the_response(const std::string& resp, const std::string& output, const std::string& figure) {
  if (same_file(output, resp)) return not_corrected("the output " + output + " would replace its response file");
  if (!figure.empty() && same_file(figure, resp))
    return not_corrected("the figure " + figure + " would replace its response file");
  return posixio::done{};
}

bool fits_the_dialogue(const std::string& name) {
  return !name.empty() && name.size() <= name_field && name.find('\n') == std::string::npos &&
         name.front() != ' ' && name.back() != ' ';
}

// evalresp names its spectrum file after the channel it finds in the
// response file, and the route expects "SPECTRA" + the response file's name
// from its fifth character on: the trace's RESP.NET.STA.LOC.CHA keeps both
// the same, whatever the user's file is called.
std::string response_link_name(const traceio::header& h) { return default_response_name(h); }

// shown: the response file as the user names it.
posixio::status link_into_scratch(const std::string& scratch, const std::string& shown, const std::string& name) {
  const std::string target = fs::absolute(shown).string();
  if (!fits_the_dialogue(name) || name.find('/') != std::string::npos)
    return not_corrected("no usable response file name for " + shown);
  if (::symlink(target.c_str(), (scratch + "/" + name).c_str()) != 0)
    return not_corrected("cannot link " + shown + " into the scratch directory");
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
  text += qa("give filename of input seismogram (SAC-format):", job.trace.name);
  text += qa("give filename of output seismogram (SAC-format):", job.output);
  text += qa("response filename:", resp);
  if (options.convolve) return text + qa("Would you like to convolve (1) or deconvolve (2):", "1");
  text += qa("Would you like to convolve (1) or deconvolve (2):", "2");
  text += qa("output unit:", options.unit.name);
  text += qa("band:", options.band ? *options.band : std::string("automatic"));
  return text;
}

// A response that is zero at every bin would give an output of zeros.
// also: warnings of the finding the source does not give itself, after its own.
class nonzero_response final : public response_source {
 public:
  nonzero_response(const response_source& source, std::vector<std::string> also)
      : source_(source), also_(std::move(also)) {}
  posixio::result<response_values> response_at(const response_query& query) const override {
    posixio::result<response_values> got = source_.response_at(query);
    if (!got.ok()) return got;
    got->warnings.insert(got->warnings.end(), also_.begin(), also_.end());
    for (const specaid::cfloat& value : got->r)
      if (value != specaid::cfloat(0.0f, 0.0f)) return got;
    return not_corrected("the response is zero at every frequency");
  }
  posixio::result<response_written> response_into(const response_query& query,
                                                  std::span<specaid::cfloat> r) const override {
    posixio::result<response_written> got = source_.response_into(query, r);
    if (!got.ok()) return got;
    got->warnings.insert(got->warnings.end(), also_.begin(), also_.end());
    if (got->nonzero_beyond) return got;
    for (const specaid::cfloat& value : r.first(std::min(got->bins, r.size())))
      if (value != specaid::cfloat(0.0f, 0.0f)) return got;
    return not_corrected("the response is zero at every frequency");
  }

 private:
  const response_source& source_;
  std::vector<std::string> also_;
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
  job_run(const trace_job& job, const command_line& options, memory_budget& budget, batch_guard& guard)
      : job_(job), options_(options), budget_(budget), guard_(guard) {}

  ~job_run() {
    if (scratch_.empty()) return;
    if (options_.keep_scratch) {
      posixio::replace_file(scratch_ + "/transcript", log_.text(), posixio::replace_mode::scratch);
    } else {
      remove_scratch_dir(scratch_);
      guard_.scratch_dir_done(scratch_);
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
                                     : guard_.make_scratch_dir(make_private_scratch_dir);
    if (scratch_.empty())
      return not_corrected(options_.keep_scratch ? "cannot make its scratch directory in " + *options_.keep_scratch +
                                                       " (does it exist already?)"
                                                 : "cannot make a scratch directory");
    return posixio::done{};
  }

  // The samples of the trace, known before it is read: NPTS of a SAC
  // file, the count of a channel as its file was listed.
  posixio::result<long long> samples_to_read(const regular_input& file) const {
    if (job_.trace.channel) {
      if (job_.trace.samples > capacity)
        return not_corrected("holds " + std::to_string(job_.trace.samples) + " samples, more than the " +
                             std::to_string(capacity) + " a correction takes");
      return job_.trace.samples;
    }
    posixio::result<traceio::header> h = checked_header(file.path());
    if (!h.ok()) return h.error();
    return static_cast<long long>(h->integer(traceio::field::NPTS));
  }

  posixio::result<traceio::trace> read_input(const regular_input& file) const {
    if (job_.trace.channel) return read_channel(file.path(), *job_.trace.channel);
    traceio::outcome<traceio::trace> read = traceio::read_trace(file.path());
    if (!read.ok()) return not_corrected(describe_unreadable(read.error()));
    return std::move(*read);
  }

  posixio::status correct_trace(trace_report& report) {
    std::error_code ec;
    const fs::path input = fs::absolute(job_.trace.file, ec);
    if (ec) return not_corrected(describe_unreadable(traceio::err_no_such_file));
    const regular_input file(input.string());
    if (!file.opened()) return not_corrected(describe_unreadable(traceio::err_no_such_file));
    if (!file.regular()) return not_corrected("is not a regular file");
    posixio::result<long long> counted = samples_to_read(file);
    if (!counted.ok()) return counted.error();
    const long long samples = *counted;
    // A channel is read with every other channel of its file.
    const long long need = working_set_bytes(samples, options_.plot.has_value()) + 4 * job_.trace.file_samples;
    if (!budget_.fits_alone(need)) return not_corrected(not_enough_memory(samples, need));
    const admission admitted(budget_, need);
    try {
      return correct_admitted(input, file, report);
    } catch (const std::bad_alloc&) {
      return not_corrected(not_enough_memory(samples, need));
    }
  }

  posixio::status correct_admitted(const fs::path&, const regular_input& file, trace_report& report) {
    posixio::result<traceio::trace> read = read_input(file);
    if (!read.ok()) return read.error();
    const traceio::header& h = read->header;
    if (!traceio::is_evenly_spaced(h)) return not_corrected("is not evenly sampled");
    if (auto ok = check_time_axis(job_.trace.name, h.real(traceio::field::B), h.real(traceio::field::DELTA)); !ok.ok())
      return ok;
    if (auto ok = check_fields(h); !ok.ok()) return ok;
    const auto span = trace_span(*read);
    if (!span.ok()) return span.error();
    const response_lookup fallback(options_.resp);
    const response_lookup& lookup = options_.responses ? *options_.responses : fallback;
    const located_response located = lookup.locate(job_.trace.file, h, span->first, span->second);
    // The evalresp route is told the file and lets evalresp choose in it;
    // only a directory needs the choice made here.
    if (!located.found && (!options_.evalresp || located.file.empty())) return not_corrected(located.error);
    if (located.found) {
      const standins::evalresp::channel_epoch& epoch = located.found->epoch;
      for (std::string& w : fill_station_place(read->header, epoch, located.file))
        report.warnings.push_back(std::move(w));
    }
    warn_of_station_fields(read->header, report.once_warnings);
    const std::string figure = options_.plot ? figure_name(options_, job_.output) : std::string();
    if (auto ok = check_not_the_response(located.file, job_.output, figure); !ok.ok()) return ok;
    if (auto ok = check_writable(job_.output); !ok.ok()) return ok;
    if (auto ok = make_scratch(); !ok.ok()) return ok;
    std::string resp_name = located.file;
    if (options_.evalresp) {
      resp_name = response_link_name(h);
      // evalresp names its spectrum by the channel it found: for a trace
      // that names no network, by the network of the response.
      if (located.found && default_response_name(h).starts_with("RESP.."))
        resp_name = "RESP." + located.found->epoch.network + resp_name.substr(5);
      if (auto ok = link_into_scratch(scratch_, located.file, resp_name); !ok.ok())
        return ok;
    }
    log_.out(answered_questions(options_, job_, resp_name));

    const evalresp_source evalresp(scratch_, true, &guard_,
                                   {true, located.file, options_.evalresp && is_stationxml(located.file)});
    std::optional<in_process_source> in_process;
    if (!options_.evalresp) in_process.emplace(*located.found, job_.evaluation_threads);
    // The evaluation in the process gives the finding's warnings itself.
    const nonzero_response response(
        options_.evalresp ? static_cast<const response_source&>(evalresp) : *in_process,
        options_.evalresp && located.found ? located.found->warnings : std::vector<std::string>{});
    correction_request request = options_.correction;
    request.trace = std::move(*read);
    request.trace_name = job_.trace.name;
    request.response = &response;
    request.response_file = resp_name;
    request.scratch_directory = scratch_ + "/";
    request.user = user_from_environment().str();
    // The figure is drawn in the scratch directory and put in place with the output.
    if (options_.plot) {
      request.figure_name = figure;
      request.figure_path = scratch_ + "/figure.svg";
    }
    request.write_amplitude_spectra = options_.keep_scratch.has_value();
    request.level = verbosity::full;
    request.log = &log_;
    correction_outcome corrected = correct(std::move(request));
    if (!corrected.ok()) return corrected.error();

    if (auto ok = put_in_place(corrected->output, request.figure_path, report); !ok.ok()) return ok;
    report.result = result_line(options_, *corrected);
    for (std::string& w : corrected->warnings) report.warnings.push_back(std::move(w));
    return posixio::done{};
  }

  // The figure and then the output are written beside their names, and
  // put in place together under the batch's lock, so an interrupt finds
  // both or neither; a figure whose output could not follow is removed.
  // An output in place is the trace corrected, even when its directory
  // cannot be synced.
  posixio::status put_in_place(const traceio::trace& out, const std::string& drawn, trace_report& report) {
    const std::string figure_path = options_.plot ? figure_name(options_, job_.output) : std::string();
    std::optional<posixio::replacement> figure;
    if (!drawn.empty()) {
      std::string svg;
      if (!posixio::read_file(drawn, svg) || svg.empty())
        return not_corrected("cannot write the figure " + figure_path);
      const posixio::byte_span piece{svg.data(), svg.size()};
      figure.emplace(figure_path, std::span(&piece, 1), posixio::replace_mode::fresh_file);
      if (figure->result() != posixio::replace_result::ok)
        return not_corrected("cannot write the figure " + figure_path);
    }
    traceio::trace_write output(job_.output, out.header, out.samples, {}, posixio::replace_mode::fresh_file);
    if (output.error() != 0) return output_not_written(output);
    bool figure_in_place = !figure, output_in_place = false;
    guard_.put_in_place([&] {
      if (figure) figure_in_place = figure->commit() == posixio::replace_result::ok;
      output_in_place = figure_in_place && output.commit() == 0;
      if (figure && figure_in_place && !output_in_place) ::unlink(figure_path.c_str());
    });
    if (!figure_in_place) return not_corrected("cannot write the figure " + figure_path);
    if (!output_in_place) return output_not_written(output);
    if (!posixio::sync_directory(output.directory()) || (figure && !posixio::sync_directory(figure->directory())))
      report.warnings.push_back("the directory of the output could not be synced");
    return posixio::done{};
  }

  // The output that could not be put in place, with the system's reason.
  posixio::status output_not_written(const traceio::trace_write& output) const {
    const int reason = output.system_error();
    return not_corrected("cannot write the output " + job_.output +
                         (reason != 0 ? ": " + posixio::error_words(reason) : ""));
  }

  const trace_job& job_;
  const command_line& options_;
  memory_budget& budget_;
  batch_guard& guard_;
  std::string scratch_;
  recorded_transcript log_;
};

}  // namespace

trace_report run_trace_job(const trace_job& job, const command_line& options, memory_budget& budget,
                           batch_guard& guard) {
  return job_run(job, options, budget, guard).run();
}

}  // namespace instcor
