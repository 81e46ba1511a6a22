// The correction as a library: a request in, a result or a failure out,
// with the response from any source and nothing of the process changed, so
// that traces can be corrected side by side in threads.
#include "instcor/correct.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <complex>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "instcor/response_source.h"
#include "instcor/work_arrays.h"
#include "tests/instcor/instcor_fixture.h"
#include "tests/support/test_support.h"
#include "traceio/sac.h"

namespace {

using instcor_test::cosine;
using instcor_test::cosines;
namespace ts = testsupport;

constexpr float delta = 0.05f;

// A response evaluated in the process: flat at the gain, or failing as an
// evaluator would. It keeps the last query it was asked.
class flat_response final : public instcor::response_source {
 public:
  // A gain of zero does not mean a zero response: it selects the failure branch of response_at.
  explicit flat_response(float gain) : gain_(gain) {}
  // The method is const and is called from several threads at once in one of the tests, so
  // recording the query is guarded by the mutex. The lock ends before the values are built, and
  // nothing after it changes the object.
  posixio::result<instcor::response_values> response_at(const instcor::response_query& q) const override {
    {
      std::lock_guard lock(mutex_);
      last_ = q;
    }
    // The first text is the program's message and the last is the evaluator's own words; the two
    // have to reach the caller as separate fields.
    if (gain_ == 0.0f) return posixio::failure{"instcor: the evaluator failed", posixio::exit_status::failure,
                                              "evalresp: no channel BHZ in the file"};
    instcor::response_values v;
    // A source must give one value for each bin it was asked for, so the size comes from the
    // query.
    v.r.assign(static_cast<std::size_t>(q.bins), specaid::cfloat(gain_, 0.0f));
    return v;
  }
  // The query is copied out under the lock. After calls from several threads it is whichever was
  // recorded last, so it is only meaningful after a single correction.
  instcor::response_query last() const {
    std::lock_guard lock(mutex_);
    return last_;
  }

 private:
  float gain_;
  // Both are mutable because response_at is const but still has to record what it was asked.
  mutable std::mutex mutex_;
  mutable instcor::response_query last_;
};

// The header gets distinct, known values for the begin time, the origin and the channel codes, so
// that a test can tell which field of the query came from where.
traceio::trace trace_of(const std::vector<float>& samples, const std::string& station) {
  traceio::trace t;
  t.header = traceio::fresh_trace_header(static_cast<int>(samples.size()), 12.5f, delta);
  using traceio::field;
  t.header.set_text(field::KNETWK, "IU");
  t.header.set_text(field::KSTNM, station);
  t.header.set_text(field::KHOLE, "00");
  t.header.set_text(field::KCMPNM, "BHZ");
  for (auto [f, v] : {std::pair{field::NZYEAR, 2020}, std::pair{field::NZJDAY, 123}, std::pair{field::NZHOUR, 1},
                      std::pair{field::NZMIN, 2}, std::pair{field::NZSEC, 3}, std::pair{field::NZMSEC, 4}})
    t.header.set_integer(f, v);
  t.samples = samples;
  return t;
}

class Correct : public testing::Test {
 protected:
  // The request keeps a pointer to the source, which must therefore outlive it. The station
  // doubles as the user, the suffix of the spectrum files, so requests for different stations can
  // share one scratch directory without overwriting each other.
  instcor::correction_request request(const std::vector<float>& samples, const instcor::response_source& source,
                                      const std::string& station = "ANMO") const {
    instcor::correction_request r;
    r.trace = trace_of(samples, station);
    r.trace_name = station + ".sac";
    r.response = &source;
    r.response_file = "RESP.IU." + station + ".00.BHZ";
    r.band = std::array<float, 4>{0.1f, 0.2f, 4.0f, 5.0f};
    r.scratch_directory = dir.path() + "/";
    r.user = station;
    return r;
  }

