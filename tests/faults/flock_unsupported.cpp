// Preloaded into a program, makes every flock fail as on a file system
// without locks, with the errno named in FLOCK_FAILS_WITH (ENOLCK, the
// default, or EOPNOTSUPP).
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int flock(int, int) {
  const char* name = std::getenv("FLOCK_FAILS_WITH");
  errno = name != nullptr && std::strcmp(name, "EOPNOTSUPP") == 0 ? EOPNOTSUPP : ENOLCK;
  return -1;
}
