// Whole instcor runs as a user makes them: the dialogue answered from a
// file (full information, deconvolution to nm, the typed band 0.002 0.005
// 1.0 2.0 Hz), the stand-ins evalresp and sac on PATH, SACAUX set. Each
// iteration runs instcor and then its peer right after it, so that both see
// the same state of a noisy machine:
//   - on 1,000,000 samples (a transform of 2^20) the peer is the numpy
//     script bench/numpy_correction.py doing the same job;
//   - the command line (its defaults: every processor the run may use,
//     here one trace's, so its response is evaluated side by side; the
//     same band and unit, the response file named) on the same trace
//     against the same numpy script;
//   - on 100 samples the peer is the floor that no correction can go
//     below: /bin/true, then the evalresp and awk runs that instcor starts,
//     with the same arguments (the same at 1,000,000 samples shows what
//     the outside programs cost at 2^20).
// The benchmark's time is instcor's wall clock; the counters give both
// times, their ratio, and the peak memory of instcor's own process and of
// the peer's (the largest of its programs), from an untimed traced run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "bench/program_run.h"
#include "bench/scratch_directory.h"
#include "bench/trace_files.h"
#include "instcor/run.h"

namespace {

const std::string resp_name = "RESP.IU.COLA.00.BHZ";
const std::vector<std::string> band = {"0.002", "0.005", "1.0", "2.0"};

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The outside programs as instcor's transcript names them:
//    evalresp COLA BHZ 2013 144 0 5.0 65 -u vel ... -f RESP.IU.COLA.00.BHZ
//    awk {if (NR>0) print $0} SPECTRA.IU.COLA.00.BHZ > SPECTRE.IU.COLA.00.BHZ
struct outside_programs {
  std::vector<std::string> evalresp;
  std::vector<std::string> awk;
  std::string awk_output;
};

outside_programs programs_in_transcript(const std::string& transcript) {
  outside_programs programs;
  std::istringstream in(transcript);
  for (std::string line; std::getline(in, line);) {
    const std::string text = trimmed(line);
    if (text.rfind("evalresp ", 0) == 0) programs.evalresp = words_of(text);
    if (text.rfind("awk ", 0) != 0) continue;
    const auto arrow = text.rfind(" > ");
    if (arrow == std::string::npos) continue;
    const std::string command = text.substr(0, arrow);
    const auto source = command.rfind(' ');
    programs.awk = {"awk", command.substr(4, source - 4), command.substr(source + 1)};
    programs.awk_output = trimmed(text.substr(arrow + 3));
  }
  if (programs.evalresp.empty() || programs.awk.empty())
    throw std::runtime_error("instcor's transcript names no evalresp or awk run");
  return programs;
}

// The scratch directory with the stand-ins, the RESP file and the traces;
// the environment of every run.
class correction_workspace {
 public:
  correction_workspace() {
    const std::string bin = bench::make_directory(dir_.file("bin"));
    std::filesystem::create_symlink(EVALRESP_BIN, bin + "/evalresp");
    std::filesystem::create_symlink(SAC_BIN, bin + "/sac");
    bench::prepend_to_path(bin);
    ::setenv("SACAUX", bench::source_file("traceio").c_str(), 1);
    ::setenv("USER", user_.c_str(), 1);
    std::filesystem::copy_file(bench::source_file("examples/data/" + resp_name), dir_.file(resp_name));
  }
  ~correction_workspace() {
    // instcor keeps its amplitude spectra in /tmp under the user's name.
    for (std::string_view prefix : {instcor::trace_spectrum_prefix, instcor::response_spectrum_prefix,
                                    instcor::result_spectrum_prefix})
      std::remove((std::string(prefix) + user_).c_str());
  }

  const bench::scratch_directory& dir() const { return dir_; }

