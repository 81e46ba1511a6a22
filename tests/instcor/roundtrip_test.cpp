// A physical round trip: ground displacement in nm through a seismometer
// (convolution) and back (deconvolution with typed band edges) gives the
// ground motion again, tapered at the band's edges and cut outside it.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/instcor/instcor_fixture.h"

namespace {

using namespace instcor_test;

constexpr float delta = 0.05f;
constexpr double df = 0.01953125;  // 1 / (1024 * 0.05)

class RoundTrip : public InstcorRun {};

TEST_F(RoundTrip, DeconvolutionRecoversDisplacementAndVelocity) {
  const response_model seismometer = seismometer_response(1500.0, 2 * M_PI * 0.2);
  evalresp_double d;
  d.response = seismometer;
  install_evalresp(d);
  ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");

  // Typed edges 0.1 0.2 4 5 Hz are the bins 7, 12, 205, 257 (1-based).
  const std::vector<cosine> clean = {
      {1000.0, 20 * df, 0.3}, {400.0, 57 * df, 1.1}, {250.0, 130 * df, -2.0}};
  const cosine in_taper = {300.0, 8 * df, 0.7};    // bin 9 of the low taper
  const cosine below_band = {200.0, 2 * df, 0.2};  // bin 3: cut
  std::vector<cosine> ground = clean;
  ground.push_back(in_taper);
  ground.push_back(below_band);
  trace(cosines(ground, 1024, delta), delta).write(in_work("ground.sac"));

  auto convolved = run("0\nground.sac\ncounts.sac\nRESP.IU.ANMO..BHZ\n1\n");
  ASSERT_EQ(convolved.status, 0) << convolved.err;

  const float theta = static_cast<float>(9 - 7) * 3.14159f / static_cast<float>(12 - 7);
  std::vector<cosine> recovered = clean;
  recovered.push_back({in_taper.amplitude * ((1.0f - std::cos(theta)) / 2.0f), in_taper.frequency,
                       in_taper.phase});

  struct Case {
    const char* unit_answer;
    const char* output;
    int idep;
    std::vector<cosine> motion;
  } cases[] = {
      {"2", "nm.sac", 6, recovered},
      {"1", "nms.sac", 7, filtered(recovered, constant_at, constant_response(1.0), 1.0)},
  };
  for (const auto& c : cases) {
    auto r = run("0\ncounts.sac\n" + std::string(c.output) + "\nRESP.IU.ANMO..BHZ\n2\n" +
                 c.unit_answer + "\n3\n0.1 0.2 4 5\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = ts::read_file(in_work(c.output));
    EXPECT_EQ(ts::int_at(out, 4 * ts::word::IDEP), c.idep);
    const auto expected = cosines(c.motion, 1024, delta);
    EXPECT_LT(largest_difference(ts::samples_of(out), expected), 1e-5 * largest_value(expected))
        << c.output;
  }
}

}  // namespace
