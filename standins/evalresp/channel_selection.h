#pragma once
// Choosing the channel epoch to evaluate, and the RESP files to look in.
#include <string>
#include <vector>

#include "standins/evalresp/resp_parser.h"

namespace standins::evalresp {

struct selection {
  const channel_epoch* epoch = nullptr;  // the first epoch in file order that matches
  bool channel_seen = false;             // some epoch had the station and channel
};

// The epoch of the station and channel whose start <= the time < its end,
// the time being 00:00:00 of the given day.
selection select_epoch(const std::vector<channel_epoch>& epochs, const std::string& station,
                       const std::string& channel, int year, int jday);

// The names of the regular files in the directory whose names begin with
// "RESP.", sorted.
std::vector<std::string> resp_files_in(const std::string& directory);

}  // namespace standins::evalresp
