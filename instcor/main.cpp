// instcor: corrects seismograms for the response of their instrument, one
// through the dialogue, or many named on the command line.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "instcor/command_line_run.h"
#include "instcor/run.h"
#include "instcor/run_lock.h"
#include "instcor/scratch_guard.h"
#include "posixio/exit_status.h"
#include "posixio/failure.h"

namespace {

int dialogue() {
  const posixio::result<instcor::run_lock> lock = instcor::lock_dialogue_scratch();
  if (!lock.ok()) posixio::end_run(lock.error());
  const posixio::status cleared = instcor::clear_dialogue_scratch();
  if (!cleared.ok()) posixio::end_run(cleared.error());
  const posixio::status ran = instcor::run();
  if (!ran.ok()) posixio::end_run(ran.error());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc > 1) {
      const posixio::result<int> status = instcor::command_line_run(std::vector<std::string>(argv + 1, argv + argc));
      if (!status.ok()) posixio::end_run(status.error());
      return *status;
    }
    return dialogue();
  } catch (const posixio::run_ended& ended) {
    posixio::end_run(ended.why);
  } catch (const std::bad_alloc&) {
    posixio::end_run(posixio::exit_status::failure, "instcor: not enough memory");
  } catch (const std::exception& e) {
    // A system that refuses a thread, a working directory that is gone.
    posixio::end_run(posixio::exit_status::failure, std::string("instcor: ") + e.what());
  }
}
