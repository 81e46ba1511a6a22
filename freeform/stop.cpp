#include "freeform/stop.h"

#include <string>

#include "posixio/exit_status.h"

namespace freeform {

void stop(std::string_view message) {
  posixio::end_run(posixio::exit_status::success, "STOP " + std::string(message));
}

void stop() { posixio::end_run(posixio::exit_status::success); }

void input_error(std::string_view message) {
  posixio::end_run(posixio::exit_status::input_error, message);
}

}  // namespace freeform
