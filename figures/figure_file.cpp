/*
 * Hands the finished SVG to a whole-file replacement and reduces the outcome to success or
 * failure.
 */
#include "figures/figure_file.h"

#include "posixio/replace_file.h"

namespace figures {

bool write_figure(const std::string& path, std::string_view svg) {
  return posixio::replace_file(path, svg, posixio::replace_mode::fresh_file) ==
         posixio::replace_result::ok;
}

}  // namespace figures
