// epistamp with the bundled eqinfo on 500 traces of 10,000 samples (40 KB
// each) and on 50 traces of 1,000,000 samples (4 MB each), against copying
// the same files with cp followed by one sync: the least a durable rewrite
// of that much data costs on this file system. The counter
// epistamp_per_cp_sync of each is its ratio.
// Each iteration makes the traces afresh and flushes them to disk before
// either timed part, so that both start from a clean page cache and the
// sync of the copy waits only for the copy. The benchmark's time is
// epistamp's wall clock; the counters give both times and their ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/program_run.h"
#include "bench/scratch_directory.h"
#include "bench/trace_files.h"

namespace {

class stamping_workspace {
 public:
  stamping_workspace(int trace_count, int trace_samples)
      : traces_(bench::make_directory(dir_.file("traces"))),
        copies_(bench::make_directory(dir_.file("copies"))),
        trace_(bench::record_of_length(trace_samples)),
        eqinfo_(bench::read_bytes(bench::source_file("examples/data/eqinfo"))) {
    // The trace-file layer finds its message file through SACAUX.
    ::setenv("SACAUX", bench::source_file("traceio").c_str(), 1);
    for (int i = 0; i < trace_count; ++i) {
      const std::string number = std::to_string(i);
      names_.push_back("COLA" + std::string(3 - number.size(), '0') + number + ".sac");
    }
  }

  // The traces as they are before stamping, and no log of an earlier run.
  void make_traces() const {
    bench::write_bytes(traces_ + "/eqinfo", eqinfo_);
    std::filesystem::remove(traces_ + "/epistamp.log");
    for (const std::string& name : names_) bench::write_bytes(traces_ + "/" + name, trace_);
    ::sync();
  }

  void remove_copies() const {
    for (const std::string& name : names_) std::filesystem::remove(copies_ + "/" + name);
    ::sync();
  }

  // epistamp *.sac in the directory of the traces.
  bench::run_result stamp() const {
    std::vector<std::string> args = {EPISTAMP_BIN};
    args.insert(args.end(), names_.begin(), names_.end());
    return bench::run_program({args, {traces_, "", ""}});
  }

  // cp *.sac into the other directory, then sync.
  bench::run_result copy_and_sync() const {
    std::vector<std::string> cp = {"cp"};
    cp.insert(cp.end(), names_.begin(), names_.end());
    cp.push_back(copies_);
    return bench::run_in_sequence({{cp, {traces_, "", ""}}, {{"sync"}, {traces_, "", ""}}});
  }

 private:
  bench::scratch_directory dir_{"epistamp-bench"};
  std::string traces_;
  std::string copies_;
  std::string trace_;
  std::string eqinfo_;
  std::vector<std::string> names_;
};

void BM_EpistampAgainstCopy(benchmark::State& state) {
  std::optional<stamping_workspace> made;
  try {
    made.emplace(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const stamping_workspace& workspace = *made;
  double stamping = 0.0, copying = 0.0;
  for (auto _ : state) {
    workspace.make_traces();
    const bench::run_result stamped = workspace.stamp();
    workspace.remove_copies();
    const bench::run_result copied = workspace.copy_and_sync();
    if (stamped.status != 0 || copied.status != 0) {
      const std::string failure = "epistamp exited with " + std::to_string(stamped.status) +
                                  ", cp and sync with " + std::to_string(copied.status);
      state.SkipWithError(failure.c_str());
      break;
    }
    state.SetIterationTime(stamped.seconds);
    stamping += stamped.seconds;
    copying += copied.seconds;
  }
  using benchmark::Counter;
  state.counters["epistamp_ms"] = Counter(1e3 * stamping, Counter::kAvgIterations);
  state.counters["cp_sync_ms"] = Counter(1e3 * copying, Counter::kAvgIterations);
  state.counters["epistamp_per_cp_sync"] = copying > 0.0 ? stamping / copying : 0.0;
}
BENCHMARK(BM_EpistampAgainstCopy)
    ->ArgNames({"files", "samples"})
    ->Args({500, 10000})
    ->Args({50, 1000000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
