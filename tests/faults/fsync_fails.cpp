// Preloaded into a program, makes fsync and fdatasync fail with EIO, as on
// a disk that cannot write back, for the regular files whose size is
// FSYNC_FAILS_FOR_SIZE bytes; every other sync goes through.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool fails(int fd) {
  const char* size = std::getenv("FSYNC_FAILS_FOR_SIZE");
  struct stat st;
  return size != nullptr && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
         st.st_size == std::atoll(size);
}

int failed_or(int fd, const char* name) {
  if (fails(fd)) {
    errno = EIO;
    return -1;
  }
  auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, name));
  return real(fd);
}

}  // namespace

extern "C" int fsync(int fd) { return failed_or(fd, "fsync"); }
extern "C" int fdatasync(int fd) { return failed_or(fd, "fdatasync"); }
