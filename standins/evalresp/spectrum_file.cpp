/*
 * Writes a spectrum as text in chunks, made by several threads but written in order by one.
 * Workers claim chunk numbers, fill slots of a ring and mark them ready; the calling thread waits
 * for each chunk in turn, writes it and so frees its slot. One mutex and one condition variable
 * guard the counters, the ready marks and the failure flag. A failure on either side stops both,
 * and without workers the writer makes the chunks itself.
 */
#include "standins/evalresp/spectrum_file.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "posixio/file_io.h"
#include "standins/evalresp/output_writer.h"
#include "standins/evalresp/parallel_parts.h"

namespace standins::evalresp {

namespace {

// About 650 KB of text a chunk.
constexpr std::size_t bins_per_chunk = 1 << 14;
// Chunks made ahead of the writer, per worker.
constexpr std::size_t chunks_ahead = 2;

struct chunk_text {
  std::unique_ptr<char[]> text;  // room for a chunk's lines, not cleared: only what is written is read
  std::size_t length = 0;
  // Starts at a value no chunk has, so an unfilled slot 0 is not taken for chunk 0.
  std::size_t chunk = SIZE_MAX;  // the chunk the text holds, once it is ready
  double lowest = 0.0;
  double highest = 0.0;
};

class spectrum_stream {
 public:
  // The chunk count rounds up: 40000 bins make 3 chunks, the last of 7232 bins.
  spectrum_stream(std::size_t bins, const chunk_maker& make, std::size_t workers)
      : bins_(bins), make_(make), chunks_((bins + bins_per_chunk - 1) / bins_per_chunk),
        slots_(std::max<std::size_t>(1, workers) * chunks_ahead) {}

  // Workers taking chunks in turn until all are taken or the stream fails.
  void work() {
    std::vector<double> f;
    std::vector<std::complex<double>> h;
    for (;;) {
      std::size_t chunk = 0;
      {
        std::unique_lock lock(mutex_);
        // Keeps claimed but unwritten chunks within the number of slots, so no two of them share
        // one. With 3 workers there are 6 slots: chunk 6 needs slot 0 and waits until chunk 0 is
        // written.
        changed_.wait(lock, [&] { return failed_ || next_ >= chunks_ || next_ < written_ + slots_.size(); });
        if (failed_ || next_ >= chunks_) return;
        chunk = next_++;
      }
      chunk_text& slot = slots_[chunk % slots_.size()];
      try {
        // Runs without the lock, as the claim gives this worker the slot alone until it is marked
        // ready.
        fill(slot, chunk, f, h);
      } catch (...) {
        // An exception leaving a thread's function would end the program; the flag hands the
        // failure to the writer instead.
        fail();
        return;
      }
      std::lock_guard lock(mutex_);
      slot.chunk = chunk;
      changed_.notify_all();
    }
  }

  // Writes the chunks in order to fd, making each itself when no worker
  // runs; false when one failed or a write did.
  bool write_all(int fd, bool with_workers) {
    std::vector<double> f;
    std::vector<std::complex<double>> h;
    for (std::size_t chunk = 0; chunk < chunks_; ++chunk) {
      chunk_text& slot = slots_[chunk % slots_.size()];
      if (!with_workers) {
        try {
          fill(slot, chunk, f, h);
        } catch (...) {
          return false;
        }
      } else {
        std::unique_lock lock(mutex_);
        // Compares the number because the slot may still hold the text of an earlier chunk.
        changed_.wait(lock, [&] { return failed_ || slot.chunk == chunk; });
        if (failed_) return false;
      }
      // Needs no lock: the slot cannot be claimed again until written_ moves on below.
      if (!posixio::write_all(fd, std::string_view(slot.text.get(), slot.length))) {
        fail();
        return false;
      }
      range_.lowest = chunk == 0 ? slot.lowest : std::min(range_.lowest, slot.lowest);
      range_.highest = chunk == 0 ? slot.highest : std::max(range_.highest, slot.highest);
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

  frequency_range range() const { return range_; }

 private:
  // f and h are the calling thread's scratch vectors, kept from chunk to chunk; the maker may fill
  // them or return views of other data.
  void fill(chunk_text& slot, std::size_t chunk, std::vector<double>& f, std::vector<std::complex<double>>& h) {
    const std::size_t first = chunk * bins_per_chunk;
    const chunk_bins bins = make_(first, std::min(bins_per_chunk, bins_ - first), f, h);
    if (!slot.text) slot.text.reset(new char[bins_per_chunk * spectrum_line_bound + number_text_room]);
    slot.length = static_cast<std::size_t>(write_spectrum_lines(slot.text.get(), bins.f, bins.h) - slot.text.get());
    const auto [low, high] = std::minmax_element(bins.f.begin(), bins.f.end());
    slot.lowest = *low;
    slot.highest = *high;
  }

  std::size_t bins_;
  // Held by reference, so the maker must outlive the stream. Workers call it at the same time, so
  // it must bear concurrent calls.
  const chunk_maker& make_;
  std::size_t chunks_;
  std::vector<chunk_text> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::size_t written_ = 0;
  bool failed_ = false;
  frequency_range range_;
};

// The workers that could be started, joined when it ends.
class worker_pool {
 public:
  worker_pool(spectrum_stream& stream, std::size_t count) : stream_(stream) {
    try {
      // When a thread cannot be started, those already running carry on; with none, running() is
      // false and the writer does the work.
      for (std::size_t w = 0; w < count; ++w) threads_.emplace_back([&stream] { stream.work(); });
    } catch (const std::system_error&) {
    }
  }
  bool running() const { return !threads_.empty(); }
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

std::optional<frequency_range> write_spectrum_chunks(posixio::replacement& output, std::size_t bins,
                                                     std::size_t workers, const chunk_maker& make) {
  spectrum_stream stream(bins, make, workers);
  bool written = false;
  {
    // The inner block joins the workers before the stream they use goes away.
    worker_pool pool(stream, workers);
    written = stream.write_all(output.fd(), pool.running());
  }
  if (!written) return std::nullopt;
  return stream.range();
}

bool write_spectrum_file(const std::string& name, const std::vector<double>& f,
                         const std::vector<std::complex<double>>& h) {
  posixio::replacement file(name, {}, posixio::replace_mode::scratch);
  if (file.result() != posixio::replace_result::ok) return false;
  // Ignores the scratch vectors and returns views into f and h, so nothing is copied; h needs at
  // least as many entries as f.
  const chunk_maker whole = [&](std::size_t first, std::size_t count, std::vector<double>&,
                                std::vector<std::complex<double>>&) {
    return chunk_bins{std::span(f).subspan(first, count), std::span(h).subspan(first, count)};
  };
  if (!write_spectrum_chunks(file, f.size(), std::max<std::size_t>(1, part_count(f.size())), whole)) return false;
  // Reached only once every chunk is written, so a partial spectrum is not committed.
  return file.commit() == posixio::replace_result::ok;
}

}  // namespace standins::evalresp
