/*
 * Tries the possible places in a fixed order and stops at the first that fits. A non-empty SACAUX
 * is returned as it is, without a look for the file; the two paths relative to the program need a
 * regular file there; the source directory comes last, for a program in the build tree.
 */
#include "traceio/messages_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace traceio {
namespace {

bool holds_message_file(const std::string& dir) {
  struct stat st;
  return ::stat((dir + "/messages").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool lies_under(const std::string& path, std::string_view dir) {
  // The size test keeps path[dir.size()] in range. The slash test makes the match end at a whole
  // name: under /b, /b/x passes but /bc/x does not.
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

std::string running_program() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts without an error, so a full buffer may hold a cut path and counts as unknown.
  // The empty string has no slash, which ends the search.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
  return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace

std::optional<std::string> messages_directory(const char* sacaux, const std::string& executable) {
  if (sacaux != nullptr && *sacaux != '\0') return std::string(sacaux);
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string program_dir = executable.substr(0, slash);
  // The programs go to bin/, the stand-ins to libexec/seismo-tools/.
  for (const char* to_messages : {SEISMO_MESSAGES_FROM_BINDIR, SEISMO_MESSAGES_FROM_LIBEXECDIR}) {
    const std::string dir = program_dir + '/' + to_messages;
    if (holds_message_file(dir)) return dir;
  }
  if (lies_under(executable, SEISMO_BUILD_DIR)) return std::string(SEISMO_SOURCE_DIR "/traceio");
  return std::nullopt;
}

std::optional<std::string> messages_directory() {
  return messages_directory(std::getenv("SACAUX"), running_program());
}

}  // namespace traceio
