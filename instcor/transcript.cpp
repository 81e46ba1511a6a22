#include "instcor/transcript.h"

#include <cstdio>

#include "posixio/file_io.h"

namespace instcor {

void terminal_transcript::out(std::string_view text) { freeform::write_out(text); }

// After what the dialogue has written so far.
void terminal_transcript::err(std::string_view lines) {
  std::fflush(stdout);
  posixio::write_all(2, lines);
}

}  // namespace instcor
