#include "tools/tracehdr/header_edit.h"

#include <cstring>

#include "geodesy/header_geometry.h"
#include "tools/tracehdr/read_failure.h"
#include "traceio/trace_rewrite.h"

namespace tracehdr {
namespace {

bool coordinates_changed(const traceio::header& before, const traceio::header& after) {
  using traceio::field;
  for (field f : {field::STLA, field::STLO, field::EVLA, field::EVLO, field::LCALDA})
    if (before.integer(f) != after.integer(f)) return true;
  return false;
}

}  // namespace

std::optional<std::string> edit_header(const std::string& name,
                                       const std::vector<traceio::field_change>& changes) {
  // Locked from the read to the rename: another rewriter waits its turn.
  traceio::trace_rewrite file(name);
  if (file.read_rest() != 0) return std::string(read_failure(file.error()));
  const traceio::header& read = file.trace().header;
  traceio::header h = read;
  std::string problem;
  for (const traceio::field_change& change : changes)
    if (!traceio::apply_field_change(change, h, problem)) return problem;
  if (coordinates_changed(read, h)) geodesy::fill_station_event_geometry(h);
  // The data sections stay as they are: a change of IFTYPE or LEVEN that
  // would call for another number of them is refused.
  if (traceio::data_sections(h) != traceio::data_sections(read))
    return std::string("the change would need another number of data sections");

  traceio::trace_write w = file.write(h, posixio::replace_mode::user_file);
  const int nerr = w.commit();
  if (nerr != 0) {
    std::string cause = nerr == traceio::err_cannot_create ? "cannot be replaced" : "write failed";
    if (w.system_error() != 0) cause += std::string(": ") + std::strerror(w.system_error());
    return cause;
  }
  posixio::sync_directory(w.directory());
  return std::nullopt;
}

}  // namespace tracehdr
