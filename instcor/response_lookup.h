#pragma once
// Where the command line finds each trace's response: the file, StationXML
// document or directory given with -r, read once for the whole run and
// shared by the threads; without -r, RESP.NET.STA.LOC.CHA beside the
// trace, then in the working directory. Every name in what it says is the
// user's.
#include <memory>
#include <optional>
#include <string>

#include "standins/evalresp/response_index.h"
#include "traceio/header.h"

namespace instcor {

struct located_response {
  // The file the response is in, as the user names it; empty when none was
  // found.
  std::string file;
  // The channel epoch for the trace's id and moment; none when it could not
  // be found (error says why).
  std::optional<standins::evalresp::found_response> found;
  std::string error;
  // The response came from a directory, which only the index can search.
  bool from_directory = false;
};

class response_lookup {
 public:
  // resp: the -r argument, or none.
  explicit response_lookup(std::optional<std::string> resp);

  // trace: the trace as the user named it; start and end: the moments of
  // its first and last samples.
  located_response locate(const std::string& trace, const traceio::header& h,
                          const standins::evalresp::epoch_time& start,
                          const standins::evalresp::epoch_time& end) const;

 private:
  std::optional<std::string> resp_;
  bool directory_ = false;
  std::shared_ptr<const standins::evalresp::response_index> index_;
  std::string index_error_;
};

// The file begins like a StationXML document.
bool is_stationxml(const std::string& file);

// "RESP." + NET.STA.LOC.CHA of the trace, without trailing blanks; an
// undefined field is empty.
std::string default_response_name(const traceio::header& h);

// The trace's channel as the header names it; an undefined field is empty.
standins::evalresp::channel_id channel_of(const traceio::header& h);

}  // namespace instcor
