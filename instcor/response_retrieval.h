#pragma once
// The instrument response at the bins of the trace spectrum: the user names
// a RESP file, evalresp evaluates it at the bin frequencies 0, df, ..., fmax,
// awk copies evalresp's spectrum and the copy is read into r.
#include "freeform/fixed_text.h"
#include "specaid/specaid.h"

namespace instcor {

struct response_request {
  freeform::fixed_text<5> station;  // the first 5 characters of KSTNM
  freeform::fixed_text<4> channel;  // the first 4 characters of KCMPNM, before the mapping
  int year = 0;
  int jday = 0;
  int nhalf = 0;
  float fmax = 0;
  bool station_known = false;  // KSTNM is in the station table
};

// Fills r[0..nhalf), leaves r untouched (all zero) after "will not be
// used.", or ends the run.
void retrieve_response(const response_request& request, specaid::cfloat* r);

// "SPECTRA" or "SPECTRE" followed by the response file name from its fifth
// character on, cut to 70 characters.
freeform::fixed_text<70> response_spectrum_name(std::string_view prefix, const freeform::fixed_text<70>& resp);

}  // namespace instcor
