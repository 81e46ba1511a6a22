/*
 * Settles which response epoch belongs to a trace and which file holds it. With a name given, the
 * constructor builds the index or stores the reason it could not, and locate then works from that
 * state. Without one, each call to locate builds an index from the file with the trace's default
 * name. Response errors end up as text in the result, so a caller looks at found and error.
 */
#include "instcor/response_lookup.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "instcor/regular_input.h"
#include "standins/evalresp/response_error.h"
#include "standins/evalresp/stationxml_reader.h"

namespace instcor {

namespace {

namespace fs = std::filesystem;
namespace er = standins::evalresp;

std::string header_text(const traceio::header& h, traceio::field field) {
  // The trailing blanks and NULs go first, so that a padded "-12345  " is still recognised as
  // undefined and becomes empty.
  std::string text(h.text(field));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text == "-12345" ? std::string() : text;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// A response file that is no regular file would make a reader wait on a
// FIFO: it is refused by name.
std::string not_regular(const std::string& name) { return "the response file " + name + " is not a regular file"; }

located_response find_in(const er::response_index& index, const std::string& file, const traceio::header& h,
                         const er::epoch_time& start, const er::epoch_time& end) {
  located_response located;
  located.file = file;
  try {
    // find either yields an epoch, whose own file then replaces the name searched, or throws, and
    // the name searched stays beside the error.
    located.found = index.find(channel_of(h), start, end);
    located.file = located.found->file;
  } catch (const er::response_error& e) {
    located.error = e.what();
  }
  return located;
}

}  // namespace

bool is_stationxml(const std::string& file) {
  regular_input input(file);
  if (!input.regular()) return false;
  // The file already checked is what gets read here, so a FIFO put under the name in the meantime
  // cannot stall fopen.
  std::FILE* in = std::fopen(input.path().c_str(), "rb");
  if (in == nullptr) return false;
  // Enough for a byte-order mark, blanks and comments before the root.
  std::string head(1 << 16, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), in));
  std::fclose(in);
  return er::looks_like_stationxml(head);
}

std::string default_response_name(const traceio::header& h) {
  using traceio::field;
  return "RESP." + header_text(h, field::KNETWK) + "." + header_text(h, field::KSTNM) + "." +
         header_text(h, field::KHOLE) + "." + header_text(h, field::KCMPNM);
}

er::channel_id channel_of(const traceio::header& h) {
  using traceio::field;
  return {header_text(h, field::KNETWK), header_text(h, field::KSTNM),
          header_text(h, field::KHOLE), header_text(h, field::KCMPNM)};
}

response_lookup::response_lookup(std::optional<std::string> resp) : resp_(std::move(resp)) {
  if (!resp_) return;
  if (!exists(*resp_)) {
    index_error_ = "no response file " + *resp_;
    return;
  }
  // A directory is no regular file, so it must be recognised before the check that would refuse
  // it.
  directory_ = is_directory(*resp_);
  if (!directory_ && !regular_input(*resp_).regular()) {
    index_error_ = not_regular(*resp_);
    return;
  }
  try {
    index_ = std::make_shared<const er::response_index>(*resp_);
  } catch (const er::response_error& e) {
    index_error_ = e.what();
  } catch (const std::length_error&) {
    index_error_ = *resp_ + ": not enough memory to read it";
  } catch (const std::bad_alloc&) {
    index_error_ = *resp_ + ": not enough memory to read it";
  }
}

located_response response_lookup::locate(const std::string& trace, const traceio::header& h,
                                         const er::epoch_time& start, const er::epoch_time& end) const {
  if (resp_) {
    located_response located;
    located.from_directory = directory_;
    if (!index_) {
      // evalresp is not handed a file that cannot be one.
      located.file = directory_ || !exists(*resp_) || !regular_input(*resp_).regular() ? std::string() : *resp_;
      located.error = index_error_;
      return located;
    }
    located = find_in(*index_, *resp_, h, start, end);
    // find_in returned a fresh result, so the mark set above is gone and is set again.
    located.from_directory = directory_;
    // Until here file holds the directory's name, which is no response file; a single file keeps
    // its name even when no epoch matched.
    if (directory_ && !located.found) located.file.clear();
    return located;
  }
  const std::string name = default_response_name(h);
  const fs::path beside = fs::path(trace).parent_path() / name;
  // The file beside the trace wins over the one in the working directory; for a trace named
  // without a directory both are the same path.
  const std::string file = exists(beside.string()) ? beside.string() : exists(name) ? name : std::string();
  located_response none;
  if (file.empty()) {
    none.error = "no response file " + name + " beside the trace or in the working directory";
    return none;
  }
  if (!regular_input(file).regular()) {
    none.error = not_regular(file);
    return none;
  }
  try {
    return find_in(er::response_index(file), file, h, start, end);
  } catch (const er::response_error& e) {
    located_response unread;
    unread.file = file;
    unread.error = e.what();
    return unread;
  }
}

}  // namespace instcor
