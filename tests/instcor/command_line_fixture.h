#pragma once
// Running instcor's command line on traces in a data directory, with
// stand-ins whose behaviour each response file chooses: a response file
// here is a shell fragment that may set `resp` (awk statements giving re
// and im from the frequency f), `status` (evalresp's exit status) and
// `write` (0: evalresp writes no spectrum). An awk in front of the real one
// fails when the spectrum it is to copy belongs to station AWKF.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/instcor/instcor_fixture.h"

namespace instcor_test {

class CommandLineRun : public InstcorRun {
 protected:
  CommandLineRun() {
    data = work + "/data";
    tmp = dir.file("tmp");
    ::mkdir(data.c_str(), 0755);
    ::mkdir(tmp.c_str(), 0755);
    ts::write_script(bin + "/evalresp",
                     "#!/bin/sh\n"
                     "file=; prev=\n"
                     "for a in \"$@\"; do [ \"$prev\" = -f ] && file=$a; prev=$a; done\n"
                     "resp='re = 1; im = 0'; status=0; write=1\n"
                     "case $file in /*) . \"$file\" ;; *) . \"./$file\" ;; esac\n"
                     "[ \"$write\" = 1 ] && /usr/bin/awk -v fmin=\"$5\" -v fmax=\"$6\" -v n=\"$7\" "
                     "\"BEGIN { pi = 3.14159265358979324; for (k = 0; k < n; k++) {"
                     " f = fmin + k * (fmax - fmin) / (n - 1); $resp;"
                     " printf \\\"%.8e %.9e %.9e\\\\n\\\", f, re, im } }\" > \"SPECTRA${file#????}\"\n"
                     "exit $status\n");
    ts::write_script(bin + "/awk",
                     "#!/bin/sh\n"
                     "case \"$2\" in *AWKF*) exit 3 ;; esac\n"
                     "exec /usr/bin/awk \"$@\"\n");
  }

  // The response file of a station, RESP.IU.STATION..BHZ in the data directory.
  void response(const std::string& station, const std::string& shell) const {
    ts::write_file(data + "/RESP.IU." + station + "..BHZ", shell + "\n");
  }
  void seismometer(const std::string& station, double gain, double corner_hz) const {
    response(station, "resp='" + seismometer_response(gain, 2 * M_PI * corner_hz).awk + "'");
  }

  // A trace of station IU.STATION..BHZ in the data directory.
  void trace_file(const std::string& name, const std::string& station, const std::vector<float>& samples,
                  float delta = 0.05f) const {
    auto t = trace(samples, delta, station, "BHZ");
    t.text(ts::textpos::KNETWK, "IU");
    t.write(data + "/" + name);
  }

  // instcor with arguments, through the stand-ins above (--evalresp), run
  // in the working directory; scratch directories go to a TMPDIR of the
  // test's own.
  ts::run_result cli(std::vector<std::string> args) const {
    args.insert(args.begin(), "--evalresp");
    return cli_in_process(std::move(args));
  }

  // instcor with arguments as they are.
  ts::run_result cli_in_process(std::vector<std::string> args) const {
    ts::run_options o;
    o.args = std::move(args);
    o.cwd = work;
    o.set_env = {{"SACAUX", ts::sacaux_dir()},
                 {"USER", user},
                 {"TMPDIR", tmp},
                 {"PATH", bin + ":/usr/bin:/bin"}};
    return ts::run_program(INSTCOR_BIN, o);
  }

  // The dialogue with scripted answers, run in a directory of its own.
  ts::run_result dialogue(const std::string& answers, const std::string& cwd) const {
    ts::run_options o;
    o.input = answers;
    o.cwd = cwd;
    o.set_env = {{"SACAUX", ts::sacaux_dir()},
                 {"USER", user},
                 {"XDG_RUNTIME_DIR", runtime},
                 {"PATH", bin + ":/usr/bin:/bin"}};
    return ts::run_program(INSTCOR_BIN, o);
  }

  static std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string data, tmp;
};

inline std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace instcor_test
