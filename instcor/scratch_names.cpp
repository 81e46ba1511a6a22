/*
 * Builds a user's scratch names by appending the name to a prefix: "/tmp/specd." gives 11 + 8 = 19
 * characters, within the field's 20.
 */
#include "instcor/scratch_names.h"

#include <cstdlib>
#include <string>

namespace instcor {

scratch_name scratch_file(std::string_view prefix, const freeform::fixed_text<8>& user) {
  return scratch_name(std::string(prefix) + user.str());
}

freeform::fixed_text<8> user_from_environment() {
  const char* user = std::getenv("USER");
  return freeform::fixed_text<8>(user ? user : "");
}

}  // namespace instcor
