#pragma once
// Running the real instcor in a scratch working directory, with a scripted
// standard input, a user name of its own (the /tmp scratch files carry it),
// a lock directory of its own and small stand-ins for evalresp and sac
// first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"

namespace instcor_test {

namespace ts = testsupport;

inline std::string pad(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

// A response the evalresp stand-in writes, as awk statements setting re and
// im from the frequency f (pi is defined).
struct response_model {
  std::string awk;
  // The same response in the test's own arithmetic.
  std::complex<double> (*at)(double f, const response_model&);
  double gain;
  double pole;  // rad/s
};

inline std::complex<double> constant_at(double, const response_model& m) { return {m.gain, 0.0}; }

// Velocity response of a seismometer with one corner: G (i w) / (i w + p).
inline std::complex<double> seismometer_at(double f, const response_model& m) {
  std::complex<double> s(0.0, 2.0 * M_PI * f);
  return m.gain * s / (s + m.pole);
}

inline response_model constant_response(double gain) {
  return {"re = " + std::to_string(gain) + "; im = 0", constant_at, gain, 0.0};
}

inline response_model seismometer_response(double gain, double pole) {
  char awk[256];
  std::snprintf(awk, sizeof awk,
                "w = 2 * pi * f; d = %.17g * %.17g + w * w; re = %.17g * w * w / d; "
                "im = %.17g * %.17g * w / d",
                pole, pole, gain, gain, pole);
  return {awk, seismometer_at, gain, pole};
}

struct evalresp_double {
  response_model response = constant_response(1.0);
  int missing_records = 0;  // leave off the last records
  int bad_record = 0;       // 1-based record written without numbers (0: none)
  std::string also;         // shell commands run before the spectrum is written
};

class InstcorRun : public ::testing::Test {
 protected:
  InstcorRun() {
    static int serial = 0;
    char name[16];
    std::snprintf(name, sizeof name, "i%07x",
                  static_cast<unsigned>(::getpid() * 64 + serial++) & 0xfffffffu);
    user = name;
    bin = dir.file("bin");
    work = dir.file("work");
    runtime = dir.file("runtime");
    ::mkdir(bin.c_str(), 0755);
    ::mkdir(work.c_str(), 0755);
    ::mkdir(runtime.c_str(), 0700);
    remove_scratch();
  }
  ~InstcorRun() override { remove_scratch(); }

  std::string scratch(std::string_view prefix) const { return "/tmp/" + std::string(prefix) + user; }
  std::string in_work(std::string_view name) const { return work + "/" + std::string(name); }
  std::string log(std::string_view name) const { return dir.file(name); }

  void remove_scratch() const {
    for (const char* p : {"specd.", "specr.", "spec.", "smac."}) std::remove(scratch(p).c_str());
  }

  // evalresp STA CHA YEAR JDAY FMIN FMAX NFREQ ... -f FILE writes, in the
  // working directory, "SPECTRA" + the last component of FILE from its fifth
  // character: NFREQ records of frequency, real and imaginary part. Its
  // arguments go to evalresp.args, one a line.
  void install_evalresp(const evalresp_double& d = {}) const {
    std::string script = "#!/bin/sh\n";
    script += "log='" + dir.path() + "'\n";
    script += ": > \"$log/evalresp.args\"\n";
    script += "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log/evalresp.args\"; done\n";
    script += "file=; prev=\n";
    script += "for a in \"$@\"; do [ \"$prev\" = -f ] && file=$a; prev=$a; done\n";
    script += "name=${file##*/}\n";
    script += d.also + "\n";
    script += "awk -v fmin=\"$5\" -v fmax=\"$6\" -v n=\"$7\" 'BEGIN { pi = 3.14159265358979324\n";
    script += "  for (k = 0; k < n - " + std::to_string(d.missing_records) + "; k++) {\n";
    script += "    f = fmin + k * (fmax - fmin) / (n - 1); " + d.response.awk + "\n";
    script += "    if (k + 1 == " + std::to_string(d.bad_record) + ") print f, \"abc\"; else\n";
    script += "    printf \"%.8e %.9e %.9e\\n\", f, re, im } }' > \"SPECTRA${name#????}\"\n";
    ts::write_script(bin + "/evalresp", script);
  }

  // sac FILE: keeps its arguments and the command file, and stores the four
  // picks as T0..T3 (bytes 40..55) of the trace-spectrum scratch file.
  void install_sac(const float picks[4]) const {
    ts::write_file(log("picks.bin"),
                   std::string_view(reinterpret_cast<const char*>(picks), 4 * sizeof(float)));
    std::string script = "#!/bin/sh\n";
    script += "log='" + dir.path() + "'\n";
    script += "printf '%s\\n' \"$@\" > \"$log/sac.args\"\n";
    script += "cp \"$1\" \"$log/sac.commands\"\n";
    script += "dd if=\"$log/picks.bin\" of='" + scratch("specd.") +
              "' bs=1 seek=40 conv=notrunc 2>/dev/null\n";
    ts::write_script(bin + "/sac", script);
  }

  ts::run_result run(const std::string& input, std::string user_name = {}) const {
    ts::run_options o;
    o.input = input;
    o.cwd = work;
    o.set_env = {{"SACAUX", ts::sacaux_dir()},
                 {"USER", user_name.empty() ? user : user_name},
                 {"XDG_RUNTIME_DIR", runtime},
                 {"PATH", bin + ":/usr/bin:/bin"}};
    return ts::run_program(INSTCOR_BIN, o);
  }

  std::string evalresp_args() const {
    return ts::file_exists(log("evalresp.args")) ? ts::read_file(log("evalresp.args")) : "";
  }

  ts::temp_dir dir;
  // runtime: the runs' XDG_RUNTIME_DIR, where their locks go; a test's own,
  // so that runs of other tests never wait for its runs.
  std::string user, bin, work, runtime;
};

// A trace with every header value the run asks for: reference time
// 2020/123, station, channel and coordinates, and distinctive DEPMIN/DEPMAX.
inline ts::sac_bytes trace(std::vector<float> samples, float delta, std::string_view station = "ANMO",
                           std::string_view channel = "BHZ", float begin = 12.5f) {
  ts::sac_bytes t(std::move(samples), delta, begin);
  t.reference_time(2020, 123, 1, 2, 3, 4);
  t.text(ts::textpos::KSTNM, station).text(ts::textpos::KCMPNM, channel);
  t.real(ts::word::STLA, 34.9f).real(ts::word::STLO, -106.5f).real(ts::word::STEL, 1850.0f);
  t.real(ts::word::DEPMIN, -7.25f).real(ts::word::DEPMAX, 7.75f);
  return t;
}

// A sum of cosines a cos(2 pi f t + phase), t = (n - 1) delta.
struct cosine {
  double amplitude, frequency, phase;
};

inline std::vector<float> cosines(const std::vector<cosine>& parts, int count, double delta) {
  std::vector<float> x(static_cast<std::size_t>(count));
  for (int n = 0; n < count; ++n) {
    double sum = 0;
    for (const cosine& c : parts)
      sum += c.amplitude * std::cos(2 * M_PI * c.frequency * n * delta + c.phase);
    x[static_cast<std::size_t>(n)] = static_cast<float>(sum);
  }
  return x;
}

// The same cosines through a filter H(f): each scaled by |H| and shifted by arg H.
inline std::vector<cosine> filtered(std::vector<cosine> parts, std::complex<double> (*h)(double, const response_model&),
                                    const response_model& m, double factor) {
  for (cosine& c : parts) {
    std::complex<double> g = factor * std::complex<double>(0, 2 * M_PI * c.frequency) * h(c.frequency, m);
    c.amplitude *= std::abs(g);
    c.phase += std::arg(g);
  }
  return parts;
}

inline double largest_value(const std::vector<float>& a) {
  double m = 0;
  for (float v : a) m = std::max(m, std::abs(double(v)));
  return m;
}

inline double largest_difference(const std::vector<float>& a, const std::vector<float>& b) {
  double d = a.size() == b.size() ? 0.0 : INFINITY;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    d = std::max(d, std::abs(double(a[i]) - double(b[i])));
  return d;
}

}  // namespace instcor_test
