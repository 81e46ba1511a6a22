#pragma once
// The copy of evalresp's complex spectrum: one record (line) per frequency
// bin, holding the frequency in Hz, the real part and the imaginary part,
// read free-form. Record k belongs to bin k; the frequency is not used.
#include <string>
#include <string_view>

#include "specaid/specaid.h"

namespace instcor {

struct records_outcome {
  enum kind { ok, too_few, not_three_numbers } result = ok;
  int record = 0;  // 1-based record where reading failed
};

// Fills r[0..count) from the first count records of text.
records_outcome parse_response_records(std::string_view text, int count, specaid::cfloat* r);

// Reads the file and parses it; a file that cannot be opened, has too few
// records or a record without three numbers ends the run with an input error.
void read_response_records(const std::string& path, int count, specaid::cfloat* r);

}  // namespace instcor
