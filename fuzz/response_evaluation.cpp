/*
 * Evaluates each epoch at fixed frequencies in three ground motion units, then once at bins in
 * velocity. A response_error that carries a reason ends only that evaluation, while a value that
 * is not finite or an empty reason aborts.
 */
#include "fuzz/response_evaluation.h"

#include <cmath>
#include <cstdlib>

#include "standins/evalresp/responses.h"

namespace fuzz {

using namespace standins::evalresp;

namespace {

bool finite(std::complex<double> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }
bool finite(std::complex<float> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

void evaluate_at_frequencies(const channel_epoch& epoch, ground_motion units) {
  // At zero frequency a pole at the origin would divide by zero, so this entry tests the refusal
  // as well as the values.
  const std::vector<double> f = {0.0, 0.01, 1.0, 5.0, 20.0};
  try {
    for (const std::complex<double>& h : evaluate_channel("fuzz", epoch, f, units).values)
      if (!finite(h)) std::abort();
  } catch (const response_error& e) {
    if (e.reason.empty()) std::abort();
  }
}

void evaluate_bins(const channel_epoch& epoch) {
  try {
    for (const std::complex<float>& h : evaluate_at_bins({"fuzz", epoch, {}}, 33, 10.0, ground_motion::velocity).values)
      if (!finite(h)) std::abort();
  } catch (const response_error& e) {
    if (e.reason.empty()) std::abort();
  }
}

}  // namespace

void evaluate_epochs(const std::vector<channel_epoch>& epochs) {
  for (const channel_epoch& epoch : epochs) {
    for (ground_motion units : {ground_motion::displacement, ground_motion::velocity, ground_motion::acceleration})
      evaluate_at_frequencies(epoch, units);
    evaluate_bins(epoch);
  }
}

}  // namespace fuzz
