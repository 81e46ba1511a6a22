/*
 * Turns traces and their headers into figures: header fields become an identity, a unit and a
 * panel, which compose_trace_figure draws. A single trace gets its title from the header and,
 * unless it is a spectrum, its marks. Several traces stay in their files' own time, so one window
 * can serve them all. The samples are viewed and not copied, so they must outlive the call.
 */
#include "figures/trace_files.h"

#include <optional>

#include "figures/trace_figure.h"
#include "figures/units.h"
#include "freeform/fixed_text.h"

namespace figures {
namespace {

// A text field without its padding; nothing when undefined.
std::string text_of(const traceio::header& h, traceio::field f) {
  std::string text(freeform::without_padding(h.text(f)));
  return text == traceio::undefined_text ? std::string() : text;
}

std::optional<reference_time> reference_of(const traceio::header& h) {
  using traceio::field;
  // All six fields or nothing: with one of them undefined there is no start time to state, and the
  // title and time axis do without it.
  for (field f : {field::NZYEAR, field::NZJDAY, field::NZHOUR, field::NZMIN, field::NZSEC,
                  field::NZMSEC})
    if (h.is_undefined(f)) return std::nullopt;
  return reference_time{h.integer(field::NZYEAR), h.integer(field::NZJDAY),
                        h.integer(field::NZHOUR), h.integer(field::NZMIN),
                        h.integer(field::NZSEC),  h.integer(field::NZMSEC)};
}

// T0 .. T5 and A where defined, each with the name of its pick when the
// header gives one (KT0 .. KT5, KA).
std::vector<time_mark> picks_of(const traceio::header& h) {
  using traceio::field;
  // The order of this table is the order of the picks in the identity.
  struct pick_field {
    field time;
    field name;
    const char* label;
  };
  static constexpr pick_field fields[] = {
      {field::T0, field::KT0, "T0"}, {field::T1, field::KT1, "T1"}, {field::T2, field::KT2, "T2"},
      {field::T3, field::KT3, "T3"}, {field::T4, field::KT4, "T4"}, {field::T5, field::KT5, "T5"},
      {field::A, field::KA, "A"}};
  std::vector<time_mark> picks;
  for (const pick_field& f : fields) {
    // The time decides: a name whose time is undefined makes no mark.
    if (h.is_undefined(f.time)) continue;
    std::string name = text_of(h, f.name);
    picks.push_back({name.empty() ? f.label : std::string(f.label) + " " + name, h.real(f.time)});
  }
  return picks;
}

float begin_of(const traceio::header& h) {
  // Without B the first sample is taken to be at time zero.
  return h.is_undefined(traceio::field::B) ? 0.0f : h.real(traceio::field::B);
}

// The caller decides where the first sample lies on the axis. The x_label given is used for a
// seismogram only; a spectrum's stays empty, so compose_trace_figure supplies the frequency label.
trace_panel panel_of(const trace_file_view& file, double first_x, std::string x_label) {
  float delta = file.header->real(traceio::field::DELTA);
  trace_panel p;
  p.heading = file.name;
  p.series = {file.samples, first_x, delta};
  if (file.spectrum) {
    p.kind = trace_kind::spectrum;
    p.y_label = "Amplitude";
  } else {
    p.x_label = std::move(x_label);
    p.y_label = amplitude_label(unit_of(*file.header));
  }
  return p;
}

}  // namespace

trace_identity identity_of(const traceio::header& h) {
  using traceio::field;
  trace_identity id;
  id.network = text_of(h, field::KNETWK);
  id.station = text_of(h, field::KSTNM);
  id.location = text_of(h, field::KHOLE);
  id.channel = text_of(h, field::KCMPNM);
  id.reference = reference_of(h);
  if (!h.is_undefined(field::O)) id.origin = h.real(field::O);
  id.event_name = text_of(h, field::KEVNM);
  id.picks = picks_of(h);
  return id;
}

std::string unit_of(const traceio::header& h) {
  // An empty optional equals none of the names compared below, so a defined code without a name
  // reaches the last line and is shown as its number.
  std::optional<std::string_view> idep = h.enum_name(traceio::field::IDEP);
  // A raw record leaves its quantity unknown: it is in counts.
  if (h.is_undefined(traceio::field::IDEP) || idep == "IUNKN") return "counts";
  if (idep == "IDISP") return "nm";
  if (idep == "IVEL") return "nm/s";
  if (idep == "IACC") return "nm/s²";
  if (idep == "IVOLTS") return "V";
  return idep ? std::string(*idep) : std::to_string(h.code(traceio::field::IDEP));
}

std::string trace_file_figure(const trace_file_view& file) {
  trace_identity id = identity_of(*file.header);
  float begin = begin_of(*file.header);
  time_axis time = time_axis_for(id, begin);
  trace_figure figure{figure_title(id, begin, file.name), {panel_of(file, time.first_x, time.label)}};
  if (!file.spectrum) {
    figure.panels.back().marked = id;
    // This must be the axis whose first_x placed the series, or the picks would be shifted against
    // the trace.
    figure.panels.back().marked_axis = time;
  }
  return compose_trace_figure(figure);
}

std::string trace_files_figure(std::string_view title, std::span<const trace_file_view> files,
                               std::optional<axis_scale> window) {
  trace_figure figure{std::string(title), {}};
  for (const trace_file_view& file : files) {
    // Each series starts at its own B: traces with B at 5 and 8 begin three seconds apart under a
    // shared window.
    figure.panels.push_back(panel_of(file, begin_of(*file.header), "Time (s)"));
    figure.panels.back().x_window = window;
  }
  return compose_trace_figure(figure);
}

bool write_trace_file_figure(const std::string& path, const trace_file_view& file) {
  return write_figure(path, trace_file_figure(file));
}

}  // namespace figures
