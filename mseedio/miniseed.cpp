/*
 * Reads miniSEED bytes into one trace per channel. The bytes are scanned into records, the records
 * are grouped by channel name, and each group is merged and given a header. A scan error ends the
 * read with no channels, while a merge failure is kept in its own channel and the rest go on.
 */
#include "mseedio/miniseed.h"

#include <map>

#include "freeform/fixed_text.h"
#include "mseedio/channel_header.h"
#include "mseedio/channel_merge.h"
#include "mseedio/record_scan.h"
#include "posixio/file_io.h"

namespace mseedio {
namespace {

using detail::record_piece;

// The records of each channel, channels in the order of their first record.
std::vector<std::vector<const record_piece*>> by_channel(const std::vector<record_piece>& records) {
  // The groups hold pointers into records, which must outlive them and must not be resized
  // meanwhile.
  std::vector<std::vector<const record_piece*>> channels;
  std::map<std::string, std::size_t> index;
  for (const record_piece& r : records) {
    // A new name is given the present size as its index, which is the place the group added next
    // will take.
    auto [at, fresh] = index.try_emplace(channel_name(r.id), channels.size());
    if (fresh) channels.emplace_back();
    channels[at->second].push_back(&r);
  }
  return channels;
}

channel_trace trace_of(const std::vector<const record_piece*>& records) {
  // The trace starts out empty, so ok() is false on the early return below.
  channel_trace c{records.front()->id, std::nullopt, {}};
  detail::merged_channel m = detail::merge_records(records);
  if (!m.failure.empty()) {
    c.failure = std::move(m.failure);
    return c;
  }
  // The cast cannot overflow: merge_records fails a channel with more samples than an int32 holds.
  const auto count = static_cast<std::int32_t>(m.samples.size());
  c.trace = traceio::trace{detail::channel_header(c.id, m.start, m.rate, count),
                           std::move(m.samples), {}, traceio::byte_order::machine};
  return c;
}

}  // namespace

bool is_miniseed(std::string_view first_bytes) {
  return detail::begins_a_record(first_bytes);
}

miniseed_file read_miniseed(std::string bytes) {
  miniseed_file file;
  detail::record_scan scan = detail::scan_records(bytes);
  if (scan.error != 0) {
    file.error = scan.error;
    file.failure = std::move(scan.failure);
    return file;
  }
  for (const auto& records : by_channel(scan.records)) file.channels.push_back(trace_of(records));
  return file;
}

miniseed_file read_traces(std::string_view path) {
  std::string bytes;
  if (!posixio::read_file(std::string(freeform::without_trailing_blanks(path)), bytes)) {
    miniseed_file file;
    file.error = err_no_such_file;
    file.failure = "cannot be opened or read";
    return file;
  }
  return read_miniseed(std::move(bytes));
}

}  // namespace mseedio