  // The test framework builds a new fixture for each test, so each has a directory of its own and
  // no file of one test can satisfy another.
  ts::temp_dir dir;
  const std::vector<cosine> ground = {{1000.0, 0.4, 0.3}, {400.0, 1.1, 1.1}};
};

TEST_F(Correct, AsksTheSourceForTheChannelAtTheBinsAndGivesTheOutputTrace) {
  const flat_response source(1e9f);
  const auto samples = cosines(ground, 1000, delta);
  // The unqualified call finds instcor::correct through the namespace of its argument's type.
  const instcor::correction_outcome outcome = correct(request(samples, source));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;

  const instcor::response_query q = source.last();
  EXPECT_EQ(q.channel.network, "IU");
  EXPECT_EQ(q.channel.station, "ANMO");
  EXPECT_EQ(q.channel.location, "00");
  EXPECT_EQ(q.channel.channel, "BHZ");
  EXPECT_EQ(q.time.year, 2020);
  EXPECT_EQ(q.time.jday, 123);
  EXPECT_EQ(q.time.millisecond, 4);
  EXPECT_EQ(q.time.begin, 12.5f);
  // The 1000 samples are extended to 1024, whose real transform has 1024 / 2 + 1 = 513 bins; the
  // last of them lies at 1 / (2 * 0.05) = 10 Hz.
  EXPECT_EQ(q.bins, 513);
  EXPECT_EQ(q.fmax, 10.0f);
  EXPECT_EQ(q.response_file, "RESP.IU.ANMO.00.BHZ");

  using traceio::field;
  const traceio::trace& out = outcome->output;
  EXPECT_EQ(out.samples.size(), 1000u);
  EXPECT_EQ(out.header.integer(field::NPTS), 1000);
  EXPECT_EQ(out.header.enum_name(field::IDEP), std::optional<std::string_view>("IVEL"));
  EXPECT_EQ(outcome->band, (std::array<float, 4>{0.1f, 0.2f, 4.0f, 5.0f}));
  // T9 holds the top corner of the band, so the header of the output tells which band was used.
  EXPECT_EQ(out.header.real(field::T9), 5.0f);
  // The peak is recomputed from the samples as they were returned, so a peak taken before the cut
  // to 1000 samples could not hide a difference.
  float peak = 0;
  for (float v : out.samples) peak = std::max(peak, std::abs(v));
  EXPECT_EQ(outcome->peak, peak);
  // A gain of 1e9 counts per m/s undoes the scale to nm/s inside the band,
  // to within a per mille of the trace's amplitude of 1400.
  for (std::size_t i = 200; i < 800; ++i) ASSERT_NEAR(out.samples[i], samples[i], 5.0f) << i;
  EXPECT_TRUE(outcome->warnings.empty());
  for (const char* prefix : {"specd.", "specr.", "spec."})
    EXPECT_TRUE(ts::file_exists(dir.file(std::string(prefix) + "ANMO"))) << prefix;
}

TEST_F(Correct, FailureOfTheSourceIsTheOutcomeWithTheEvaluatorsWords) {
  const flat_response failing(0.0f);
  instcor::correction_request r = request(cosines(ground, 100, delta), failing);
  // An output path is set so that there is something a failed correction could have left behind.
  r.output_path = dir.file("out.sac");
  const instcor::correction_outcome outcome = correct(r);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message, "instcor: the evaluator failed");
  EXPECT_EQ(outcome.error().detail, "evalresp: no channel BHZ in the file");
  EXPECT_FALSE(ts::file_exists(dir.file("out.sac")));
}

// Without a band the correction chooses one itself. A flat response makes that choice doubtful,
// which must not fail the correction: the remark comes back in the result for the caller to show.
TEST_F(Correct, AutomaticBandOfASuspectResponseIsAWarningValue) {
  const flat_response flat(1500.0f);
  instcor::correction_request r = request(cosines(ground, 256, delta), flat);
  r.band.reset();
  const instcor::correction_outcome outcome = correct(r);
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  EXPECT_EQ(outcome->warnings,
            std::vector<std::string>{"the automatic band is not reliable: the response is not well-behaved"});
}

