// The correction of a small trace from the input, with the response given
// by the input as well: what it promises is a failure that says why, or an
// output trace whose every sample is a finite number. Only finite numbers
// go in: a byte pattern that is not a finite float reads as 0.
//
// The input: a byte of choices (bit 0 convolve, bits 1-3 the unit, bit 4
// padded, bit 5 a typed band), a byte of preparations (bit 0 the linear
// trend taken off instead of the mean, bit 1 a water level, bit 2 a taper),
// the sample count (two bytes, little-endian, at most 2048), DELTA, then as
// the bits say the band T0..T3, the water level in dB (its magnitude) and
// the taper's fraction (its magnitude modulo 0.5); then the samples
// (missing ones are 0); what follows gives the response, a real and an
// imaginary part per bin, repeated over the bins (all 0 when nothing is
// left).
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "instcor/correct.h"
#include "instcor/response_source.h"
#include "traceio/trace.h"

namespace {

class input_bytes {
 public:
  explicit input_bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t byte() { return bytes_.empty() ? 0 : take(1)[0]; }

  int count() {
    const int low = byte();
    return low | (byte() << 8);
  }

  float number() {
    if (bytes_.size() < 4) {
      bytes_ = {};
      return 0.0f;
    }
    float value;
    std::memcpy(&value, take(4).data(), 4);
    return std::isfinite(value) ? value : 0.0f;
  }

  std::span<const std::uint8_t> rest() const { return bytes_; }

 private:
  std::span<const std::uint8_t> take(std::size_t n) {
    std::span<const std::uint8_t> piece = bytes_.first(n);
    bytes_ = bytes_.subspan(n);
    return piece;
  }

  std::span<const std::uint8_t> bytes_;
};

// The response at the bins from the input's last bytes, over and over.
class response_from_bytes final : public instcor::response_source {
 public:
  explicit response_from_bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

  posixio::result<instcor::response_values> response_at(const instcor::response_query& query) const override {
    instcor::response_values values;
    const std::size_t pairs = bytes_.size() / 8;
    for (std::size_t k = 0; k < static_cast<std::size_t>(query.bins); ++k) {
      if (pairs == 0) {
        values.r.emplace_back(0.0f, 0.0f);
        continue;
      }
      input_bytes pair(std::span(bytes_).subspan((k % pairs) * 8, 8));
      const float re = pair.number();
      values.r.emplace_back(re, pair.number());
    }
    return values;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The correction's scratch spectra go to a directory of this process,
// removed when it ends.
class scratch_directory {
 public:
  scratch_directory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/correction_fuzz.XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name;
  }
  ~scratch_directory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string with_slash() const { return path_ + "/"; }

 private:
  std::string path_;
};

const scratch_directory scratch;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input_bytes in({data, size});
  const std::uint8_t choices = in.byte();
  const std::uint8_t preparations = in.byte();
  const int npts = in.count() % 2048 + 1;
  const float delta = in.number();

  instcor::correction_request request;
  request.direction = (choices & 1) != 0 ? instcor::correction_direction::convolve
                                         : instcor::correction_direction::deconvolve;
  request.unit = static_cast<instcor::output_unit>(((choices >> 1) & 7) % 6);
  request.length = (choices & 16) != 0 ? instcor::output_length::padded : instcor::output_length::trimmed;
  if ((choices & 32) != 0) {
    std::array<float, 4> band{};
    for (float& edge : band) edge = in.number();
    request.band = band;
  }
  if ((preparations & 1) != 0) request.detrend = instcor::detrend_kind::linear;
  if ((preparations & 2) != 0) request.water_level_db = std::fabs(in.number());
  if ((preparations & 4) != 0) request.taper_fraction = std::fmod(std::fabs(in.number()), 0.5f);
  request.trace.header = traceio::fresh_trace_header(npts, 0.0f, delta);
  for (int i = 0; i < npts; ++i) request.trace.samples.push_back(in.number());
  const response_from_bytes source(in.rest());
  request.trace_name = "fuzz.sac";
  request.response = &source;
  request.scratch_directory = scratch.with_slash();
  request.user = "fuzz";
  request.level = instcor::verbosity::brief;

  const instcor::correction_outcome outcome = instcor::correct(request);
  if (!outcome.ok()) {
    if (outcome.error().message.empty()) std::abort();
    return 0;
  }
  for (float v : outcome->output.samples)
    if (!std::isfinite(v)) std::abort();
  return 0;
}
