#pragma once
// The files of the evalresp route (evalresp_source.h): evalresp evaluates a
// RESP file at the bin frequencies 0, df, ..., fmax into its spectrum file,
// awk copies that file and the copy is read into r.
#include <string>
#include <string_view>

#include "freeform/fixed_text.h"
#include "freeform/line_reader.h"
#include "posixio/failure.h"
#include "specaid/specaid.h"

namespace instcor {

// "SPECTRA" or "SPECTRE" followed by the last component of the response
// file name (the whole name when it has no directory part) from its fifth
// character on, cut to 70 characters. evalresp writes its spectrum in its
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
// too few records or a record without three numbers is an input error
// (shown under the name the dialogue knows the copy by).
posixio::status read_response_records(const std::string& path, const std::string& shown, int count,
                                      specaid::cfloat* r);

}  // namespace instcor
