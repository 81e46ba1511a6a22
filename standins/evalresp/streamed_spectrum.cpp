#include "standins/evalresp/streamed_spectrum.h"

#include <algorithm>
#include <complex>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "posixio/file_io.h"
#include "posixio/replacement.h"
#include "standins/evalresp/channel_evaluation.h"
#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/output_writer.h"
#include "standins/evalresp/parallel_parts.h"

namespace standins::evalresp {

namespace {

// About 650 KB of text a chunk.
constexpr std::size_t bins_per_chunk = 1 << 14;
// Chunks formatted ahead of the writer, per worker.
constexpr std::size_t chunks_ahead = 2;

struct chunk_text {
  std::unique_ptr<char[]> text;  // room for a chunk's lines, not cleared: only what is written is read
  std::size_t length = 0;
  std::size_t chunk = SIZE_MAX;  // the chunk the text holds, once it is ready
  double lowest = 0.0;
  double highest = 0.0;
};

class spectrum_stream {
 public:
  spectrum_stream(const std::string& file, const channel_epoch& epoch, linear_grid grid, ground_motion units,
                  std::size_t workers)
      : file_(file), epoch_(epoch), grid_(grid), units_(units),
        chunks_((static_cast<std::size_t>(grid.n) + bins_per_chunk - 1) / bins_per_chunk),
        slots_(std::max<std::size_t>(1, workers) * chunks_ahead) {}

  // Workers taking chunks in turn until all are taken or the stream fails.
  void work() {
    std::vector<double> f;
    std::vector<std::complex<double>> h;
    for (;;) {
      std::size_t chunk = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || next_ >= chunks_ || next_ < written_ + slots_.size(); });
        if (failed_ || next_ >= chunks_) return;
        chunk = next_++;
      }
      chunk_text& slot = slots_[chunk % slots_.size()];
      try {
        fill(slot, chunk, f, h);
      } catch (...) {
        fail();
        return;
      }
      std::lock_guard lock(mutex_);
      slot.chunk = chunk;
      changed_.notify_all();
    }
  }

  // Writes the chunks in order to fd; false when one failed or a write did.
  bool write_all(int fd) {
    for (std::size_t chunk = 0; chunk < chunks_; ++chunk) {
      chunk_text& slot = slots_[chunk % slots_.size()];
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || slot.chunk == chunk; });
        if (failed_) return false;
      }
      if (!posixio::write_all(fd, std::string_view(slot.text.get(), slot.length))) {
        fail();
        return false;
      }
      lowest_ = chunk == 0 ? slot.lowest : std::min(lowest_, slot.lowest);
      highest_ = chunk == 0 ? slot.highest : std::max(highest_, slot.highest);
      std::lock_guard lock(mutex_);
      written_ = chunk + 1;
      changed_.notify_all();
    }
    return true;
  }

  void fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }

  double lowest() const { return lowest_; }
  double highest() const { return highest_; }

 private:
  void fill(chunk_text& slot, std::size_t chunk, std::vector<double>& f, std::vector<std::complex<double>>& h) {
    const std::size_t first = chunk * bins_per_chunk;
    const std::size_t count = std::min(bins_per_chunk, static_cast<std::size_t>(grid_.n) - first);
    f.resize(count);
    h.resize(count);
    for (std::size_t k = 0; k < count; ++k)
      f[k] = linear_grid_frequency(grid_.fmin, grid_.fmax, grid_.n, static_cast<long>(first + k));
    evaluate_channel_part(file_, epoch_, f, h, units_);
    if (!slot.text) slot.text.reset(new char[bins_per_chunk * spectrum_line_bound]);
    slot.length = static_cast<std::size_t>(write_spectrum_lines(slot.text.get(), f, h) - slot.text.get());
    const auto [low, high] = std::minmax_element(f.begin(), f.end());
    slot.lowest = *low;
    slot.highest = *high;
  }

  const std::string& file_;
  const channel_epoch& epoch_;
  linear_grid grid_;
  ground_motion units_;
  std::size_t chunks_;
  std::vector<chunk_text> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::size_t written_ = 0;
  bool failed_ = false;
  double lowest_ = 0.0;
  double highest_ = 0.0;
};

// The workers started, joined when it ends; none when a thread cannot start.
class worker_pool {
 public:
  worker_pool(spectrum_stream& stream, std::size_t count) : stream_(stream) {
    try {
      for (std::size_t w = 0; w < count; ++w) threads_.emplace_back([&stream] { stream.work(); });
    } catch (const std::system_error&) {
      stream.fail();
    }
  }
  // Stops workers still waiting for room, then joins them.
  ~worker_pool() {
    stream_.fail();
    for (std::thread& t : threads_) t.join();
  }

 private:
  spectrum_stream& stream_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::optional<std::vector<std::string>> write_spectrum_streamed(const std::string& name, const std::string& file,
                                                                const channel_epoch& epoch, linear_grid grid,
                                                                ground_motion units) {
  if (grid.n < 1) return std::nullopt;
  posixio::replacement output(name, {}, posixio::replace_mode::scratch);
  if (output.result() != posixio::replace_result::ok) return std::nullopt;
  const std::size_t workers = std::max<std::size_t>(1, part_count(static_cast<std::size_t>(grid.n)));
  spectrum_stream stream(file, epoch, grid, units, workers);
  bool written = false;
  {
    worker_pool pool(stream, workers);
    written = stream.write_all(output.fd());
  }
  if (!written) return std::nullopt;
  std::vector<std::string> warnings;
  try {
    // A list covers an interval, so the lowest and highest frequency tell
    // whether it covers them all.
    warnings = channel_warnings(file, epoch, stream.lowest(), stream.highest());
  } catch (...) {
    return std::nullopt;
  }
  if (output.commit() != posixio::replace_result::ok) return std::nullopt;
  return warnings;
}

}  // namespace standins::evalresp
