/*
 * Reads a whole file by passing the call to posixio::read_file.
 */
#include "freeform/text_file.h"

#include "posixio/file_io.h"

namespace freeform {

bool read_text_file(const std::string& path, std::string& text) { return posixio::read_file(path, text); }

}  // namespace freeform
