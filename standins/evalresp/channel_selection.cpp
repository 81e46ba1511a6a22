/*
 * Finds the epoch that describes a channel at a given moment, and lists the RESP files a caller
 * can search for it. The result points into the caller's vector, which must outlive it and stay
 * unchanged meanwhile.
 */
#include "standins/evalresp/channel_selection.h"

#include <algorithm>
#include <filesystem>

namespace standins::evalresp {

std::string blank_location_as_empty(const std::string& location) {
  return location == "??" || location == "--" ? std::string() : location;
}

selection select_epoch(const std::vector<channel_epoch>& epochs, const channel_key& key) {
  const std::optional<std::string> location =
      key.location ? std::optional<std::string>(blank_location_as_empty(*key.location)) : std::nullopt;
  selection found;
  for (const channel_epoch& e : epochs) {
    if (e.station != key.station || e.channel != key.channel) continue;
    if ((key.network && e.network != *key.network) || (location && e.location != *location)) continue;
    // Set before the time is tested, so that a caller can tell an unknown channel from one without
    // an epoch at that moment.
    found.channel_seen = true;
    // The end is exclusive: a moment equal to it belongs to the epoch that starts there. An epoch
    // without an end stays open.
    if (e.start <= key.moment && (!e.end || key.moment < *e.end)) {
      found.epoch = &e;
      return found;
    }
  }
  return found;
}

selection select_epoch(const std::vector<channel_epoch>& epochs, const std::string& station,
                       const std::string& channel, int year, int jday) {
  return select_epoch(epochs, channel_key{std::nullopt, station, std::nullopt, channel, {year, jday, 0.0}});
}

std::vector<std::string> resp_files_in(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  // With ec, a directory that cannot be opened gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("RESP.", 0) == 0 && entry.is_regular_file(ec)) names.push_back(name);
  }
  // Directory order is unspecified; sorting makes the first match repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace standins::evalresp