 private:
  // Short enough for instcor's 8 characters, and not another run's.
  std::string user_ = "bn" + std::to_string(::getpid() % 1000000);
  bench::scratch_directory dir_{"instcor-bench"};
};

correction_workspace& workspace() {
  static correction_workspace w;
  return w;
}

// One trace length: its files, the answers of the dialogue, and the
// outside programs of its run.
struct correction_case {
  std::string trace;
  std::string output;
  std::string numpy_output;
  std::string answers;
  std::string transcript;
  outside_programs programs;
};

std::string answers_for(const std::string& trace, const std::string& output) {
  std::string text = "1\n" + trace + "\n" + output + "\n" + resp_name + "\n2\n2\n3\n";
  for (const std::string& edge : band) text += edge + " ";
  return text + "\n";
}

std::vector<bench::command> instcor_run(const correction_case& c) {
  return {{{INSTCOR_BIN}, {workspace().dir().path(), c.answers, c.transcript}}};
}

// Made on first use; the first run, untimed, shows that the run works and
// what it starts.
const correction_case& case_of_length(int samples) {
  static std::map<int, std::unique_ptr<correction_case>> cases;
  auto& slot = cases[samples];
  if (slot) return *slot;

  const bench::scratch_directory& dir = workspace().dir();
  auto c = std::make_unique<correction_case>();
  const std::string stem = std::to_string(samples) + "-samples";
  c->trace = stem + ".sac";
  c->output = stem + ".nm";
  c->numpy_output = stem + ".numpy.nm";
  c->answers = dir.file(stem + ".answers");
  c->transcript = dir.file(stem + ".transcript");
  bench::write_bytes(dir.file(c->trace), bench::record_of_length(samples));
  bench::write_bytes(c->answers, answers_for(c->trace, c->output));

  const bench::run_result first = bench::run_in_sequence(instcor_run(*c));
  if (first.status != 0 || !std::filesystem::exists(dir.file(c->output)))
    throw std::runtime_error("instcor failed on " + c->trace + ", status " + std::to_string(first.status));
  c->programs = programs_in_transcript(bench::read_bytes(c->transcript));
  slot = std::move(c);
  return *slot;
}

std::vector<bench::command> command_line_run(const correction_case& c) {
  std::string b;
  for (const std::string& edge : band) b += (b.empty() ? "" : ",") + edge;
  return {{{INSTCOR_BIN, "-q", "-u", "nm", "-b", b, "-r", resp_name, "-o", c.output + ".cli", c.trace},
           {workspace().dir().path(), "", ""}}};
}

std::vector<bench::command> numpy_run(const correction_case& c) {
  std::vector<std::string> args = {NUMPY_PYTHON, bench::source_file("bench/numpy_correction.py"),
                                   c.trace, c.numpy_output, resp_name};
  args.insert(args.end(), band.begin(), band.end());
  return {{args, {workspace().dir().path(), "", ""}}};
}

std::vector<bench::command> floor_run(const correction_case& c) {
  const bench::scratch_directory& dir = workspace().dir();
  return {{{"/bin/true"}, {dir.path(), "", ""}},
          {c.programs.evalresp, {dir.path(), "", ""}},
          {c.programs.awk, {dir.path(), "", dir.file(c.programs.awk_output)}}};
}

// One untimed run of each side, traced for its peak memory, which also
// leaves the files of both in the page cache. Returns what went wrong.
std::string measure_peaks(benchmark::State& state, const std::vector<bench::command>& instcor,
                          const std::vector<bench::command>& peer, const std::string& peer_name) {
  const bench::peak_result instcor_peak = bench::largest_peak(instcor);
  const bench::peak_result peer_peak = bench::largest_peak(peer);
  if (instcor_peak.status != 0) return "instcor exited with " + std::to_string(instcor_peak.status);
  if (peer_peak.status != 0) return peer_name + " exited with " + std::to_string(peer_peak.status);
  state.counters["instcor_peak_MiB"] = instcor_peak.peak_mib;
  state.counters[peer_name + "_peak_MiB"] = peer_peak.peak_mib;
  return "";
}

using run_maker = std::vector<bench::command> (*)(const correction_case&);

// Each iteration runs instcor, then its peer.
void time_against(benchmark::State& state, const std::string& peer_name, run_maker peer_run,
                  run_maker own_run = instcor_run) {
  const correction_case* c = nullptr;
  try {
    c = &case_of_length(static_cast<int>(state.range(0)));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const std::vector<bench::command> instcor = own_run(*c);
  const std::vector<bench::command> peer = peer_run(*c);
  if (const std::string failure = measure_peaks(state, instcor, peer, peer_name); !failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  double instcor_seconds = 0.0, peer_seconds = 0.0;
  for (auto _ : state) {
    const bench::run_result i = bench::run_in_sequence(instcor);
    const bench::run_result p = bench::run_in_sequence(peer);
    if (i.status != 0 || p.status != 0) {
      const std::string failure = "instcor exited with " + std::to_string(i.status) + ", " +
                                  peer_name + " with " + std::to_string(p.status);
      state.SkipWithError(failure.c_str());
      return;
    }
    state.SetIterationTime(i.seconds);
    instcor_seconds += i.seconds;
    peer_seconds += p.seconds;
  }
  using benchmark::Counter;
  state.counters["instcor_ms"] = Counter(1e3 * instcor_seconds, Counter::kAvgIterations);
  state.counters[peer_name + "_ms"] = Counter(1e3 * peer_seconds, Counter::kAvgIterations);
  state.counters["instcor_per_" + peer_name] = peer_seconds > 0.0 ? instcor_seconds / peer_seconds : 0.0;
  state.counters["samples"] = static_cast<double>(state.range(0));
}

void BM_InstcorAgainstNumpy(benchmark::State& state) { time_against(state, "numpy", numpy_run); }
BENCHMARK(BM_InstcorAgainstNumpy)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CommandLineAgainstNumpy(benchmark::State& state) {
  time_against(state, "numpy", numpy_run, command_line_run);
}
BENCHMARK(BM_CommandLineAgainstNumpy)->Arg(1000000)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InstcorAgainstFloor(benchmark::State& state) { time_against(state, "floor", floor_run); }
BENCHMARK(BM_InstcorAgainstFloor)->Arg(100)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
