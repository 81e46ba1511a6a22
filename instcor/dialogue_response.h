#pragma once
// The dialogue's way to the response: it asks for the response file and
// takes it through evalresp in the working directory. A file that does not
// exist is asked about (continue?); for a station the table does not know
// the run goes on without a response, for one it knows there is no other
// source and the run ends.
#include "instcor/evalresp_source.h"

namespace instcor {

class dialogue_response final : public response_source {
 public:
  posixio::result<response_values> response_at(const response_query& query) const override;

 private:
  evalresp_source evalresp_{"", false};
};

}  // namespace instcor
