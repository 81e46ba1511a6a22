#pragma once
// SAC binary trace files (header version 6) as values: a trace is its
// header and its samples, read and written by functions that take all
// their state as arguments and keep none.
//
// Byte order: the programs write their files in the machine's byte order;
// a file may be rewritten in the order it was read in. Either order is
// read: the one in which NVHDR holds a version in 1..6. Every 4-byte word
// of the numbers and of the data is swapped in the other order; the 192
// bytes of text never are.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "posixio/replacement.h"
#include "traceio/errors.h"
#include "traceio/header.h"
#include "traceio/sources.h"

namespace traceio {

enum class byte_order { machine, swapped };

struct trace {
  traceio::header header;
  std::vector<float> samples;  // the dependent variable, NPTS values
  // The second data section where the file has one (see data_sections):
  // the independent variable, or the phase or imaginary part of a spectrum.
  std::vector<float> second;
  byte_order order = byte_order::machine;  // the file's, as read
};

// A value or the error number of the failure that took its place.
template <typename T>
class outcome {
 public:
  outcome(T value) : state_(std::move(value)) {}  // NOLINT: implicit on purpose
  static outcome failure(int error) { return outcome(error); }

  bool ok() const { return std::holds_alternative<T>(state_); }
  int error() const { return ok() ? 0 : std::get<int>(state_); }
  T& operator*() { return std::get<T>(state_); }
  const T& operator*() const { return std::get<T>(state_); }
  T* operator->() { return &std::get<T>(state_); }
  const T* operator->() const { return &std::get<T>(state_); }

 private:
  explicit outcome(int error) : state_(error) {}
  std::variant<T, int> state_;
};

// Only a LEVEN of 0 means unevenly spaced; files that left it unset are
// taken as evenly spaced.
bool is_evenly_spaced(const header& h);
// The data sections of a file with this header: the samples, and a second
// section when the trace is not evenly spaced or is a spectrum or x-y pair.
int data_sections(const header& h);
// The header of a fresh evenly spaced time series (version 6, ITIME,
// LEVEN, LOVROK and LCALDA true) of count samples from begin in steps of
// interval, E set; every other field undefined.
header fresh_trace_header(int count, float begin, float interval);
// E = B + (count - 1) * DELTA in 32-bit floats.
float end_time(float begin, std::int32_t count, float delta);

// The file's header after the checks a read of the trace makes, and the
// file's trace. Errors: 108 (cannot be opened or read), 1317 (neither byte
// order fits), 1380 (shorter than its header and data), 1381 (NPTS negative
// or too large), 1383 (not a regular file, unless streams are taken too).
// A file name is used without its trailing blanks.
outcome<header> read_header(std::string_view path, sources from = sources::regular_files);
outcome<trace> read_trace(std::string_view path, sources from = sources::regular_files);

// A trace file in two steps, for a program that overlaps the writes of
// several traces (see posixio/replacement.h): the new file is written and
// synced when the trace_write is made, and put in place by commit(). The
// header goes out unchanged with NPTS values of samples, and of second
// when the header calls for a second section, then the tail: bytes that
// followed the data sections in the file read, kept as they were. Errors: 1382 (NPTS
// negative), 101 (cannot create), 115 (a section is shorter than NPTS, or
// the write failed); system_error() then holds the errno, when there is
// one.
class trace_write {
 public:
  trace_write(std::string_view path, const header& h, std::span<const float> samples,
              std::span<const float> second, posixio::replace_mode mode,
              byte_order order = byte_order::machine, std::string_view tail = {},
              posixio::data_sync sync = posixio::data_sync::at_once);
  int error() const { return error_; }
  // For data_sync::by_caller: syncs the new file; 0 or the error (115).
  int sync_data();
  int system_error() const { return system_error_; }
  // 0 when the trace is in place; the directory must then still be synced
  // for the rename to be durable.
  int commit();
  std::string directory() const { return file_ ? file_->directory() : std::string(); }

 private:
  void take_result(posixio::replace_result result);

  std::optional<posixio::replacement> file_;
  int error_ = 0;
  int system_error_ = 0;
};

// A trace_write committed and, unless it is scratch, its directory synced:
// 0 or its error. The file is replaced as mode says (posixio/replacement.h):
// durable for the files users keep, scratch for those a run makes for
// itself (the callers are named in sac.h).
int write_trace(std::string_view path, const header& h, std::span<const float> samples,
                std::span<const float> second, posixio::replace_mode mode,
                byte_order order = byte_order::machine);

}  // namespace traceio
