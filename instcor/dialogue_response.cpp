/*
 * Prompts for a response file name and checks that it exists before evalresp is involved. An
 * existing file goes into a copy of the query, which the evalresp source answers. For a missing
 * one the station table decides between an all-zero response and a failure.
 */
#include "instcor/dialogue_response.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "freeform/input.h"
#include "freeform/output.h"
#include "instcor/tables.h"
#include "instcor/transcript.h"
#include "posixio/error_words.h"

namespace instcor {

namespace {

constexpr int response_source_evalresp = 1;

// 0 when the file exists, else the reason it cannot be found.
int missing_because(const std::string& name) {
  // Only existence counts here: a directory or a file without read permission passes and is
  // refused later by the evalresp source. An empty name fails with ENOENT, so it takes the
  // missing-file path.
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 ? 0 : errno;
}

std::string cannot_read(const std::string& resp, int error) {
  if (resp.empty()) return "instcor: no response file was named";
  return "instcor: response file " + resp + " cannot be read: " + posixio::error_words(error);
}

}  // namespace

posixio::result<response_values> dialogue_response::response_at(const response_query& query) const {
  freeform::say();
  freeform::say();
  freeform::say(response_source_evalresp);

  freeform::prompt("response filename: ");
  const auto resp = freeform::ask_text<70>("response file name");
  freeform::put_line(resp.view());
  freeform::say();

  const std::string resp_path(resp.trimmed());
  if (const int reason = missing_because(resp_path)) {
    if (query.log != nullptr) query.log->err(cannot_read(resp_path, reason) + "\n");
    specaid::skerr(1, resp.view());
    if (find_station(freeform::fixed_text<8>(query.channel.station)) == 0) {
      freeform::say("instrument response could not be found and");
      freeform::say("will not be used.");
      response_values none;
      // One zero for each requested bin, the same length evalresp's values have.
      none.r.assign(static_cast<std::size_t>(query.bins), specaid::cfloat(0.0f, 0.0f));
      return none;
    }
    // A known station without a response file has no other source.
    freeform::say("no such option");
    freeform::say("response retrieving could not be completed");
    freeform::say("error=", 1);
    // The message is empty because the reason has just been shown; the failure carries exit status
    // success.
    return posixio::failure{{}, posixio::exit_status::success, {}};
  }
  response_query asked = query;
  asked.response_file = resp_path;
  return evalresp_.response_at(asked);
}

}  // namespace instcor
