#include "figures/figure_file.h"

#include "traceio/replace_file.h"

namespace figures {

bool write_figure(const std::string& path, std::string_view svg) {
  return traceio::replace_file(path, svg) == traceio::replace_result::ok;
}

}  // namespace figures
