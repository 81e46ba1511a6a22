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

}  // namespace

posixio::result<response_values> in_process_source::response_at(const response_query& query) const {
  namespace er = standins::evalresp;
  // The highest frequency as the evaluator reads it from its command line.
  const std::optional<double> fmax = er::frequency_from_text(freeform::format_real(query.fmax));
  if (!fmax) return failed("instcor: " + found_.file + ": the highest frequency " +
                           freeform::format_real(query.fmax) + " Hz is no frequency");
  if (query.log != nullptr)
    query.log->say("response of " + found_.epoch.network + "." + found_.epoch.station + "." +
                   found_.epoch.location + "." + found_.epoch.channel + " from " + found_.file +
                   ", evaluated in the process");
  try {
    er::bins_response evaluated = er::evaluate_at_bins(found_, query.bins, *fmax, er::ground_motion::velocity);
    response_values values;
    values.r.assign(evaluated.values.begin(), evaluated.values.end());
    values.warnings = std::move(evaluated.warnings);
    return values;
  } catch (const er::response_error& e) {
    return failed("instcor: " + std::string(e.what()));
  } catch (const std::length_error&) {
    throw std::bad_alloc();
  }
}

}  // namespace instcor
