#pragma once
// Runs of the epistamp program in a scratch directory, and the expected
// files and log text of a stamped trace.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace stamping {

namespace word = testsupport::word;

// Word numbers of the header fields a stamp writes beyond those that the
// test support names.
inline constexpr int USER7 = 47, USER8 = 48, USER9 = 49;
inline constexpr int DIST = 50, AZ = 51, BAZ = 52, GCARC = 53;

inline constexpr int IVEL = 7, IUNKN = 5, IO = 11, IB = 9, ITIME = 1;

// The event of most runs: origin 2004, day 100, 12:30:15.250.
inline const std::string event_list =
    "-35.5 -120.25 3 10.5 2004 100 12 30 15.25 5.8 6.1 12 13 4 9\n";
inline const std::string event_line =
    " -35.5 -120.25 3.0 10.5 2004 100 12 30 15.25 5.8 6.1 12.0 13.0 4 9\n";

inline std::string run_lines(const std::string& event = event_line) {
  return " -------------------------------------------\n" + event;
}

// A file name in its 72-character field.
inline std::string field(const std::string& name) {
  std::string f = name.substr(0, 72);
  f.resize(72, ' ');
  return f;
}

inline std::string time_lines(const std::string& name, const std::string& read_time,
                              const std::string& origin) {
  const std::string n = field(name);
  return " " + n + ": read time from SAC file:\n " + read_time + "\n " + n +
         ": inserted origin time:\n " + origin + "\n";
}

// The six log lines of one stamped trace; shift and coordinates as the log
// writes them.
inline std::string log_block(const std::string& name, const std::string& read_time,
                             const std::string& origin, const std::string& shift,
                             const std::string& coordinates = "-35.5 -120.25 10.5") {
  const std::string n = field(name);
  return time_lines(name, read_time, origin) + " " + n + ": begin time shifted by " + shift +
         "  s\n " + n + ": event coordinates: " + coordinates + "\n";
}

// A small trace as a recorder leaves it: velocity, reference time
// 2004-100 12:30:25.250 (10 s after the event), some fields of its own.
inline testsupport::sac_bytes velocity_trace(int samples = 100, float delta = 0.5f,
                                             float begin = 0.0f) {
  std::vector<float> s;
  for (int i = 0; i < samples; ++i) s.push_back(static_cast<float>(i % 17) * 0.25f - 1.5f);
  testsupport::sac_bytes t(s, delta, begin);
  t.reference_time(2004, 100, 12, 30, 25, 250)
      .integer(word::IDEP, IVEL)
      .integer(word::IZTYPE, IB)
      .integer(word::LOVROK, 0)
      .integer(word::LCALDA, 0)
      .real(word::O, 3.0f)
      .real(word::STLA, 64.9f)
      .real(word::EVDP, 33.0f)
      .text(testsupport::textpos::KSTNM, "COLA");
  return t;
}

// The input with the stamp of the run's event applied at the published
// word numbers.
inline testsupport::sac_bytes stamped(testsupport::sac_bytes t, const int (&origin)[6],
                                      float begin, float end, float latitude = -35.5f,
                                      float longitude = -120.25f, float depth = 10.5f,
                                      float mb = 5.8f, float ms = 6.1f, float ml = 0.0f,
                                      float mw = 0.0f) {
  t.reference_time(origin[0], origin[1], origin[2], origin[3], origin[4], origin[5])
      .real(word::O, 0.0f)
      .real(word::B, begin)
      .real(word::E, end)
      .integer(word::IZTYPE, IO)
      .integer(word::IDEP, IUNKN)
      .real(word::EVLA, latitude)
      .real(word::EVLO, longitude)
      .real(word::EVDP, depth)
      .real(word::EVEL, -12345.0f)
      .real(USER8, mb)
      .real(USER9, ms)
      .real(USER7, mw)
      .real(word::USER6, ml)
      .integer(word::LCALDA, 1)
      .integer(word::LOVROK, 1)
      .integer(word::LEVEN, 1)
      .integer(word::IFTYPE, ITIME);
  return t;
}

// A trace file taken apart for comparison: its header words, its header
// text and its samples, compared whole by ==. Printed, it shows the words
// that are set (undefined ones left out), reals as reals and integers as
// integers, so that two files are easy to tell apart.
struct trace_file {
  std::vector<std::int32_t> words;
  std::string text;
  std::string samples;  // the bytes after the header, compared bit for bit
  bool operator==(const trace_file&) const = default;
};

inline trace_file trace_file_of(const std::string& bytes) {
  trace_file t;
  for (std::size_t off = 0; off + 4 <= std::min<std::size_t>(bytes.size(), 440); off += 4)
    t.words.push_back(testsupport::int_at(bytes, static_cast<int>(off)));
  if (bytes.size() > 440) t.text = bytes.substr(440, 192);
  if (bytes.size() > 632) t.samples = bytes.substr(632);
  return t;
}

inline void PrintTo(const trace_file& t, std::ostream* os) {
  *os << "\n";
  for (std::size_t w = 0; w < t.words.size(); ++w) {
    float real;
    std::memcpy(&real, &t.words[w], 4);
    const bool is_real = w < 70;  // the first 70 words are reals, the rest integers
    if (is_real ? real != -12345.0f : t.words[w] != -12345) {
      *os << "  word " << w << ": ";
      if (is_real)
        *os << real << "\n";
      else
        *os << t.words[w] << "\n";
    }
  }
  *os << "  text: \"" << t.text << "\"\n  " << t.samples.size() / 4 << " samples:";
  for (std::size_t off = 0; off + 4 <= t.samples.size() && off < 4 * 8; off += 4)
    *os << " " << testsupport::real_at(t.samples, static_cast<int>(off));
  *os << (t.samples.size() > 4 * 8 ? " ..." : "");
}

class Stamping : public testing::Test {
 protected:
  testsupport::temp_dir dir;

  std::string path(const std::string& name) const { return dir.file(name); }
  void put(const std::string& name, const std::string& content) const {
    testsupport::write_file(path(name), content);
  }
  std::string contents(const std::string& name) const { return testsupport::read_file(path(name)); }
  std::string log() const { return contents("epistamp.log"); }

  testsupport::run_result run(const std::vector<std::string>& args) const {
    testsupport::run_options o;
    o.args = args;
    o.cwd = dir.path();
    o.set_env = {{"SACAUX", testsupport::sacaux_dir()}};
    return testsupport::run_program(EPISTAMP_BIN, o);
  }
};

}  // namespace stamping
