#pragma once
// A failure as a value: what went wrong, in a line a user can read, and the
// exit status it ends a run with once it reaches main. Every layer below
// main hands failures up instead of ending the process.
#include <string>
#include <utility>
#include <variant>

#include "posixio/exit_status.h"

namespace posixio {

struct failure {
  // The whole line the program writes on the error stream, as in
  // "instcor: output file out.sac not written".
  std::string message;
  exit_status status = exit_status::failure;
  // What an outside program said first on its error stream, when one failed.
  std::string detail;
};

// How a whole run ends, as its parts hand it up to main: a failure, or a
// plain end (success, no message), with the text for standard output that
// comes before the message (the answer to -h or -V).
struct run_end : failure {
  run_end() : failure{{}, exit_status::success, {}} {}
  run_end(exit_status status, std::string message, std::string output = {})
      : failure{std::move(message), status, {}}, output(std::move(output)) {}
  run_end(failure why) : failure(std::move(why)) {}  // NOLINT: implicit on purpose

  std::string output;
};

// A value, or the failure that took its place.
template <typename T>
class result {
 public:
  result(T value) : state_(std::move(value)) {}       // NOLINT: implicit on purpose
  result(failure why) : state_(std::move(why)) {}     // NOLINT: implicit on purpose

  bool ok() const { return std::holds_alternative<T>(state_); }
  T& operator*() { return std::get<T>(state_); }
  const T& operator*() const { return std::get<T>(state_); }
  T* operator->() { return &std::get<T>(state_); }
  const T* operator->() const { return &std::get<T>(state_); }
  const failure& error() const { return std::get<failure>(state_); }

 private:
  std::variant<T, failure> state_;
};

// A dialogue ended by its own answers (an answer "n" to continue?, the end
// of the answers): thrown where the dialogue asks, deep in its questions,
// and caught in main, which ends the run with the failure it carries.
struct run_ended {
  failure why;
};

// For steps that give nothing back but may fail.
struct done {};
using status = result<done>;

}  // namespace posixio
