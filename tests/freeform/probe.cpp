// Asks what its arguments name, in order, and echoes each answer as a
// free-form line: "int", "real", "reals4", "text8", "stop", "stopmsg".
// With "rest" it finally hands standard input to cat, which shows what the
// questions left unread.
#include <unistd.h>

#include <string_view>

#include "freeform/input.h"
#include "freeform/output.h"
#include "freeform/stop.h"
#include "posixio/exit_status.h"
#include "posixio/failure.h"

namespace {

int probe(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view what = argv[i];
    if (what == "int") {
      freeform::prompt("give int: ");
      freeform::say(freeform::ask_int("the int"));
    } else if (what == "real") {
      freeform::say(freeform::ask_real("the real"));
    } else if (what == "reals4") {
      float v[4];
      freeform::ask_reals(v, 4, "four reals");
      freeform::say(v[0], v[1], v[2], v[3]);
    } else if (what == "text8") {
      freeform::fixed_text<8> t = freeform::ask_text<8>("a name");
      freeform::say("[", t, "]");
    } else if (what == "stop") {
      freeform::stop();
    } else if (what == "stopmsg") {
      freeform::stop("the end");
    } else if (what == "rest") {
      execlp("cat", "cat", static_cast<char*>(nullptr));
      return 99;
    }
  }
  return 0;
}

}  // namespace

// Ends as a program's main ends a run its dialogue stops.
int main(int argc, char** argv) {
  try {
    return probe(argc, argv);
  } catch (const posixio::run_ended& ended) {
    posixio::end_run(ended.why);
  }
}
