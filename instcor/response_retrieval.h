#pragma once
// The files of the evalresp route (evalresp_source.h): evalresp evaluates a
// RESP file at the bin frequencies 0, df, ..., fmax into its spectrum file,
// awk copies that file and the copy is read into r as awk writes it.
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

// The records of a copy as its text arrives in blocks, split into lines as
// the reader splits them, parsed as parse_response_records parses them.
class response_record_stream {
 public:
  response_record_stream(int count, specaid::cfloat* r) : count_(count), r_(r), done_(count <= 0) {}
  void feed(const char* bytes, std::size_t size);
  // After the last block.
  records_outcome finish();

 private:
  void take_line(std::string_view line);

  int count_;
  specaid::cfloat* r_;
  int records_ = 0;
  records_outcome fault_;
  bool done_;             // every record read, or a fault met
  std::string partial_;   // the start of a line that a later block ends
};

// The input error of an outcome that is not ok, as the dialogue reports it.
posixio::status records_status(const records_outcome& outcome, const std::string& shown, int count);

}  // namespace instcor
