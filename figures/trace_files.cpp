#include "figures/trace_files.h"

#include <bit>
#include <cstdint>
#include <optional>

#include "figures/trace_figure.h"
#include "figures/units.h"

namespace figures {
namespace {

constexpr std::int32_t undefined_int = -12345;
constexpr float undefined_real = -12345.0f;

std::uint32_t word_of(const traceio::header& h, std::string_view field) {
  return h.words[static_cast<std::size_t>(traceio::find_field(field)->word)];
}

float real_of(const traceio::header& h, std::string_view field) {
  return std::bit_cast<float>(word_of(h, field));
}

std::int32_t int_of(const traceio::header& h, std::string_view field) {
  return static_cast<std::int32_t>(word_of(h, field));
}

// A text field without its padding; nothing when undefined.
std::string text_of(const traceio::header& h, std::string_view field) {
  traceio::field_info f = *traceio::find_field(field);
  std::string text(reinterpret_cast<const char*>(h.words.data()) + f.word * 4,
                   static_cast<std::size_t>(f.length));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text == "-12345" ? std::string() : text;
}

std::optional<reference_time> reference_of(const traceio::header& h) {
  reference_time r{int_of(h, "NZYEAR"), int_of(h, "NZJDAY"), int_of(h, "NZHOUR"),
                   int_of(h, "NZMIN"),  int_of(h, "NZSEC"),  int_of(h, "NZMSEC")};
  for (int v : {r.year, r.day_of_year, r.hour, r.minute, r.second, r.millisecond})
    if (v == undefined_int) return std::nullopt;
  return r;
}

float begin_of(const traceio::header& h) {
  float b = real_of(h, "B");
  return b == undefined_real ? 0.0f : b;
}

trace_panel panel_of(const trace_file_view& file, double first_x, std::string x_label) {
  float delta = real_of(*file.header, "DELTA");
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
  return {text_of(h, "KNETWK"), text_of(h, "KSTNM"), text_of(h, "KHOLE"), text_of(h, "KCMPNM"),
          reference_of(h)};
}

std::string unit_of(const traceio::header& h) {
  std::int32_t code = int_of(h, "IDEP");
  std::optional<std::string_view> idep = traceio::enum_name(code);
  // A raw record leaves its quantity unknown: it is in counts.
  if (code == undefined_int || idep == "IUNKN") return "counts";
  if (idep == "IDISP") return "nm";
  if (idep == "IVEL") return "nm/s";
  if (idep == "IACC") return "nm/s²";
  if (idep == "IVOLTS") return "V";
  return idep ? std::string(*idep) : std::to_string(code);
}

std::string trace_file_figure(const trace_file_view& file) {
  trace_identity id = identity_of(*file.header);
  float begin = begin_of(*file.header);
  time_axis time = time_axis_for(id, begin);
  trace_figure figure{figure_title(id, begin, file.name), {panel_of(file, time.first_x, time.label)}};
  return compose_trace_figure(figure);
}

std::string trace_files_figure(std::string_view title, std::span<const trace_file_view> files,
                               std::optional<axis_scale> window) {
  trace_figure figure{std::string(title), {}};
  for (const trace_file_view& file : files) {
    figure.panels.push_back(panel_of(file, begin_of(*file.header), "Time (s)"));
    figure.panels.back().x_window = window;
  }
  return compose_trace_figure(figure);
}

bool write_trace_file_figure(const std::string& path, const trace_file_view& file) {
  return write_figure(path, trace_file_figure(file));
}

}  // namespace figures
