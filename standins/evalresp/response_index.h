#pragma once
// Finding the response of a trace: its channel's id and the moment of its
// first sample chose the epoch, in a RESP file of any name, a StationXML
// document of any size, or a directory of such files read once.
#include <optional>
#include <string>
#include <vector>

#include "standins/evalresp/response_file.h"
#include "standins/evalresp/response_model.h"

namespace standins::evalresp {

// NET.STA.LOC.CHA; the location is empty for a blank one.
struct channel_id {
  std::string network;
  std::string station;
  std::string location;
  std::string channel;
  std::string text() const;  // "NET.STA.LOC.CHA"
};

// "YYYY,DDD,HH:MM:SS" and ".FFFF" when the second has a fraction.
std::string epoch_time_text(const epoch_time& t);

// t moved by seconds (either sign), carried over days and years.
epoch_time later_by(const epoch_time& t, double seconds);

struct found_response {
  std::string file;                   // the user's name of the file the epoch is in
  channel_epoch epoch;
  std::vector<std::string> warnings;  // "response epoch ends at TIME, inside the trace"
};

class response_index {
 public:
  // path: a RESP file or a StationXML document (by its content, whatever its
  // name), or a directory whose regular files named RESP.* and whose
  // StationXML documents are all read. A file that cannot be read is a
  // response_error naming it.
  explicit response_index(const std::string& path, const read_limits& limits = {});

  // The epoch of the channel holding the trace's first sample (start), first
  // in file order within one file. With end (the trace's last sample) a
  // warning says when the epoch ends before it. None matching: a
  // response_error "no response for NET.STA.LOC.CHA at TIME in PATH"; a
  // match in two files of a directory: a response_error naming both.
  found_response find(const channel_id& id, const epoch_time& start,
                      const std::optional<epoch_time>& end = std::nullopt) const;

  const std::string& path() const { return path_; }

 private:
  struct file_epochs {
    std::string file;
    std::vector<channel_epoch> epochs;
  };
  std::string path_;
  std::vector<file_epochs> files_;
};

}  // namespace standins::evalresp
