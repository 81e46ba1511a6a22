#include "mseedio/record_scan.h"

#include <libmseed.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "mseedio/errors.h"

namespace mseedio::detail {
namespace {

// libmseed writes its complaints to the error stream; the reader reports
// its failures itself, each once, in its own words.
void drop_message(char*) {}

void quiet_library() {
  static std::once_flag once;
  std::call_once(once, [] { ms_loginit(drop_message, nullptr, drop_message, nullptr); });
}

struct parsed_record {
  MSRecord* msr = nullptr;
  parsed_record() = default;
  parsed_record(const parsed_record&) = delete;
  parsed_record& operator=(const parsed_record&) = delete;
  ~parsed_record() { msr_free(&msr); }
};

std::string at_byte(std::size_t offset) { return "record at byte " + std::to_string(offset); }

// The codes of the fixed header as they stand in the record: station at
// bytes 8-12, location 13-14, channel 15-17, network 18-19.
channel_id raw_codes(const char* record) {
  auto code = [record](int from, int length) {
    char clean[8] = {};
    ms_strncpclean(clean, record + from, length);
    return std::string(clean);
  };
  return {code(18, 2), code(8, 5), code(13, 2), code(15, 3)};
}

constexpr std::size_t fixed_header_length = 48;

bool is_record_length(std::size_t size) {
  return size >= MINRECLEN && size <= MAXRECLEN && (size & (size - 1)) == 0;
}

// A Steim record carries its last sample in its first frame (the reverse
// integration constant, the frame's third word): a decoding that ends
// elsewhere has read a damaged record.
bool passes_integrity_check(const MSRecord* msr) {
  if (msr->encoding != DE_STEIM1 && msr->encoding != DE_STEIM2) return true;
  if (msr->numsamples == 0 || msr->fsdh == nullptr) return true;
  const std::size_t at = msr->fsdh->data_offset + 8u;
  if (at + 4 > static_cast<std::size_t>(msr->reclen)) return false;
  unsigned char b[4];
  std::memcpy(b, msr->record + at, 4);
  const std::uint32_t word = msr->byteorder == 0
                                 ? (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 |
                                    std::uint32_t{b[1]} << 8 | b[0])
                                 : (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                                    std::uint32_t{b[2]} << 8 | b[3]);
  const auto* samples = static_cast<const std::int32_t*>(msr->datasamples);
  return samples[msr->numsamples - 1] == static_cast<std::int32_t>(word);
}

std::string take_samples(const MSRecord* msr, std::vector<float>& into) {
  const auto count = static_cast<std::size_t>(msr->numsamples);
  into.resize(count);
  switch (msr->sampletype) {
    case 'i': {
      const auto* values = static_cast<const std::int32_t*>(msr->datasamples);
      for (std::size_t i = 0; i < count; ++i) into[i] = static_cast<float>(values[i]);
      return {};
    }
    case 'f':
      if (count > 0) std::memcpy(into.data(), msr->datasamples, 4 * count);
      return {};
    case 'd': {
      const auto* values = static_cast<const double*>(msr->datasamples);
      for (std::size_t i = 0; i < count; ++i) into[i] = static_cast<float>(values[i]);
      return {};
    }
    default:
      into.clear();
      return "holds text, not samples";
  }
}

// The record at the start of the bytes: its header, then its data.
// Returns the record's length, or 0 when the bytes hold no record there
// (the scan cannot go on).
std::size_t read_record(char* bytes, std::size_t size, std::size_t offset, record_scan& scan) {
  char* record = bytes + offset;
  const std::size_t left = size - offset;
  const int buffer = left > MAXRECLEN ? MAXRECLEN : static_cast<int>(left);
  parsed_record header;
  int ret = msr_parse(record, buffer, &header.msr, 0, 0, 0);
  if (ret > 0 && is_record_length(left)) {
    // The last record of a file may lack the blockette that gives its
    // length; then it is what is left.
    msr_free(&header.msr);
    ret = msr_parse(record, buffer, &header.msr, buffer, 0, 0);
  }
  if (ret > 0) {
    scan.records.push_back({raw_codes(record), offset, 0, 0, {},
                            at_byte(offset) + " is cut short (" + std::to_string(left) +
                                " of " + std::to_string(left + static_cast<std::size_t>(ret)) +
                                " bytes)"});
    return left;
  }
  if (ret < 0 && offset > 0 && left < fixed_header_length) {
    scan.error = err_bad_record;
    scan.failure = at_byte(offset) + " is cut short (" + std::to_string(left) + " bytes)";
    return 0;
  }
  if (ret < 0 || header.msr == nullptr) {
    scan.error = offset == 0 ? err_not_miniseed : err_bad_record;
    scan.failure = offset == 0 ? std::string("not a miniSEED file")
                               : "no miniSEED record at byte " + std::to_string(offset);
    return 0;
  }
  const auto length = static_cast<std::size_t>(header.msr->reclen);
  record_piece piece{{header.msr->network, header.msr->station, header.msr->location,
                      header.msr->channel},
                     offset, 0, 0, {}, {}};
  parsed_record data;
  ret = msr_parse(record, static_cast<int>(length), &data.msr, static_cast<int>(length), 1, 0);
  if (ret != 0 || data.msr == nullptr) {
    piece.failure = at_byte(offset) + " cannot be decoded (" +
                    (ret < 0 ? std::string(ms_errorstr(ret)) : std::string("cut short")) + ")";
  } else if (!passes_integrity_check(data.msr)) {
    piece.failure = at_byte(offset) + " fails its integrity check (damaged data)";
  } else {
    piece.start = data.msr->starttime;
    piece.rate = msr_samprate(data.msr);
    if (std::string why = take_samples(data.msr, piece.samples); !why.empty())
      piece.failure = why;
  }
  scan.records.push_back(std::move(piece));
  return length;
}

}  // namespace

record_scan scan_records(char* bytes, std::size_t size) {
  quiet_library();
  record_scan scan;
  if (size == 0) {
    scan.error = err_not_miniseed;
    scan.failure = "not a miniSEED file";
  }
  for (std::size_t offset = 0; offset < size;) {
    const std::size_t length = read_record(bytes, size, offset, scan);
    if (length == 0) break;
    offset += length;
  }
  return scan;
}

bool begins_a_record(const char* bytes, std::size_t size) {
  quiet_library();
  const int buffer = size > MAXRECLEN ? MAXRECLEN : static_cast<int>(size);
  return ms_detect(bytes, buffer) > 0;
}

}  // namespace mseedio::detail
