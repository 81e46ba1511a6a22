/*
 * Reads one file or a directory of them in the constructor and keeps the parsed epochs, so that
 * find answers from memory. find asks select_epoch once per file and insists on exactly one file
 * with a match. The time helpers serve the messages and callers that move a time by some seconds.
 */
#include "standins/evalresp/response_index.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "standins/evalresp/channel_selection.h"
#include "standins/evalresp/response_error.h"
#include "standins/evalresp/stationxml_reader.h"

namespace standins::evalresp {

namespace {

constexpr double seconds_per_day = 86400.0;

// 2000 and 2024 have 366 days; 1900 has 365.
int days_in_year(int year) {
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap ? 366 : 365;
}

// Enough of a file's beginning to tell a StationXML document: a byte-order
// mark, blanks and comments, then the declaration or the root element.
constexpr std::size_t head_length = 1 << 16;

// A file that cannot be opened counts as not StationXML, so the directory scan passes over it
// unless its name begins with RESP.
bool begins_like_stationxml(const std::filesystem::path& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return false;
  std::string head(head_length, '\0');
  // Cuts the buffer to the bytes read, so a short file is not followed by NULs.
  head.resize(std::fread(head.data(), 1, head.size(), in));
  std::fclose(in);
  return looks_like_stationxml(head);
}

// The response files of a directory, sorted by name: regular files named
// RESP.*, and the regular files that begin like StationXML.
std::vector<std::string> response_files_in(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (name.starts_with("RESP.") || begins_like_stationxml(entry.path()))
      names.push_back((std::filesystem::path(directory) / name).string());
  }
  if (ec) throw response_error(directory, "cannot read the directory: " + ec.message());
  // Directory order is unspecified; sorting fixes the order of reading, and so which fault or
  // which pair of files is reported first.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string channel_id::text() const { return network + "." + station + "." + location + "." + channel; }

std::string epoch_time_text(const epoch_time& t) {
  // Rounds once, before splitting, so that a fraction carries into the seconds: 59.99996 becomes
  // 600000 ticks and shows as 00:01:00, not as second 59 with a fraction of 10000.
  const long long ticks = std::llround(t.seconds * 10000.0);  // in 0.1 ms
  const long long whole = ticks / 10000;
  char text[48];
  std::snprintf(text, sizeof text, "%04d,%03d,%02lld:%02lld:%02lld", t.year, t.day, whole / 3600,
                whole / 60 % 60, whole % 60);
  std::string shown = text;
  if (ticks % 10000 != 0) {
    std::snprintf(text, sizeof text, ".%04lld", ticks % 10000);
    shown += text;
  }
  return shown;
}

// Half a second before midnight on 2023,365, moved by 1 s, gives 86400.5, then 0.5 on day 366,
// which 2023 lacks, hence 2024,001. Going back, the year is lowered first, so that day 0 becomes
// the last day of the earlier year.
epoch_time later_by(const epoch_time& t, double seconds) {
  epoch_time moved = t;
  moved.seconds += seconds;
  while (moved.seconds >= seconds_per_day) {
    moved.seconds -= seconds_per_day;
    if (++moved.day > days_in_year(moved.year)) moved.day = 1, ++moved.year;
  }
  while (moved.seconds < 0.0) {
    moved.seconds += seconds_per_day;
    if (--moved.day < 1) moved.day = days_in_year(--moved.year);
  }
  return moved;
}

response_index::response_index(const std::string& path, const read_limits& limits) : path_(path) {
  if (path.empty()) throw response_error("", "an empty response file name");
  std::error_code ec;
  // Also false for a path that does not exist; read_response_file then reports it.
  if (!std::filesystem::is_directory(path, ec)) {
    files_.push_back({path, read_response_file(path, false, limits)});
    return;
  }
  // One file that cannot be read or parsed ends the construction, and no index exists.
  for (const std::string& file : response_files_in(path))
    files_.push_back({file, read_response_file(file, false, limits)});
}

found_response response_index::find(const channel_id& id, const epoch_time& start,
                                    const std::optional<epoch_time>& end) const {
  // A trace that names no network (KNETWK undefined, as in many older
  // files) takes the station's channel of whatever network holds it.
  const std::optional<std::string> network =
      id.network.empty() ? std::nullopt : std::optional<std::string>(id.network);
  const channel_key key{network, id.station, id.location, id.channel, start};
  const file_epochs* in = nullptr;
  const channel_epoch* chosen = nullptr;
  for (const file_epochs& f : files_) {
    const selection s = select_epoch(f.epochs, key);
    if (!s.epoch) continue;
    // The search goes on after a match to catch this case. Files that hold the same channel for
    // other times do not clash, since the key includes the start.
    if (chosen)
      throw response_error(path_, "two responses for " + id.text() + " at " + epoch_time_text(start) +
                                      ": " + in->file + " and " + f.file);
    in = &f;
    chosen = s.epoch;
  }
  if (!chosen)
    throw response_error("", "no response for " + id.text() + " at " + epoch_time_text(start) +
                                 " in " + path_);
  found_response found{in->file, *chosen, {}};
  // An epoch that ends exactly at the last sample also gets the warning.
  if (end && chosen->end && *chosen->end <= *end)
    found.warnings.push_back("response epoch ends at " + epoch_time_text(*chosen->end) +
                             ", inside the trace");
  return found;
}

}  // namespace standins::evalresp
