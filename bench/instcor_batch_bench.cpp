// Timing of instcor's command line on 64 copies of the bundled record
// (with our stand-ins for evalresp and sac), one trace at a time against one
// per processor, the speed-up of the one over the other per processor, and
// the peak memory of a dialogue run on a short trace.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "posixio/file_io.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int trace_count = 64;

int processors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return 1;
}

// A scratch directory with the traces, the response file and the stand-ins
// on PATH; removed at the end of the program.
class bench_directory {
 public:
  bench_directory() {
    char name[] = "/tmp/instcor-bench-XXXXXX";
    path = ::mkdtemp(name);
    fs::create_directories(path + "/bin");
    fs::create_directories(path + "/data");
    fs::create_symlink(EVALRESP_BIN, path + "/bin/evalresp");
    fs::create_symlink(SAC_BIN, path + "/bin/sac");
    const std::string data = SEISMO_SOURCE_DIR "/examples/data/";
    fs::copy_file(data + "RESP.IU.COLA.00.BHZ", path + "/data/RESP.IU.COLA.00.BHZ");
    for (int i = 0; i < trace_count; ++i) {
      char trace[32];
      std::snprintf(trace, sizeof trace, "/data/T%02d.BHZ", i);
      fs::create_symlink(data + "IU.COLA.00.BHZ", path + trace);
      traces.push_back(path + trace);
    }
    write_short_trace(path + "/data/short.sac");
    ::setenv("SACAUX", SEISMO_SOURCE_DIR "/traceio", 1);
    ::setenv("PATH", (path + "/bin:" + std::getenv("PATH")).c_str(), 1);
  }
  ~bench_directory() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }

  std::string path;
  std::vector<std::string> traces;

 private:
  // 1000 samples of station IU.COLA.00.BHZ, every header value the dialogue reads.
  static void write_short_trace(const std::string& name) {
    std::vector<float> words(158, -12345.0f);
    std::vector<std::int32_t> ints(40, -12345);
    std::string text(192, ' ');
    for (int off = 0; off < 192; off += 8) text.replace(static_cast<std::size_t>(off), 6, "-12345");
    auto set_text = [&](int byte, const std::string& value) {
      text.replace(static_cast<std::size_t>(byte - 440), 8, (value + "        ").substr(0, 8));
    };
    set_text(440, "COLA");
    set_text(464, "00");
    set_text(600, "BHZ");
    set_text(608, "IU");
    words[0] = 0.1f;  // DELTA
    words[5] = 0.0f;  // B
    words[6] = 99.9f; // E
    words[31] = 64.9f;
    words[32] = -147.8f;
    words[33] = 200.0f;
    ints[0] = 2013;  // NZYEAR
    ints[1] = 144;   // NZJDAY
    for (int i = 2; i < 6; ++i) ints[static_cast<std::size_t>(i)] = 0;
    for (int i = 35; i < 40; ++i) ints[static_cast<std::size_t>(i)] = 0;
    ints[6] = 6;     // NVHDR
    ints[9] = 1000;  // NPTS
    ints[15] = 1;    // IFTYPE ITIME
    ints[35] = 1;    // LEVEN
    ints[37] = 1;    // LOVROK
    ints[38] = 1;    // LCALDA
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(words.data()), 70 * 4);
    out.write(reinterpret_cast<const char*>(ints.data()), 40 * 4);
    out.write(text.data(), 192);
    for (int n = 0; n < 1000; ++n) {
      const float sample = static_cast<float>(1000.0 * std::sin(0.05 * n));
      out.write(reinterpret_cast<const char*>(&sample), 4);
    }
  }
};

bench_directory& directory() {
  static bench_directory d;
  return d;
}

// Runs instcor in the directory (or its subdirectory); its resource usage
// (with its waited-for children) through wait4.
rusage run_instcor(const std::vector<std::string>& args, const std::string& input = {},
                   const std::string& subdirectory = {}) {
  std::vector<char*> argv{const_cast<char*>(INSTCOR_BIN)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int answers[2];
  if (::pipe(answers) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(answers[0], 0);
    ::close(answers[0]);
    ::close(answers[1]);
    if (std::freopen("/dev/null", "w", stdout) == nullptr || ::chdir((directory().path + subdirectory).c_str()) != 0)
      ::_exit(126);
    ::execve(INSTCOR_BIN, argv.data(), environ);
    ::_exit(127);
  }
  ::close(answers[0]);
  if (!input.empty() && !posixio::write_all(answers[1], input)) std::abort();
  ::close(answers[1]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "instcor failed\n");
  return usage;
}

void BM_CorrectSixtyFourRecords(benchmark::State& state) {
  const int jobs = state.range(0) == 0 ? processors() : static_cast<int>(state.range(0));
  std::vector<std::string> args = {"-q", "-j", std::to_string(jobs), "-u", "nm", "-b", "0.002,0.005,1,2",
                                   "-d", directory().path + "/out"};
  args.insert(args.end(), directory().traces.begin(), directory().traces.end());
  for (auto _ : state) run_instcor(args);
  state.counters["jobs"] = jobs;
  state.counters["traces_per_second"] =
      benchmark::Counter(trace_count, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CorrectSixtyFourRecords)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

double seconds_since(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The 64 records with -j 1 and with -j the number of processors, one after
// the other in each iteration: speed_up is the ratio of their wall-clock
// times, speed_up_per_processor that ratio divided by the processors (1 for
// a perfect spread), and load_average the machine's one-minute load as the
// iteration began, for judging a figure measured on a shared machine.
void BM_SpeedUpPerProcessor(benchmark::State& state) {
  const int jobs = processors();
  auto args_for = [](int j) {
    std::vector<std::string> args = {"-q", "-j", std::to_string(j), "-u", "nm", "-b", "0.002,0.005,1,2",
                                     "-d", directory().path + "/out"};
    args.insert(args.end(), directory().traces.begin(), directory().traces.end());
    return args;
  };
  double serial = 0, parallel = 0, load = 0;
  for (auto _ : state) {
    double loads[1] = {0};
    if (::getloadavg(loads, 1) == 1) load = loads[0];
    auto start = std::chrono::steady_clock::now();
    run_instcor(args_for(1));
    serial += seconds_since(start);
    start = std::chrono::steady_clock::now();
    run_instcor(args_for(jobs));
    parallel += seconds_since(start);
  }
  state.counters["processors"] = jobs;
  state.counters["speed_up"] = serial / parallel;
  state.counters["speed_up_per_processor"] = serial / parallel / jobs;
  state.counters["load_average"] = load;
}
BENCHMARK(BM_SpeedUpPerProcessor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A short trace pays only for its own size: the peak resident memory of the
// whole dialogue run, in KiB.
void BM_ShortTraceDialoguePeakMemory(benchmark::State& state) {
  const std::string answers =
      "0\nshort.sac\nshort.out\nRESP.IU.COLA.00.BHZ\n2\n1\n3\n0.1 0.2 1 2\n";
  long peak = 0;
  for (auto _ : state) peak = run_instcor({}, answers, "/data").ru_maxrss;
  state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_ShortTraceDialoguePeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
