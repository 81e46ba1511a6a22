#pragma once
// Replacing a file atomically, in steps, so that a program replacing many
// files can overlap the waits of their writes:
//  1. a replacement is made: the new content goes to a temporary file in
//     the directory of the file it replaces and is synced to disk;
//  2. commit() renames it over the file;
//  3. sync_directory() makes the renames of a directory durable, once for
//     every file committed in it.
// Where the file system allows (O_TMPFILE), the temporary file has no name
// while it is written, so a process killed meanwhile leaves nothing
// behind; elsewhere it is named ".NAME.PROGRAM-XXXXXX" and removed on any
// failure. Exceeding the file-size limit is a failed write, not the end of
// the program. A replacement that fails, or is dropped before its commit,
// leaves the old file as it was.
#include <span>
#include <string>

#include "posixio/file_io.h"

namespace posixio {

enum class replace_result { ok, cannot_create, write_failed };

// What becomes of the name's permissions and of a link at the name.
enum class replace_mode {
  // Files a program makes anew for the user (instcor's outputs, the
  // stand-ins' files, figures): the new file gets the permissions of a fresh
  // one (0666 less the umask); a symbolic link at the name is itself
  // replaced, never followed. Durable.
  fresh_file,
  // As fresh_file, but neither the file nor its directory is synced: a
  // reader finds the old content or the new, never a part, but a crash may
  // lose the new. For the files a run makes for itself and makes again the
  // next time (scratch spectra, command files).
  scratch,
  // A user's file rewritten in place (epistamp, tracehdr -c): the new file
  // keeps the old one's permission bits, and its owner and group where the
  // process may set them. A symbolic link is followed: the file it points
  // to is replaced in that file's own directory and the link stays. A
  // dangling link cannot be replaced (cannot_create, ENOENT).
  user_file,
};

// When the new content of a durable mode is synced: at once, or by the
// caller through sync_data() before commit(), so that a program replacing
// many files writes them all first and the disk takes their syncs together.
enum class data_sync { at_once, by_caller };

class replacement {
 public:
  replacement(const std::string& path, std::span<const byte_span> pieces, replace_mode mode,
              data_sync sync = data_sync::at_once);
  ~replacement();
  replacement(replacement&& other) noexcept;
  replacement& operator=(replacement&&) = delete;
  replacement(const replacement&) = delete;
  replacement& operator=(const replacement&) = delete;

  // ok once the new content is written and synced; after a failure,
  // nothing is left of the temporary file.
  replace_result result() const { return result_; }
  // The errno of a failure, 0 when there was none.
  int error() const { return error_; }

  // The temporary file, open for writing: a replacement made with no pieces
  // takes content that another writer produces through it (a program's
  // standard output, say) before commit().
  int fd() const { return fd_; }

  // For data_sync::by_caller: syncs the new content (write_failed when it
  // cannot be); nothing for the other. The result so far.
  replace_result sync_data();
  // Puts the new content in place; the result of the whole replacement.
  replace_result commit();
  // The directory in which the rename was made.
  const std::string& directory() const { return directory_; }

 private:
  void fail(replace_result result);
  bool give_a_name();
  void discard();

  std::string target_;
  std::string directory_;
  std::string temp_name_;  // empty while the temporary file has no name
  int fd_ = -1;
  replace_result result_ = replace_result::ok;
  int error_ = 0;
  bool committed_ = false;
  bool sync_pending_ = false;
};

// Makes the renames made in a directory durable; false when it cannot be
// synced.
bool sync_directory(const std::string& directory);

}  // namespace posixio
