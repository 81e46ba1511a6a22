#include "standins/evalresp/channel_selection.h"

#include <algorithm>
#include <filesystem>

namespace standins::evalresp {

selection select_epoch(const std::vector<channel_epoch>& epochs, const std::string& station,
                       const std::string& channel, int year, int jday) {
  const epoch_time when{year, jday, 0.0};
  selection found;
  for (const channel_epoch& e : epochs) {
    if (e.station != station || e.channel != channel) continue;
    found.channel_seen = true;
    if (e.start <= when && (!e.end || when < *e.end)) {
      found.epoch = &e;
      return found;
    }
  }
  return found;
}

std::vector<std::string> resp_files_in(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("RESP.", 0) == 0 && entry.is_regular_file(ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace standins::evalresp
