#pragma once
// Starting an outside program (evalresp, awk, sac) the way instcor does:
// found on PATH, with an argument list whose every element is one word that
// no command interpreter sees, standard output flushed first, waited for.
#include <string>
#include <vector>

namespace instcor {

// args[0] is the program name. With stdout_path set, the program's standard
// output goes to that file, which is created, or emptied when it exists,
// before the program starts. Returns false when the program could not be
// started (its exit status is not examined).
bool run_outside_program(const std::vector<std::string>& args, const std::string* stdout_path = nullptr);

}  // namespace instcor
