/*
 * Replays the gathered lines in order, stream 1 through freeform and any other number to
 * descriptor 2.
 */
#include "epistamp/file_report.h"

#include "freeform/output.h"
#include "posixio/file_io.h"

namespace epistamp {

void file_report::write() const {
  for (const auto& [stream, text] : lines_) {
    if (stream == 1)
      freeform::write_out(text);
    else
      posixio::write_all(2, text);
  }
}

}  // namespace epistamp
