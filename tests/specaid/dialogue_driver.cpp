// Calls one dialogue routine as instcor would, so that tests can run it
// with a scripted standard input:
//   dialogue_driver skerr NUMBER NAME   then "returned" if skerr comes back
//   dialogue_driver prerr TIMES
//   dialogue_driver wrerr
#include <cstdlib>
#include <string_view>

#include "freeform/output.h"
#include "posixio/exit_status.h"
#include "posixio/failure.h"
#include "specaid/specaid.h"

namespace {

int drive(int argc, char** argv) {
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

}  // namespace

// Ends as instcor's main ends a run its dialogue stops.
int main(int argc, char** argv) {
  try {
    return drive(argc, argv);
  } catch (const posixio::run_ended& ended) {
    posixio::end_run(ended.why);
  }
}