// Each request is corrected once alone and once beside the others, and the samples must be equal
// to the bit. The working directory and the header kept in memory by traceio belong to the whole
// process, so they are compared before and after.
TEST_F(Correct, TracesCorrectedInThreadsGiveWhatEachGivesAloneAndLeaveTheProcessAsItWas) {
  const flat_response source(1e9f);
  constexpr int traces = 8;
  std::vector<instcor::correction_request> requests;
  for (int i = 0; i < traces; ++i) {
    std::string station(1, 'S');
    station += std::to_string(i);
    requests.push_back(request(cosines(ground, 500 + 111 * i, delta), source, station));
  }
  std::vector<std::vector<float>> alone;
  // The requests are passed as constants, so their samples are still there for the second round.
  for (const auto& r : requests) {
    const auto outcome = correct(r);
    ASSERT_TRUE(outcome.ok());
    alone.push_back(outcome->output.samples);
  }
  const traceio::header in_memory = traceio::current_header();
  char before[PATH_MAX];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);

  // The vector has its full size before the threads start, so each thread writes only its own
  // element and none needs a lock. A failed correction leaves its element empty, which then
  // differs from the result obtained alone.
  std::vector<std::vector<float>> together(traces);
  std::vector<std::thread> threads;
  for (int i = 0; i < traces; ++i)
    threads.emplace_back([&, i] {
      const auto outcome = correct(requests[static_cast<std::size_t>(i)]);
      if (outcome.ok()) together[static_cast<std::size_t>(i)] = outcome->output.samples;
    });
  // The results are read only after each thread has been joined.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < traces; ++i) EXPECT_EQ(together[static_cast<std::size_t>(i)], alone[static_cast<std::size_t>(i)]);

  char after[PATH_MAX];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);
  EXPECT_TRUE(traceio::current_header() == in_memory);
}

// Samples handed over give the same output bits as samples copied, for
// either direction, and the amplitude spectra are written only when asked.
TEST_F(Correct, SamplesHandedOverGiveTheCopiedRunsBitsAndSpectraComeOnlyWhenAsked) {
  const flat_response source(1e9f);
  for (const auto direction : {instcor::correction_direction::deconvolve, instcor::correction_direction::convolve}) {
    SCOPED_TRACE(direction == instcor::correction_direction::convolve ? "convolve" : "deconvolve");
    // This request stays intact through the first run, since it is passed as an lvalue, and serves
    // as the pattern for the two that follow.
    instcor::correction_request copied = request(cosines(ground, 1000, delta), source);
    copied.direction = direction;
    const auto kept = correct(copied);
    ASSERT_TRUE(kept.ok()) << kept.error().message;
    std::vector<std::string> spectra;
    for (const char* prefix : {"specd.", "specr.", "spec."}) {
      // Each spectrum is read and then removed, so the files compared after the second run must
      // have been written by that run.
      spectra.push_back(ts::read_file(dir.file(std::string(prefix) + "ANMO")));
      std::remove(dir.file(std::string(prefix) + "ANMO").c_str());
    }

    instcor::correction_request handed = copied;
    // Moving the request lets the correction work in the caller's samples; the output, the peak
    // and the spectrum files must not show the difference.
    const auto taken = correct(std::move(handed));
    ASSERT_TRUE(taken.ok()) << taken.error().message;
    EXPECT_TRUE(taken->output.samples == kept->output.samples);
    EXPECT_EQ(taken->peak, kept->peak);
    std::size_t i = 0;
    for (const char* prefix : {"specd.", "specr.", "spec."})
      EXPECT_TRUE(ts::read_file(dir.file(std::string(prefix) + "ANMO")) == spectra[i++]) << prefix;

    instcor::correction_request quiet = copied;
    quiet.write_amplitude_spectra = false;
    // A user name of its own keeps the files of the earlier runs from being mistaken for files of
    // this one.
    quiet.user = "QUIET";
    const auto unwritten = correct(std::move(quiet));
    ASSERT_TRUE(unwritten.ok());
    EXPECT_TRUE(unwritten->output.samples == kept->output.samples);
    for (const char* prefix : {"specd.", "specr.", "spec."})
      EXPECT_FALSE(ts::file_exists(dir.file(std::string(prefix) + "QUIET"))) << prefix;
  }
}

// Flat at 1e9 counts per m/s but for a few bins (array index: value).
class notched_response final : public instcor::response_source {
 public:
  // Each index must be below the number of bins in the query, since the value is stored without a
  // check.
  explicit notched_response(std::vector<std::pair<int, specaid::cfloat>> bins) : bins_(std::move(bins)) {}
  posixio::result<instcor::response_values> response_at(const instcor::response_query& q) const override {
    instcor::response_values v;
    v.r.assign(static_cast<std::size_t>(q.bins), specaid::cfloat(1e9f, 0.0f));
    for (auto [k, value] : bins_) v.r[static_cast<std::size_t>(k)] = value;
    return v;
  }

