// instcor: corrects seismograms for the response of their instrument, one
// through the dialogue, or many named on the command line.
#include <string>
#include <vector>

#include "instcor/command_line_run.h"
#include "instcor/run.h"
#include "instcor/run_lock.h"
#include "instcor/scratch_guard.h"

int main(int argc, char** argv) {
  if (argc > 1) return instcor::command_line_run(std::vector<std::string>(argv + 1, argv + argc));
  const instcor::run_lock lock = instcor::lock_dialogue_scratch();
  instcor::clear_dialogue_scratch();
  return instcor::run();
}
