/*
 * Packs one block of samples into miniSEED records held in a string, leaving the encoding to
 * libmseed. miniseed_records fills an MSRecord template from the block and points it at a buffer
 * of the sample type the encoding needs. msr_pack then hands the finished records to
 * append_record, which collects their bytes in order. The sample buffers belong to local vectors,
 * so the template has to let go of them before it is freed.
 */
#include "tests/mseedio/miniseed_writer.h"

#include <libmseed.h>

#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

void append_record(char* record, int length, void* into) {
  static_cast<std::string*>(into)->append(record, static_cast<std::size_t>(length));
}

void copy_code(char* to, const std::string& code) {
  // strncpy leaves no terminator when the code has 10 or more characters, so the eleventh byte is
  // set by hand. The target needs room for 11 bytes; longer codes are cut to 10.
  std::strncpy(to, code.c_str(), 10);
  to[10] = '\0';
}

}  // namespace

std::int64_t utc_time(int year, int jday, int hour, int min, int sec, int usec) {
  return ms_time2hptime(year, jday, hour, min, sec, usec);
}

std::string miniseed_records(const channel_block& block, bool little_endian) {
  std::vector<std::int32_t> ints;
  std::vector<float> floats;
  std::vector<double> doubles = block.samples;
  MSRecord* msr = msr_init(nullptr);
  copy_code(msr->network, block.network);
  copy_code(msr->station, block.station);
  copy_code(msr->location, block.location);
  copy_code(msr->channel, block.channel);
  msr->dataquality = 'D';
  msr->starttime = block.start;
  msr->samprate = block.rate;
  msr->reclen = block.record_length;
  msr->byteorder = little_endian ? 0 : 1;
  msr->numsamples = static_cast<std::int64_t>(block.samples.size());
  switch (block.encoding) {
    case sample_encoding::steim1:
    case sample_encoding::steim2:
    case sample_encoding::int16:
    case sample_encoding::int32:
      // The cast drops any fraction: 2.7 is stored as 2.
      for (double s : block.samples) ints.push_back(static_cast<std::int32_t>(s));
      msr->datasamples = ints.data();
      msr->sampletype = 'i';
      msr->encoding = block.encoding == sample_encoding::steim1   ? DE_STEIM1
                      : block.encoding == sample_encoding::steim2 ? DE_STEIM2
                      : block.encoding == sample_encoding::int16  ? DE_INT16
                                                                  : DE_INT32;
      break;
    case sample_encoding::float32:
      for (double s : block.samples) floats.push_back(static_cast<float>(s));
      msr->datasamples = floats.data();
      msr->sampletype = 'f';
      msr->encoding = DE_FLOAT32;
      break;
    case sample_encoding::float64:
      msr->datasamples = doubles.data();
      msr->sampletype = 'd';
      msr->encoding = DE_FLOAT64;
      break;
  }
  std::string bytes;
  std::int64_t packed = 0;
  // The 1 asks for a flush, so samples that do not fill a last record are still written.
  const int records = msr_pack(msr, append_record, &bytes, &packed, 1, 0);
  // msr_free also frees datasamples, which here is memory owned by a vector.
  msr->datasamples = nullptr;
  msr_free(&msr);
  if (records < 0 || packed != static_cast<std::int64_t>(block.samples.size()))
    throw std::runtime_error("libmseed could not pack the test records");
  return bytes;
}

}  // namespace testsupport
