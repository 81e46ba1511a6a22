#pragma once
// Writing a figure: the file is replaced as a whole, like every file the
// programs write, so a failed write never leaves half a figure.
#include <string>
#include <string_view>

namespace figures {

// False when the figure cannot be written; an existing file of that name
// is then left as it was.
bool write_figure(const std::string& path, std::string_view svg);

}  // namespace figures
