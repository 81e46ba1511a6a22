/*
 * Evaluates the response at the transform's bins within the process, either into a new vector or
 * straight into the caller's span. Both ways first settle the highest frequency and log where the
 * response comes from, then evaluate inside a wrapper that turns the evaluator's own errors into
 * failures. The evaluator's warnings travel back with the result.
 */
#include "instcor/in_process_source.h"

#include <new>
#include <stdexcept>

#include "freeform/output.h"
#include "instcor/transcript.h"
#include "standins/evalresp/bin_evaluation.h"
#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/response_error.h"

namespace instcor {

namespace {

posixio::failure failed(std::string line) { return {std::move(line), posixio::exit_status::failure, {}}; }

namespace er = standins::evalresp;

// The highest frequency as the evaluator reads it from its command line.
posixio::result<double> evaluator_fmax(const er::found_response& found, const response_query& query) {
  // The frequency goes through its printed text and back, so any rounding in that text carries
  // over into the evaluation.
  const std::optional<double> fmax = er::frequency_from_text(freeform::format_real(query.fmax));
  if (!fmax) return failed("instcor: " + found.file + ": the highest frequency " +
                           freeform::format_real(query.fmax) + " Hz is no frequency");
  // The log may be null. The line comes after the frequency check, so a refused frequency leaves
  // no word of an evaluation.
  if (query.log != nullptr)
    query.log->say("response of " + found.epoch.network + "." + found.epoch.station + "." +
                   found.epoch.location + "." + found.epoch.channel + " from " + found.file +
                   ", evaluated in the process");
  return *fmax;
}

// The evaluator's failures as the correction reports them.
template <typename Result, typename Evaluation>
posixio::result<Result> evaluated(Evaluation evaluation) {
  try {
    return evaluation();
  } catch (const er::response_error& e) {
    return failed("instcor: " + std::string(e.what()));
  } catch (const std::length_error&) {
    // A container asked for more than its maximum size counts as memory running out, not as a
    // fault of the response file.
    throw std::bad_alloc();
  }
}

}  // namespace

posixio::result<response_values> in_process_source::response_at(const response_query& query) const {
  const posixio::result<double> fmax = evaluator_fmax(found_, query);
  if (!fmax.ok()) return fmax.error();
  return evaluated<response_values>([&] {
    er::bins_response bins = er::evaluate_at_bins(found_, query.bins, *fmax, er::ground_motion::velocity);
    response_values values;
    values.r.assign(bins.values.begin(), bins.values.end());
    values.warnings = std::move(bins.warnings);
    return values;
  });
}

posixio::result<response_written> in_process_source::response_into(const response_query& query,
                                                                   std::span<specaid::cfloat> r) const {
  // A span shorter than the bins goes to the base class instead. This has to come before the
  // evaluation, which gets only a pointer and cannot see where r ends.
  if (r.size() < static_cast<std::size_t>(query.bins)) return response_source::response_into(query, r);
  const posixio::result<double> fmax = evaluator_fmax(found_, query);
  if (!fmax.ok()) return fmax.error();
  return evaluated<response_written>([&] {
    std::vector<std::string> warnings =
        er::evaluate_at_bins_into(found_, query.bins, *fmax, er::ground_motion::velocity, r.data(), threads_);
    return response_written{static_cast<std::size_t>(query.bins), std::move(warnings)};
  });
}

}  // namespace instcor
