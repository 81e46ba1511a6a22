#include "mseedio/record_scan.h"

#include <libmseed.h>

#include <algorithm>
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

// libmseed looks at a blockette's first bytes before it checks that they
// lie within the bytes it was given: zeros after the end keep such reads
// within the buffer, and find no blockette there.
constexpr std::size_t read_past_end = 1024;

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

// What keeps libmseed from decoding a record's data safely, judged from
// its header alone: libmseed trusts the sample count, and a count larger
// than the record's data section would make it read past the record.
std::string data_problem(const MSRecord* msr) {
  std::int64_t bytes_per_sample = 0;
  switch (msr->encoding) {
    case DE_INT16:
      bytes_per_sample = 2;
      break;
    case DE_INT32:
    case DE_FLOAT32:
      bytes_per_sample = 4;
      break;
    case DE_FLOAT64:
      bytes_per_sample = 8;
      break;
    case DE_STEIM1:
    case DE_STEIM2:
      break;
    default:
      return "uses data encoding " + std::to_string(msr->encoding) + ", which is not read";
  }
  if (msr->samplecnt == 0) return {};
  const std::int64_t data_start = msr->fsdh == nullptr ? 0 : msr->fsdh->data_offset;
  const std::int64_t room = msr->reclen - data_start;
  if (data_start < static_cast<std::int64_t>(fixed_header_length) || room <= 0)
    return "has its data outside the record";
  // A Steim frame of 64 bytes holds at most 15 words of 7 differences.
  const std::int64_t capacity = bytes_per_sample > 0 ? room / bytes_per_sample : room / 64 * 15 * 7;
  if (msr->samplecnt > capacity)
    return "claims " + std::to_string(msr->samplecnt) + " samples, more than its data hold";
  return {};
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
  // Zeros after the last record pad the file to a block; they hold no data.
  auto zero = [](char c) { return c == '\0'; };
  if (offset > 0 && std::all_of(record, record + left, zero)) return left;
  const int buffer = left > MAXRECLEN ? MAXRECLEN : static_cast<int>(left);
  // ms_detect: the record's length, 0 when no blockette 1000 gives it and
  // no next record follows within the bytes, negative for no record.
  const int detected = ms_detect(record, buffer);
  auto cut_short = [&](const std::string& how) {
    scan.records.push_back({raw_codes(record), offset, 0, 0, {},
                            at_byte(offset) + " is cut short (" + how + " bytes)"});
    return left;
  };
  if (detected > 0 && static_cast<std::size_t>(detected) > left)
    return cut_short(std::to_string(left) + " of " + std::to_string(detected));
  // The last record of a file may lack the blockette that gives its
  // length; then it is what is left.
  const int length_given = detected == 0 && is_record_length(left) ? buffer : 0;
  parsed_record header;
  int ret = msr_parse(record, buffer, &header.msr, length_given, 0, 0);
  if (ret > 0) return cut_short(std::to_string(left));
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
  if (header.msr->encoding == DE_ASCII) {
    piece.failure = "holds text, not samples";
  } else if (std::string problem = data_problem(header.msr); !problem.empty()) {
    piece.failure = at_byte(offset) + " " + problem;
  }
  if (!piece.failure.empty()) {
    scan.records.push_back(std::move(piece));
    return length;
  }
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

record_scan scan_bytes(char* bytes, std::size_t size) {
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

}  // namespace

record_scan scan_records(std::string& bytes) {
  quiet_library();
  const std::size_t size = bytes.size();
  bytes.append(read_past_end, '\0');
  record_scan scan = scan_bytes(bytes.data(), size);
  bytes.resize(size);
  return scan;
}

bool begins_a_record(std::string_view first_bytes) {
  quiet_library();
  std::string padded(first_bytes);
  padded.append(read_past_end, '\0');
  const std::size_t size = first_bytes.size();
  return ms_detect(padded.data(), size > MAXRECLEN ? MAXRECLEN : static_cast<int>(size)) > 0;
}

}  // namespace mseedio::detail
