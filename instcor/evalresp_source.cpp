#include "instcor/evalresp_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "freeform/output.h"
#include "posixio/error_words.h"
#include "instcor/background_release.h"
#include "instcor/outside_program.h"
#include "instcor/response_moment.h"
#include "instcor/response_retrieval.h"
#include "instcor/tables.h"
#include "instcor/transcript.h"

namespace instcor {

namespace {

constexpr std::string_view copy_program = "{if (NR>0) print $0}";

std::string joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    line += w;
  }
  return line;
}

posixio::failure failed(std::string line, std::string detail = {}) {
  return {std::move(line), posixio::exit_status::failure, std::move(detail)};
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

constexpr std::string_view evalresp_prefix = "evalresp: ";
constexpr std::string_view warning_prefix = "evalresp: warning: ";

// Every occurrence of name in text replaced by shown.
std::string renamed(std::string text, const std::string& name, const std::string& shown) {
  if (name.empty() || name == shown) return text;
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + shown.size()))
    text.replace(at, name.size(), shown);
  return text;
}

// A header field as evalresp is to match it: an undefined one is empty.
std::string id_part(const std::string& text) { return text == "-12345" ? std::string() : text; }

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

bool exists(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}

class route {
 public:
  route(const std::string& dir, bool keep_output, child_registry* children, const evalresp_selection& selection,
        const response_query& q)
      : dir_(dir), keep_output_(keep_output), children_(children), selection_(selection), query_(q),
        resp_(q.response_file) {}

  posixio::result<response_values> run() {
    const std::string resp_path(resp_.trimmed());
    if (resp_path.empty()) return failed("instcor: no response file was named");
    if (const int reason = unreadable_because(in_dir(resp_path)))
      return failed("instcor: response file " + shown(resp_path) + " cannot be read: " +
                    posixio::error_words(reason));
    const auto spectrum = response_spectrum_name("SPECTRA", resp_);
    const auto copy = response_spectrum_name("SPECTRE", resp_);
    if (auto removed = remove_earlier(spectrum); !removed.ok()) return removed.error();
    if (auto removed = remove_earlier(copy); !removed.ok()) return removed.error();
    response_values values;
    const auto size_values = [&] { values.r.resize(static_cast<std::size_t>(query_.bins)); };
    // The values' pages are touched while evalresp runs rather than after;
    // where that fails, the resize below fails as it always has.
    const auto meanwhile = [&] {
      try {
        size_values();
      } catch (const std::exception&) {
      }
    };
    if (auto evaluated = evaluate(spectrum, meanwhile); !evaluated.ok()) return evaluated.error();
    size_values();
    // The copy is read as awk writes it.
    response_record_stream records(query_.bins, values.r.data());
    if (auto copied = copy_spectrum(spectrum, copy, records); !copied.ok()) return copied.error();
    if (auto read = records_status(records.finish(), std::string(copy.trimmed()), query_.bins); !read.ok())
      return read.error();
    values.warnings = std::move(warnings_);
    return values;
  }

 private:
  // A name relative to the working directory of the programs.
  std::string in_dir(const std::string& name) const {
    if (dir_.empty() || name.starts_with('/')) return name;
    return dir_ + "/" + name;
  }

  // The response file as messages name it.
  std::string shown(const std::string& name) const {
    return selection_.shown_file.empty() ? name : selection_.shown_file;
  }
  std::string shown_in(const std::string& text) const {
    return selection_.shown_file.empty() ? text
                                         : renamed(text, std::string(resp_.trimmed()), selection_.shown_file);
  }

  template <typename... Items>
  void say(const Items&... items) {
    if (query_.log != nullptr) query_.log->say(items...);
  }

  program_options options(const std::string* stdout_path) {
    program_options o;
    o.working_directory = dir_;
    o.stdout_path = stdout_path;
    o.keep_output = keep_output_;
    o.out = &out_;
    o.err = &err_;
    o.children = children_;
    return o;
  }

  // What a program wrote is shown where the dialogue shows it.
  void show_program_output() {
    if (query_.log != nullptr) {
      if (!out_.empty()) query_.log->out(out_);
      if (!err_.empty()) query_.log->err(err_);
    }
    out_.clear();
    first_error_ = first_line(err_);
    if (selection_.by_id_and_time) take_warnings();
    err_.clear();
  }

  // evalresp's warnings are the user's; its other lines stay in the
  // transcript, and the first line of an error is the cause of a failure.
  void take_warnings() {
    std::string other;
    for (std::size_t at = 0; at < err_.size();) {
      const std::size_t end = std::min(err_.find('\n', at), err_.size());
      const std::string line = err_.substr(at, end - at);
      if (line.starts_with(warning_prefix))
        warnings_.push_back(shown_in(line.substr(warning_prefix.size())));
      else if (other.empty() && !line.empty())
        other = line;
      at = end + 1;
    }
    first_error_ = other;
  }

