#include "posixio/error_words.h"

#include <cstring>

namespace posixio {

std::string error_words(int error_number) {
  char buffer[256];
  // The GNU strerror_r: the words may be in the buffer or a static text.
  return ::strerror_r(error_number, buffer, sizeof buffer);
}

}  // namespace posixio
