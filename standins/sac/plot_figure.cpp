/*
 * Gathers the traces in memory and the x limits into one SVG figure per call. Nothing is done or
 * counted when the directory variable is unset or empty.
 */
#include "standins/sac/plot_figure.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "figures/trace_files.h"
#include "standins/sac/text_plot.h"

namespace standins::sac {

void write_plot_figure(session& run) {
  const char* dir = std::getenv("SAC_PLOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  // The count goes up before the write, so a failed figure still uses up its number: after a
  // failed p1-2.svg comes p1-3.svg.
  std::string number = std::to_string(++run.figures_written);
  std::string path = std::string(dir) + "/p1-" + number + ".svg";

  std::vector<figures::trace_file_view> files;
  // The view holds the address of the header in the session, so the traces must stay in place
  // until the figure has been made.
  for (const trace_in_memory& t : run.traces)
    files.push_back({t.name, &t.header, t.samples, holds_spectrum(t.header)});
  std::optional<figures::axis_scale> window;
  if (run.axes.x_limited) window = figures::axis_scale{run.axes.x_low, run.axes.x_high};

  std::string svg = figures::trace_files_figure("sac p1, plot " + number, files, window);
  if (!figures::write_figure(path, svg))
    std::fprintf(stderr, "cannot write the figure %s, skipped\n", path.c_str());
}

}  // namespace standins::sac
