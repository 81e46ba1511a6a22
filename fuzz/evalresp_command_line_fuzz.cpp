// The stand-in evalresp's command line on arbitrary arguments (one a line):
// a request or a usage_error. A request small enough to run gets its
// frequency grid, which must hold NFREQ finite frequencies.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "standins/evalresp/command_line.h"
#include "standins/evalresp/frequency_grid.h"

namespace {

constexpr long largest_grid = 4096;

std::vector<std::string> arguments_of(const std::string& text) {
  std::vector<std::string> args;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    args.push_back(text.substr(start, end - start));
  args.push_back(text.substr(start));
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace standins::evalresp;
  const std::string text(reinterpret_cast<const char*>(data), size);
  request r;
  try {
    r = parse_command_line(arguments_of(text));
  } catch (const usage_error&) {
    return 0;
  }
  if (r.nfreq < 1 || !std::isfinite(r.fmin) || !std::isfinite(r.fmax)) std::abort();
  if (r.nfreq > largest_grid) return 0;
  const std::vector<double> f = frequency_grid(r.fmin, r.fmax, r.nfreq, r.grid);
  if (static_cast<long>(f.size()) != r.nfreq) std::abort();
  for (double v : f)
    if (!std::isfinite(v)) std::abort();
  return 0;
}
