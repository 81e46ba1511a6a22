#pragma once
// The instrument response at the bins of the trace spectrum: the user names
// a RESP file, evalresp evaluates it at the bin frequencies 0, df, ..., fmax,
// awk copies evalresp's spectrum and the copy is read into r.
#include <string>
#include <string_view>

#include "freeform/fixed_text.h"
#include "freeform/line_reader.h"
#include "specaid/specaid.h"

namespace instcor {

struct response_request {
  freeform::fixed_text<5> station;  // the first 5 characters of KSTNM
  freeform::fixed_text<4> channel;  // the first 4 characters of KCMPNM, before the mapping
  int year = 0;                     // NZYEAR
  int jday = 0;                     // NZJDAY, day of year
  int nhalf = 0;                    // bins from 0 Hz to the Nyquist frequency
  float fmax = 0;                   // Nyquist frequency, Hz
  bool station_known = false;  // KSTNM is in the station table
};

// Fills r[0..nhalf) with the response, or with zeros after "will not be
// used.", or ends the run: a response file that exists but cannot be read,
// an evaluation or copy that fails, end it with exit status 1 and one line
// on the error stream. The spectrum and copy files of an earlier run are
// removed before evalresp starts, and the copy is put in place whole.
void retrieve_response(const response_request& request, specaid::cfloat* r);

// "SPECTRA" or "SPECTRE" followed by the last component of the response
// file name (the whole name when it has no directory part) from its fifth
// character on, cut to 70 characters. evalresp writes its spectrum in the
// working directory, wherever the response file lies.
freeform::fixed_text<70> response_spectrum_name(std::string_view prefix, const freeform::fixed_text<70>& resp);

// The copy of evalresp's complex spectrum: one record (line) per frequency
// bin, holding the frequency in Hz, the real part and the imaginary part,
// read free-form (freeform/grammar.h). Record k belongs to bin k; the
// frequency is not used, nor anything after the third number.
struct records_outcome {
  enum kind { ok, too_few, not_three_numbers } result = ok;
  int record = 0;  // 1-based record where reading failed
};

// Fills r[0..count) from the next count records of the lines, straight
// from the reader's buffer in one pass; a read that fails reads as the end.
records_outcome parse_response_records(freeform::line_reader& lines, int count, specaid::cfloat* r);

// Reads the file and parses it; a file that cannot be opened or read, has
// too few records or a record without three numbers ends the run with an
// input error.
void read_response_records(const std::string& path, int count, specaid::cfloat* r);

}  // namespace instcor
