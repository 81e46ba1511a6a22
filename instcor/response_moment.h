#pragma once
// The moment of a trace's first sample as a response epoch is chosen by:
// the header's reference time plus B, to the tenth of a millisecond. The
// evalresp route hands it over as the day and "-t HH:MM:SS.FFFF"; the
// in-process route reads that same text back, so that both choose alike.
#include <string>

#include "instcor/response_source.h"
#include "standins/evalresp/response_model.h"

namespace instcor {

struct response_moment {
  int year = 0;
  int jday = 0;
  std::string time_of_day;  // "HH:MM:SS" and ".FFFF" when the second has a fraction
  standins::evalresp::epoch_time epoch() const;
};

response_moment moment_of(const first_sample_time& time);

}  // namespace instcor
