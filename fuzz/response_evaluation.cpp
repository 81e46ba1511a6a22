#include "fuzz/response_evaluation.h"

#include <optional>

#include "standins/evalresp/stage_evaluation.h"
#include "standins/evalresp/unit_conversion.h"

namespace fuzz {

using namespace standins::evalresp;

void evaluate_epochs(const std::vector<channel_epoch>& epochs) {
  const std::vector<double> f = {0.0, 0.01, 1.0, 5.0, 20.0};
  for (const channel_epoch& epoch : epochs) {
    try {
      std::vector<std::complex<double>> h = evaluate_response(epoch, f);
      uncovered_lists(epoch, f);
      check_sensitivity(epoch);
      int stage_number = 0;
      std::optional<input_units> units = parse_input_units(first_stage_input_units(epoch, stage_number));
      if (units) convert_units(h, f, *units, ground_motion::displacement);
    } catch (const evaluation_error&) {
    }
  }
}

}  // namespace fuzz