 private:
  std::vector<std::pair<int, specaid::cfloat>> bins_;
};

// 1024 samples at 0.05 s: bin k lies at k / 51.2 Hz, and a cosine on a bin
// is one line of the spectrum. Bin 64 (1.25 Hz) is notched; bin 100
// (1.953125 Hz) lies just above a level 40 dB below the peak of 1e9.
TEST_F(Correct, WaterLevelRaisesTheNotchToItsLevelAndKeepsItsPhase) {
  const double df = 1.0 / (1024 * 0.05);
  // Both frequencies, 1.25 and 1.953125 Hz, lie between the inner corners 0.2 and 4 Hz, so the
  // band leaves the two cosines alone and only the response changes them.
  const std::vector<cosine> ground = {{1.0, 64 * df, 0.0}, {100.0, 100 * df, 0.0}};
  const auto samples = cosines(ground, 1024, delta);
  // At 1.1e7 this bin is just above the level of 1e7, so it must be left as it is: its cosine is
  // multiplied by 1e9 / 1.1e7 = 90.9 in all three cases.
  const specaid::cfloat above_level(0.011e9f, 0.0f);
  struct Case {
    const char* name;
    // Deconvolution divides by this value, so a phase of 0.7 in the response comes out as a shift
    // of -0.7. A bin of zero has no phase to keep and gives no shift.
    specaid::cfloat notch;
    std::optional<float> db;
    double notch_gain;   // what the notch's cosine comes out multiplied by
    double notch_shift;  // and shifted by, in radians
  } cases[] = {
      // 1e9 10^(-40/20) = 1e7: the notch of 1e5 is raised to 1e7 with its phase.
      {"deep notch", std::polar(1e5f, 0.7f), 40.0f, 1e9 / 1e7, -0.7},
      {"no response at all", specaid::cfloat(0.0f, 0.0f), 40.0f, 1e9 / 1e7, 0.0},
      {"off", std::polar(1e5f, 0.7f), std::nullopt, 1e9 / 1e5, -0.7},
  };
  for (const Case& c : cases) {
    const notched_response source({{64, c.notch}, {100, above_level}});
    instcor::correction_request r = request(samples, source);
    r.water_level_db = c.db;
    const instcor::correction_outcome outcome = correct(r);
    ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.error().message;
    // With the water level the notch's cosine of amplitude 1 comes out at 1e9 / 1e7 = 100; without
    // it, at 1e9 / 1e5 = 10000. The other cosine comes out at about 9091 either way.
    const std::vector<cosine> expected_parts = {{c.notch_gain, 64 * df, c.notch_shift},
                                                {100.0 * 1e9 / 0.011e9, 100 * df, 0.0}};
    const auto expected = cosines(expected_parts, 1024, delta);
    // The tolerance is relative to the largest expected sample, because the size of the output
    // differs between the cases.
    EXPECT_LT(instcor_test::largest_difference(outcome->output.samples, expected),
              2e-4 * instcor_test::largest_value(expected))
        << c.name;
    EXPECT_TRUE(outcome->warnings.empty()) << c.name;
  }
}

TEST_F(Correct, BinWithoutResponseInTheBandIsAWarningWithoutWaterLevel) {
  // Bin 64 of 1024 samples lies at 1.25 Hz, inside the band, and is the single frequency the
  // warning counts. The correction still succeeds, whereas with a water level the same empty bin
  // brings no warning.
  const notched_response source({{64, specaid::cfloat(0.0f, 0.0f)}});
  const instcor::correction_outcome outcome = correct(request(cosines(ground, 1024, delta), source));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  EXPECT_EQ(outcome->warnings, std::vector<std::string>{"response function is not well-behaved. edges found are "
                                                        "not reliable. (no response at 1 of the band's frequencies)"});
}

TEST_F(Correct, TraceBeyondTheCapacityIsRefused) {
  const flat_response source(1e9f);
  // The header is made for no samples and the vector is enlarged afterwards to 2^24 + 1, so the
  // number in the message can only come from the samples themselves.
  instcor::correction_request r = request({}, source);
  r.trace.samples.resize(instcor::capacity + 1);
  const auto outcome = correct(r);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message,
            "instcor: ANMO.sac holds 16777217 samples, more than the 16777216 a correction takes");
}

}  // namespace
