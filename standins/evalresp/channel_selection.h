#pragma once
// Choosing the channel epoch to evaluate, and the RESP files to look in.
#include <optional>
#include <string>
#include <vector>

#include "standins/evalresp/resp_parser.h"

namespace standins::evalresp {

struct selection {
  const channel_epoch* epoch = nullptr;  // the first epoch in file order that matches
  bool channel_seen = false;             // some epoch had the station and channel
};

// What an epoch must match: station and channel always, network and
// location where given (an empty location, "??" or "--" for a blank one),
// and a moment its start <= the moment < its end.
struct channel_key {
  std::optional<std::string> network;
  std::string station;
  std::optional<std::string> location;
  std::string channel;
  epoch_time moment;
};

selection select_epoch(const std::vector<channel_epoch>& epochs, const channel_key& key);

// The same for the station and channel at 00:00:00 of the given day.
selection select_epoch(const std::vector<channel_epoch>& epochs, const std::string& station,
                       const std::string& channel, int year, int jday);

// A location as epochs hold it: "??" and "--" are the blank location.
std::string blank_location_as_empty(const std::string& location);

// The names of the regular files in the directory whose names begin with
// "RESP.", sorted.
std::vector<std::string> resp_files_in(const std::string& directory);

}  // namespace standins::evalresp
