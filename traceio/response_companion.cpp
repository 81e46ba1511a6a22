/*
 * Judges a file by the start of its name, without the directory, and opens it only when that
 * matches, so ordinary traces cost no extra read.
 */
#include "traceio/response_companion.h"

#include <filesystem>

#include "traceio/errors.h"
#include "traceio/trace.h"

namespace traceio {

bool is_response_companion(const std::string& name) {
  const std::string file = std::filesystem::path(name).filename().string();
  bool companion = false;
  for (const char* prefix : {"RESP.", "SPECTRA.", "SPECTRE.", "AMP.", "PHASE."})
    companion = companion || file.starts_with(prefix);
  if (!companion) return false;
  // A file that cannot be opened gives another number, so it is not passed over as a companion.
  const int error = read_header(name).error();
  return error == err_not_sac || error == err_short_file;
}

}  // namespace traceio
