// Calls one dialogue routine as instcor would, so that tests can run it
// with a scripted standard input:
//   dialogue_driver skerr NUMBER NAME   then "returned" if skerr comes back
//   dialogue_driver prerr TIMES
//   dialogue_driver wrerr
#include <cstdlib>
#include <string_view>

#include "freeform/output.h"
#include "specaid/specaid.h"

int main(int argc, char** argv) {
  const std::string_view routine = argc > 1 ? argv[1] : "";
  if (routine == "skerr" && argc == 4) {
    specaid::skerr(std::atoi(argv[2]), argv[3]);
    freeform::put_line("returned");
  } else if (routine == "prerr" && argc == 3) {
    for (int i = std::atoi(argv[2]); i > 0; --i) specaid::prerr();
  } else if (routine == "wrerr" && argc == 2) {
    specaid::wrerr();
  } else {
    return 64;
  }
  return 0;
}
