/*
 * Takes one replacement from temporary file through commit to directory sync; text content goes
 * the same way as a single piece.
 */
#include "posixio/replace_file.h"

#include <cerrno>

namespace posixio {

replace_result replace_file(const std::string& path, std::span<const byte_span> pieces,
                            replace_mode mode) {
  replacement r(path, pieces, mode);
  const replace_result result = r.commit();
  if (result == replace_result::ok) {
    if (mode != replace_mode::scratch) sync_directory(r.directory());
    return result;
  }
  // A failed r holds no descriptor or temporary name by now, so its destructor closes and unlinks
  // nothing that could overwrite errno.
  errno = r.error();
  return result;
}

replace_result replace_file(const std::string& path, std::string_view content, replace_mode mode) {
  const byte_span piece{content.data(), content.size()};
  return replace_file(path, std::span(&piece, 1), mode);
}

}  // namespace posixio
