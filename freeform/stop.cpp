/*
 * Each function throws a run_ended holding a message, empty for the plain stop, and an exit
 * status, so callers' locals are destroyed during unwinding.
 */
#include "freeform/stop.h"

#include <string>

#include "posixio/failure.h"

namespace freeform {

void stop(std::string_view message) {
  throw posixio::run_ended{{"STOP " + std::string(message), posixio::exit_status::success, {}}};
}

void stop() { throw posixio::run_ended{{{}, posixio::exit_status::success, {}}}; }

void input_error(std::string_view message) {
  throw posixio::run_ended{{std::string(message), posixio::exit_status::input_error, {}}};
}

}  // namespace freeform
