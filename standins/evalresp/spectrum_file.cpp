#include "standins/evalresp/spectrum_file.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "posixio/file_io.h"
#include "posixio/replacement.h"
#include "standins/evalresp/output_writer.h"
#include "standins/evalresp/parallel_parts.h"

namespace standins::evalresp {

namespace {

// About 650 KB of text a chunk.
constexpr std::size_t lines_per_chunk = 1 << 14;

class chunked_spectrum {
 public:
  chunked_spectrum(const std::vector<double>& f, const std::vector<std::complex<double>>& h)
      : f_(f), h_(h), chunks_((f.size() + lines_per_chunk - 1) / lines_per_chunk),
        workers_(std::max<std::size_t>(1, part_count(f.size()))) {}

  std::size_t rounds() const { return (chunks_ + workers_ - 1) / workers_; }
  std::size_t workers() const { return workers_; }

  // Starts formatting the chunks of one round, one a worker, each into its
  // buffer; a thread that cannot be started is done here.
  void start_round(std::size_t round, std::vector<std::string>& buffers) {
    for (std::size_t w = 0; w < workers_; ++w) {
      const std::size_t chunk = round * workers_ + w;
      std::string& out = buffers[w];
      auto job = [this, chunk, &out] {
        try {
          out.clear();
          if (chunk >= chunks_) return;
          const std::size_t first = chunk * lines_per_chunk;
          append_spectrum_lines(out, f_, h_, first, std::min(f_.size(), first + lines_per_chunk));
        } catch (...) {
          failed_ = true;
        }
      };
      try {
        threads_.emplace_back(job);
      } catch (const std::system_error&) {
        job();
      }
    }
  }

  // False when a chunk of the round could not be formatted.
  bool finish_round() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    return !failed_;
  }

 private:
  const std::vector<double>& f_;
  const std::vector<std::complex<double>>& h_;
  std::size_t chunks_;
  std::size_t workers_;
  std::vector<std::thread> threads_;
  std::atomic<bool> failed_ = false;
};

bool write_round(int fd, const std::vector<std::string>& buffers) {
  for (const std::string& text : buffers)
    if (!posixio::write_all(fd, text)) return false;
  return true;
}

}  // namespace

bool write_spectrum_file(const std::string& name, const std::vector<double>& f,
                         const std::vector<std::complex<double>>& h) {
  posixio::replacement file(name, {}, posixio::replace_mode::scratch);
  if (file.result() != posixio::replace_result::ok) return false;
  chunked_spectrum spectrum(f, h);
  std::vector<std::string> ready(spectrum.workers()), coming(spectrum.workers());
  spectrum.start_round(0, ready);
  if (!spectrum.finish_round()) return false;
  for (std::size_t round = 0; round < spectrum.rounds(); ++round) {
    if (round + 1 < spectrum.rounds()) spectrum.start_round(round + 1, coming);
    const bool written = write_round(file.fd(), ready);
    if (!spectrum.finish_round() || !written) return false;
    std::swap(ready, coming);
  }
  return file.commit() == posixio::replace_result::ok;
}

}  // namespace standins::evalresp
