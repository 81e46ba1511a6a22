// tracehdr: lists the header fields of SAC trace files, or draws one trace.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/trace_files.h"
#include "tools/tracehdr/header_listing.h"
#include "tools/tracehdr/sample_statistics.h"
#include "traceio/read_header.h"
#include "traceio/sac.h"

namespace {

constexpr std::string_view usage =
    "usage: tracehdr [-a] [-s] FILE...\n"
    "       tracehdr --plot FIGURE.svg TRACE\n";

std::string_view reason(int nerr) {
  switch (nerr) {
    case traceio::err_not_sac:
      return "not in sac format, nor byteswapped sac format.";
    case traceio::err_short_file:
      return "file is shorter than its header and data";
    case traceio::err_bad_npts:
      return "number of points (NPTS) is negative or too large";
    default:
      return "cannot be opened or read";
  }
}

void write_to(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Lists one file; false when it cannot be read.
bool list_file(const std::string& name, bool every_field, bool statistics) {
  traceio::header h;
  std::vector<float> samples;
  int nerr = 0;
  if (statistics)
    traceio::read_header_and_samples(name, h, samples, nerr);
  else
    traceio::read_header(name, h, nerr);
  if (nerr != 0) {
    std::fflush(stdout);
    write_to(stderr, "tracehdr: " + name + ": " + std::string(reason(nerr)) + "\n");
    return false;
  }
  write_to(stdout, name + "\n" + tracehdr::list_header(h, every_field));
  if (statistics) write_to(stdout, tracehdr::sample_statistics(h, samples));
  return true;
}

// Draws one trace as an SVG figure; false when the trace cannot be read or
// the figure cannot be written.
bool plot_file(const std::string& figure, const std::string& name) {
  traceio::header h;
  std::vector<float> samples;
  int nerr = 0;
  traceio::read_header_and_samples(name, h, samples, nerr);
  if (nerr != 0) {
    write_to(stderr, "tracehdr: " + name + ": " + std::string(reason(nerr)) + "\n");
    return false;
  }
  if (!figures::write_trace_file_figure(figure, {name, &h, samples})) {
    write_to(stderr, "tracehdr: " + figure + ": cannot write the figure\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool every_field = false;
  bool statistics = false;
  bool options_done = false;
  std::optional<std::string> figure;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "-a") {
      every_field = true;
    } else if (!options_done && arg == "-s") {
      statistics = true;
    } else if (!options_done && arg == "--plot" && i + 1 < argc) {
      figure = argv[++i];
    } else if (!options_done && arg.size() > 1 && arg.front() == '-') {
      write_to(stderr, usage);
      return 2;
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty() || (figure && (files.size() != 1 || every_field || statistics))) {
    write_to(stderr, usage);
    return 2;
  }
  if (figure) return plot_file(*figure, files.front()) ? 0 : 1;

  bool all_read = true;
  for (const std::string& name : files) all_read = list_file(name, every_field, statistics) && all_read;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    write_to(stderr, "tracehdr: error writing the listing\n");
    return 1;
  }
  return all_read ? 0 : 1;
}