  // A spectrum or copy left by an earlier run must not stand in for this
  // run's: evalresp may end without writing one.
  posixio::status remove_earlier(const freeform::fixed_text<70>& name) {
    const std::string path(name.trimmed());
    if (earlier_.remove(in_dir(path)) == 0 || errno == ENOENT) return posixio::done{};
    return failed("instcor: " + path + " of an earlier run cannot be removed: " + posixio::error_words(errno));
  }

  // The dialogue's command line names the station, the channel and the
  // reference day; by id and time it names the whole channel at the first
  // sample.
  std::vector<std::string> command_line() const {
    const std::string resp(resp_.trimmed());
    if (!selection_.by_id_and_time)
      return {
          "evalresp",
          std::string(freeform::fixed_text<5>(query_.channel.station).trimmed()),
          std::string(freeform::fixed_text<4>(query_.channel.channel).trimmed()),
          freeform::format_int(query_.time.year),
          freeform::format_int(query_.time.jday),
          "0",
          freeform::format_real(query_.fmax),
          freeform::format_int(query_.bins),
          "-u", "vel", "-s", "lin", "-r", "cs", "-f",
          resp,
      };
    const response_moment moment = moment_of(query_.time);
    const std::string location = id_part(query_.channel.location);
    std::vector<std::string> command = {
        "evalresp",
        id_part(query_.channel.station),
        id_part(query_.channel.channel),
        freeform::format_int(moment.year),
        freeform::format_int(moment.jday),
        "0",
        freeform::format_real(query_.fmax),
        freeform::format_int(query_.bins),
        "-u", "vel", "-s", "lin", "-r", "cs",
        "-l", location.empty() ? std::string("--") : location,
        "-t", moment.time_of_day,
    };
    // Without a network code any network's channel of the station will do.
    if (const std::string network = id_part(query_.channel.network); !network.empty())
      command.insert(command.end(), {"-n", network});
    if (selection_.stationxml) command.push_back("-x");
    command.push_back("-f");
    command.push_back(resp);
    return command;
  }

  // `meanwhile` is done while evalresp runs.
  posixio::status evaluate(const freeform::fixed_text<70>& spectrum, const std::function<void()>& meanwhile) {
    const std::vector<std::string> evalresp = command_line();
    say(joined(evalresp));
    int status = 0;
    program_options o = options(nullptr);
    o.on_start = [&] {
      // Running, evalresp holds none of the removed files any more.
      earlier_.release();
      meanwhile();
    };
    const bool started = run_outside_program(evalresp, o, &status);
    show_program_output();
    // evalresp has said why on the error stream; going on would bury that.
    const std::string resp(resp_.trimmed());
    const std::string failure = "instcor: evaluation of the response file " + shown(resp) + " failed";
    if (!started) return failed(failure + " (evalresp could not be started)");
    if (status != 0 && selection_.by_id_and_time && !first_error_.empty()) {
      const std::string cause = first_error_.starts_with(evalresp_prefix)
                                    ? first_error_.substr(evalresp_prefix.size())
                                    : first_error_;
      return failed("instcor: " + shown_in(cause), first_error_);
    }
    if (status != 0) return failed(failure + " (evalresp exit status " + std::to_string(status) + ")", first_error_);
    if (!exists(in_dir(std::string(spectrum.trimmed()))))
      return failed("instcor: evalresp wrote no spectrum file " + std::string(spectrum.trimmed()) +
                    " for the response file " + shown(resp), first_error_);
    say(resp_);
    say(spectrum);
    return posixio::done{};
  }

  posixio::status copy_spectrum(const freeform::fixed_text<70>& spectrum, const freeform::fixed_text<70>& copy,
                                response_record_stream& records) {
    int length = 0;
    getend(spectrum.view(), length, 70);
    std::vector<std::string> awk = {"awk", std::string(copy_program),
                                    std::string(spectrum.view().substr(0, length))};
    const std::string destination(copy.trimmed());
    say(joined(awk) + " > " + destination);
    int status = 0;
    const std::string output = in_dir(destination);
    program_options o = options(&output);
    o.stdout_tap = [&records](const char* bytes, std::size_t count) { records.feed(bytes, count); };
    const bool started = run_outside_program(awk, o, &status);
    show_program_output();
    const std::string failure = "instcor: the response spectrum " + std::string(spectrum.trimmed()) +
                                " could not be copied to " + destination;
    if (!started) return failed(failure + " (awk could not be started, or its output not written)");
    if (status != 0) return failed(failure + " (awk exit status " + std::to_string(status) + ")", first_error_);
    say(copy);
    return posixio::done{};
  }

  const std::string& dir_;
  bool keep_output_;
  child_registry* children_;
  const evalresp_selection& selection_;
  const response_query& query_;
  const freeform::fixed_text<70> resp_;
  std::string out_, err_, first_error_;
  std::vector<std::string> warnings_;
  background_release earlier_;
};

}  // namespace

posixio::result<response_values> evalresp_source::response_at(const response_query& query) const {
  return route(working_directory_, keep_output_, children_, selection_, query).run();
}

}  // namespace instcor
