#pragma once
// The response evaluated in the process by the evaluator's own library, at
// the transform's bins, each value the one the evaluator's spectrum text
// would read back as: the outputs are those of the evalresp route, with no
// outside program and no spectrum file.
#include <cstddef>

#include "instcor/response_source.h"
#include "standins/evalresp/response_index.h"

namespace instcor {

class in_process_source final : public response_source {
 public:
  // found: the trace's channel epoch, as the response lookup found it;
  // threads: how many may evaluate it side by side.
  in_process_source(const standins::evalresp::found_response& found, std::size_t threads)
      : found_(found), threads_(threads) {}

  posixio::result<response_values> response_at(const response_query& query) const override;
  // Evaluated a few thousand bins at a time straight into r.
  posixio::result<response_written> response_into(const response_query& query,
                                                  std::span<specaid::cfloat> r) const override;

 private:
  const standins::evalresp::found_response& found_;
  std::size_t threads_;
};

}  // namespace instcor
