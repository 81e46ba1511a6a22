#pragma once
// Replacing a file atomically: the new content goes to a temporary file in
// the same directory, is synced, and is then renamed over the name. A failed
// write leaves any existing file as it was and removes the temporary file;
// exceeding the file-size limit is a failed write, not the end of the
// program.
#include <span>
#include <string>
#include <string_view>

#include "posixio/file_io.h"

namespace posixio {

enum class replace_result { ok, cannot_create, write_failed };

// What becomes of the name's permissions and of a link at the name.
enum class replace_mode {
  // The new file gets the permissions a freshly created file would get
  // (0666 less the umask); a symbolic link at the name is itself replaced,
  // never followed.
  fresh_file,
  // As fresh_file, but neither the file nor its directory is synced: a
  // reader finds the old content or the new, never a part, but a crash may
  // lose the new. For the files a run makes for itself and makes again the
  // next time (scratch spectra, command files).
  scratch,
};

// Writes the pieces one after the other as the new content of path.
replace_result replace_file(const std::string& path, std::span<const byte_span> pieces,
                            replace_mode mode = replace_mode::fresh_file);
replace_result replace_file(const std::string& path, std::string_view content,
                            replace_mode mode = replace_mode::fresh_file);

// For content that another writer produces (a program's standard output,
// say): a new, empty file beside path, open for writing, with the
// permissions of a freshly created file. Its name goes to temp_name; -1 when
// none can be created. Once complete it is renamed over path, which replaces
// a link there rather than following it; otherwise it is unlinked.
int create_temporary(const std::string& path, std::string& temp_name);

}  // namespace posixio
