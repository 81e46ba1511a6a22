#pragma once
// What the trace-file tests share: a scratch directory, the message file
// in SACAUX, and reading a trace in one call.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "traceio/sac.h"

struct trace_read {
  int nerr = 0;
  int count = -1;
  float begin = 0.0f;
  float interval = 0.0f;
  std::vector<float> samples;
};

class trace_test : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SACAUX", testsupport::sacaux_dir().c_str(), 1); }

  // Reads with room for `room` samples; the buffer is returned whole.
  static trace_read read_trace(const std::string& path, int maximum, int room = -1) {
    trace_read r;
    r.samples.assign(static_cast<std::size_t>(room < 0 ? maximum : room), 99.0f);
    traceio::rsac1(path, r.samples.data(), r.count, r.begin, r.interval, maximum, r.nerr);
    return r;
  }

  static float field(std::string_view name) {
    float v = 0;
    int nerr = 0;
    traceio::getfhv(name, v, nerr);
    return v;
  }
  static int int_field(std::string_view name) {
    int v = 0;
    int nerr = 0;
    traceio::getnhv(name, v, nerr);
    return v;
  }

  testsupport::temp_dir dir;
};

// The bytes of a file in the machine's byte order.
inline std::string machine_order_bytes(const testsupport::sac_bytes& file) {
  return file.bytes(std::endian::native == std::endian::big);
}
