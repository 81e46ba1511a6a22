#include "instcor/evalresp_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "freeform/output.h"
#include "posixio/error_words.h"
#include "instcor/outside_program.h"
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
  route(const std::string& dir, bool keep_output, child_registry* children, const response_query& q)
      : dir_(dir), keep_output_(keep_output), children_(children), query_(q), resp_(q.response_file) {}

  posixio::result<response_values> run() {
    const std::string resp_path(resp_.trimmed());
    if (resp_path.empty()) return failed("instcor: no response file was named");
    if (const int reason = unreadable_because(in_dir(resp_path)))
      return failed("instcor: response file " + resp_path + " cannot be read: " + posixio::error_words(reason));
    const auto spectrum = response_spectrum_name("SPECTRA", resp_);
    const auto copy = response_spectrum_name("SPECTRE", resp_);
    if (auto removed = remove_earlier(spectrum); !removed.ok()) return removed.error();
    if (auto removed = remove_earlier(copy); !removed.ok()) return removed.error();
    if (auto evaluated = evaluate(spectrum); !evaluated.ok()) return evaluated.error();
    if (auto copied = copy_spectrum(spectrum, copy); !copied.ok()) return copied.error();
    response_values values;
    values.r.resize(static_cast<std::size_t>(query_.bins));
    const std::string copy_name(copy.trimmed());
    if (auto read = read_response_records(in_dir(copy_name), copy_name, query_.bins, values.r.data()); !read.ok())
      return read.error();
    return values;
  }

 private:
  // A name relative to the working directory of the programs.
  std::string in_dir(const std::string& name) const {
    if (dir_.empty() || name.starts_with('/')) return name;
    return dir_ + "/" + name;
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
    err_.clear();
  }

  // A spectrum or copy left by an earlier run must not stand in for this
  // run's: evalresp may end without writing one.
  posixio::status remove_earlier(const freeform::fixed_text<70>& name) {
    const std::string path(name.trimmed());
    if (::unlink(in_dir(path).c_str()) == 0 || errno == ENOENT) return posixio::done{};
    return failed("instcor: " + path + " of an earlier run cannot be removed: " + posixio::error_words(errno));
  }

  posixio::status evaluate(const freeform::fixed_text<70>& spectrum) {
    std::vector<std::string> evalresp = {
        "evalresp",
        std::string(freeform::fixed_text<5>(query_.channel.station).trimmed()),
        std::string(freeform::fixed_text<4>(query_.channel.channel).trimmed()),
        freeform::format_int(query_.time.year),
        freeform::format_int(query_.time.jday),
        "0",
        freeform::format_real(query_.fmax),
        freeform::format_int(query_.bins),
        "-u", "vel", "-s", "lin", "-r", "cs", "-f",
        std::string(resp_.trimmed()),
    };
    say(joined(evalresp));
    int status = 0;
    const bool started = run_outside_program(evalresp, options(nullptr), &status);
    show_program_output();
    // evalresp has said why on the error stream; going on would bury that.
    const std::string failure =
        "instcor: evaluation of the response file " + std::string(resp_.trimmed()) + " failed";
    if (!started) return failed(failure + " (evalresp could not be started)");
    if (status != 0) return failed(failure + " (evalresp exit status " + std::to_string(status) + ")", first_error_);
    if (!exists(in_dir(std::string(spectrum.trimmed()))))
      return failed("instcor: evalresp wrote no spectrum file " + std::string(spectrum.trimmed()) +
                    " for the response file " + std::string(resp_.trimmed()), first_error_);
    say(resp_);
    say(spectrum);
    return posixio::done{};
  }

  posixio::status copy_spectrum(const freeform::fixed_text<70>& spectrum, const freeform::fixed_text<70>& copy) {
    int length = 0;
    getend(spectrum.view(), length, 70);
    std::vector<std::string> awk = {"awk", std::string(copy_program),
                                    std::string(spectrum.view().substr(0, length))};
    const std::string destination(copy.trimmed());
    say(joined(awk) + " > " + destination);
    int status = 0;
    const std::string output = in_dir(destination);
    const bool started = run_outside_program(awk, options(&output), &status);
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
  const response_query& query_;
  const freeform::fixed_text<70> resp_;
  std::string out_, err_, first_error_;
};

}  // namespace

posixio::result<response_values> evalresp_source::response_at(const response_query& query) const {
  return route(working_directory_, keep_output_, children_, query).run();
}

}  // namespace instcor
