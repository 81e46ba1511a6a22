#pragma once
// The options of tracehdr beyond -a and -s: -c NAME=VALUE (repeatable),
// -f NAME,NAME,..., --json, and -h, -V as every program has them. A bad
// field name or value ends the run before any file is read or touched.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "posixio/failure.h"

#include "traceio/field_change.h"
#include "traceio/header_layout.h"

namespace tracehdr {

inline constexpr std::string_view usage =
    "usage: tracehdr [-a] [-s] [-f NAME,...] [--json] [-c NAME=VALUE]... [--] FILE...\n"
    "       tracehdr --plot FIGURE.svg TRACE";

struct options {
  bool every_field = false;
  bool statistics = false;
  bool json = false;
  std::vector<traceio::field> only;               // -f: these fields, in this order
  std::vector<traceio::field_change> changes;     // -c, in the order given
  std::optional<std::string> figure;  // --plot: the SVG file to draw the trace in
  // With -c, files are listed only when a listing option is given too.
  bool lists() const { return every_field || statistics || json || !only.empty(); }
};

// Takes argv[i] when it is one of these options, with its value from
// argv[i + 1] (i then moves past it): true; false for any other argument;
// or how the run ends: the answer to -h or -V, the usage for a missing
// value, an input error naming a bad field or value.
using option_taken = std::variant<bool, posixio::run_end>;
option_taken take_option(int argc, char** argv, int& i, options& o);

// The end of the run with the usage for options that do not go together:
// -s with --json or -f.
std::optional<posixio::run_end> check_combination(const options& o);

}  // namespace tracehdr
