/*
 * Checks how miniSEED bytes become one trace with a SAC header per channel. A test describes a
 * series as a channel_block, has miniseed_records encode it, joins or damages the resulting
 * strings and passes them to read_miniseed, so the expected samples, times and messages follow
 * from the values put in. Failure has two levels: an error of the whole file, which leaves no
 * channels, and a failure text on one channel, which stays in the list while the others still
 * read. The closing tests go through files on disk, where SAC and miniSEED are told apart, and
 * through the names built from channel codes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mseedio/miniseed.h"
#include "mseedio/trace_files.h"
#include "tests/mseedio/miniseed_writer.h"
#include "tests/support/test_support.h"

namespace {

using mseedio::channel_trace;
using testsupport::channel_block;
using testsupport::miniseed_records;
using testsupport::sample_encoding;
using testsupport::utc_time;
using traceio::field;

// 2024-04-09 (day 100) 01:02:03.4567: a start 0.7 ms past a millisecond.
const std::int64_t t0 = utc_time(2024, 100, 1, 2, 3, 456700);
// Times here are counts of microseconds, so offsets in the tests are added to t0 directly.
constexpr std::int64_t second = 1000000;

// A sawtooth of whole numbers: with from 0 it runs 0, -8, -16 down to -48 at i = 6, then jumps to
// 21. Neighbours differ, so a lost, repeated or swapped sample shows, and the values are small
// enough for a float to hold exactly.
std::vector<double> ramp(int count, int from) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(from + 3 * i - (i % 7) * 11);
  return values;
}

// The network is XX and the rate 20 samples per second, so 300 samples last 15 s. Tests that need
// another rate or encoding change the returned block before encoding it.
channel_block block(std::string station, std::string location, std::string channel,
                    std::int64_t start, std::vector<double> samples) {
  return {"XX", std::move(station), std::move(location), std::move(channel), start, 20,
          std::move(samples)};
}

// Rounds the input to float once, so the tests can compare samples for equality without a
// tolerance.
std::vector<float> as_floats(const std::vector<double>& values) {
  return std::vector<float>(values.begin(), values.end());
}

// The first argument is a copy, so the caller's series stays as it was and can be used again.
std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The pointer points into file.channels and is good only while that file lives and its list is
// unchanged. It is null when no channel has the name, so callers check it before use.
const channel_trace* find(const mseedio::miniseed_file& file, const std::string& name) {
  for (const channel_trace& c : file.channels)
    if (mseedio::channel_name(c.id) == name) return &c;
  return nullptr;
}

// Three channels whose records are interleaved in the file: one with a gap
// of 10 s, one whose records come out of order, one whose second series
// overlaps the first by 0.02 s (less than half of its 0.05 s interval).
TEST(MiniseedRead, EachChannelIsOneTraceAndAGapFailsOnlyItsChannel) {
  // The first series lasts 15 s, so a second one that follows without a break starts at t0 + 15 s.
  // The gap case starts at 25 s, the overlap case 20000 microseconds early.
  const std::vector<double> first = ramp(300, -500), then = ramp(200, 40);
  const std::string gap_a = miniseed_records(block("GAP", "", "BHZ", t0, first));
  const std::string gap_b = miniseed_records(block("GAP", "", "BHZ", t0 + 25 * second, then));
  const std::string order_a = miniseed_records(block("ORD", "00", "BHN", t0, first));
  const std::string order_b = miniseed_records(block("ORD", "00", "BHN", t0 + 15 * second, then));
  const std::string over_a = miniseed_records(block("OVL", "00", "BHE", t0, first));
  const std::string over_b =
      miniseed_records(block("OVL", "00", "BHE", t0 + 15 * second - 20000, then));

  // The later half of ORD comes before its earlier half, and no channel has its two halves side by
  // side, so the reader must gather records by channel and put them in time order.
  mseedio::miniseed_file file =
      mseedio::read_miniseed(gap_a + order_b + over_a + gap_b + order_a + over_b);
  ASSERT_EQ(file.error, 0) << file.failure;
  ASSERT_EQ(file.channels.size(), 3u);
  // An empty location code keeps its place in the name, hence the two dots in a row.
  EXPECT_EQ(mseedio::channel_name(file.channels[0].id), "XX.GAP..BHZ");
  EXPECT_EQ(mseedio::channel_name(file.channels[1].id), "XX.ORD.00.BHN");
  EXPECT_EQ(mseedio::channel_name(file.channels[2].id), "XX.OVL.00.BHE");

  EXPECT_FALSE(file.channels[0].ok());
  // The time given is when the missing sample was due: 01:02:03.4567 plus 15 s. The next record
  // itself starts at 01:02:28.4567.
  EXPECT_EQ(file.channels[0].failure, "gap of 10 s at 2024-04-09T01:02:18.456700");

  const channel_trace& ordered = file.channels[1];
  ASSERT_TRUE(ordered.ok()) << ordered.failure;
  EXPECT_EQ(ordered.trace->samples, as_floats(joined(first, then)));
  // The reference time comes from the earliest record, not from the first one in the file, which
  // would give second 18.
  EXPECT_EQ(ordered.trace->header.integer(field::NZSEC), 3);

  const channel_trace& overlapping = file.channels[2];
  ASSERT_TRUE(overlapping.ok()) << overlapping.failure;
  // The small overlap costs no samples: all 300 + 200 are kept, as if the series met exactly.
  EXPECT_EQ(overlapping.trace->samples, as_floats(joined(first, then)));
}

// The header is the one a fresh SAC file of the channel holds: every other
// field undefined (LPSPOL false).
TEST(MiniseedRead, TraceCarriesTheHeaderOfAFreshSacFileOfIt) {
  const std::vector<double> samples = ramp(500, 7);
  mseedio::miniseed_file file =
      mseedio::read_miniseed(miniseed_records(block("ORD", "00", "BHN", t0, samples)));
  ASSERT_EQ(file.error, 0);
  ASSERT_EQ(file.channels.size(), 1u);
  ASSERT_TRUE(file.channels[0].ok()) << file.channels[0].failure;

  traceio::header expected;
  expected.set_text(field::KNETWK, "XX");
  expected.set_text(field::KSTNM, "ORD");
  expected.set_text(field::KHOLE, "00");
  expected.set_text(field::KCMPNM, "BHN");
  expected.set_integer(field::NZYEAR, 2024);
  expected.set_integer(field::NZJDAY, 100);
  expected.set_integer(field::NZHOUR, 1);
  expected.set_integer(field::NZMIN, 2);
  expected.set_integer(field::NZSEC, 3);
  expected.set_integer(field::NZMSEC, 456);
  // The start is 456.7 ms into the second. NZMSEC takes the whole 456 and B the remaining 0.7 ms,
  // in seconds.
  const auto begin = static_cast<float>(0.0007);
  expected.set_real(field::B, begin);
  expected.set_real(field::DELTA, 0.05f);
  expected.set_integer(field::NPTS, 500);
  // The last of 500 samples lies 499 intervals after the first, about 24.95 s. The sum is done in
  // float because the headers are compared for equality, and a sum in double could round
  // differently.
  expected.set_real(field::E, begin + 499.0f * 0.05f);
  expected.set_integer(field::NVHDR, 6);
  expected.set_enum(field::IFTYPE, "ITIME");
  expected.set_enum(field::IDEP, "IUNKN");
  expected.set_enum(field::IZTYPE, "IB");
  expected.set_logical(field::LEVEN, true);
  expected.set_logical(field::LOVROK, true);
  expected.set_logical(field::LCALDA, true);
  EXPECT_TRUE(file.channels[0].trace->header == expected);
  EXPECT_EQ(file.channels[0].trace->samples, as_floats(samples));
}

TEST(MiniseedRead, ReferenceTimeIsTheFirstSampleCutToTheMillisecond) {
  struct reference_case {
    std::int64_t start;
    int year, jday, hour, min, sec, msec;
    double begin;
  };
  // Cutting is not rounding: 999.9 ms stays 999 with B 0.0009 and does not carry into second 4.
  // The 2023 case must stay in the old year. The 1969 case lies before 1970, where a count from
  // that year is negative: -999500 microseconds cut toward zero would give millisecond 1 and B
  // -0.0005, while cutting downward gives 0 and 0.0005.
  const reference_case cases[] = {
      {utc_time(2024, 100, 1, 2, 3, 0), 2024, 100, 1, 2, 3, 0, 0.0},
      {utc_time(2024, 100, 1, 2, 3, 999900), 2024, 100, 1, 2, 3, 999, 0.0009},
      {utc_time(2023, 365, 23, 59, 59, 1000), 2023, 365, 23, 59, 59, 1, 0.0},
      {utc_time(1969, 365, 23, 59, 59, 500), 1969, 365, 23, 59, 59, 0, 0.0005},
  };
  for (const reference_case& c : cases) {
    SCOPED_TRACE(c.start);
    mseedio::miniseed_file file =
        mseedio::read_miniseed(miniseed_records(block("REF", "", "HHZ", c.start, ramp(10, 0))));
    ASSERT_EQ(file.channels.size(), 1u);
    ASSERT_TRUE(file.channels[0].ok()) << file.channels[0].failure;
    const traceio::header& h = file.channels[0].trace->header;
    EXPECT_EQ(h.integer(field::NZYEAR), c.year);
    EXPECT_EQ(h.integer(field::NZJDAY), c.jday);
    EXPECT_EQ(h.integer(field::NZHOUR), c.hour);
    EXPECT_EQ(h.integer(field::NZMIN), c.min);
    EXPECT_EQ(h.integer(field::NZSEC), c.sec);
    EXPECT_EQ(h.integer(field::NZMSEC), c.msec);
    EXPECT_EQ(h.real(field::B), static_cast<float>(c.begin));
    // An empty location leaves the field undefined, not filled with blanks.
    EXPECT_TRUE(h.is_undefined(field::KHOLE));
  }
}

// At 20 samples per second half a sample is 0.025 s.
TEST(MiniseedRead, RecordsJoinWithinHalfASampleAndFailBeyond) {
  struct break_case {
    std::int64_t offset;  // of the second series from where the first ends
    double rate;          // of the second series
    std::string failure;  // empty: the channel reads
  };
  const std::int64_t due = t0 + 15 * second;  // 300 samples at 20 per second
  // The limit of 25000 microseconds is tried from both sides, 24000 and 26000. An offset of -15 s
  // starts the second series together with the first. A change of rate fails even with no break in
  // time. All failures name the time at which the next sample was due, whatever the offset.
  const break_case cases[] = {
      {24000, 20, ""},
      {-24000, 20, ""},
      {26000, 20, "gap of 0.026 s at 2024-04-09T01:02:18.456700"},
      {-26000, 20, "overlap of 0.026 s at 2024-04-09T01:02:18.456700"},
      {-15 * second, 20, "overlap of 15 s at 2024-04-09T01:02:18.456700"},
      {0, 40, "sample rate changes from 20 to 40 Hz at 2024-04-09T01:02:18.456700"},
  };
  // This channel's records lie between the two series of TWO, so each case also shows that the
  // break there does not touch a neighbour.
  const std::string steady = miniseed_records(block("ONE", "", "BHZ", t0, ramp(900, 1)));
  for (const break_case& c : cases) {
    SCOPED_TRACE(c.offset);
    channel_block later = block("TWO", "", "BHZ", due + c.offset, ramp(100, 5));
    later.rate = c.rate;
    mseedio::miniseed_file file = mseedio::read_miniseed(
        miniseed_records(block("TWO", "", "BHZ", t0, ramp(300, 9))) + steady +
        miniseed_records(later));
    ASSERT_EQ(file.error, 0);
    const channel_trace* one = find(file, "XX.ONE..BHZ");
    const channel_trace* two = find(file, "XX.TWO..BHZ");
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(one->ok());
    EXPECT_EQ(two->failure, c.failure);
    if (c.failure.empty()) {
      ASSERT_TRUE(two->ok());
      EXPECT_EQ(two->trace->samples.size(), 400u);
      EXPECT_EQ(two->trace->header.integer(field::NPTS), 400);
    }
  }
}

TEST(MiniseedRead, EveryNumericEncodingGivesTheSamplesAsFloats) {
  // All values fit 16 bits, but the step from -20000 to 30000 is 50000 and does not, so the Steim
  // encodings need a wide difference next to the narrow ones for the run of ones.
  const std::vector<double> whole = {0, 5, -7, 1000, -20000, 30000, 1, 1, 1, 2};
  // Fractions go only to the two floating-point encodings, as integers cannot hold them. 0.25 is
  // exact in binary, while -0.001 has to be rounded from double to float.
  std::vector<double> fractional = whole;
  fractional[1] = 0.25;
  fractional[2] = -1.0e-3;
  struct encoding_case {
    sample_encoding encoding;
    const std::vector<double>* samples;
  };
  const encoding_case cases[] = {
      {sample_encoding::steim1, &whole},       {sample_encoding::steim2, &whole},
      {sample_encoding::int16, &whole},        {sample_encoding::int32, &whole},
      {sample_encoding::float32, &fractional}, {sample_encoding::float64, &fractional},
  };
  for (const encoding_case& c : cases) {
    for (bool little_endian : {false, true}) {
      // The tens give the encoding and the last digit the byte order, 1 for little-endian.
      SCOPED_TRACE(static_cast<int>(c.encoding) * 10 + little_endian);
      channel_block b = block("ENC", "", "BHZ", t0, *c.samples);
      b.encoding = c.encoding;
      mseedio::miniseed_file file = mseedio::read_miniseed(miniseed_records(b, little_endian));
      ASSERT_EQ(file.channels.size(), 1u);
      ASSERT_TRUE(file.channels[0].ok()) << file.channels[0].failure;
      EXPECT_EQ(file.channels[0].trace->samples, as_floats(*c.samples));
    }
  }
}

// Two channels: A in the record at byte 0, B in those at 512 and 1024.
TEST(MiniseedRead, DamagedOrCutFileFailsWithWhereAndWhy) {
  const std::string a = miniseed_records(block("A", "", "BHZ", t0, ramp(300, 0)));
  const std::string b = miniseed_records(block("B", "", "BHZ", t0, ramp(800, 0)));
  // The byte offsets in the messages below rest on these sizes: one record for A, two for B.
  ASSERT_EQ(a.size(), 512u);
  ASSERT_EQ(b.size(), 1024u);
  const std::string whole = a + b;

  // The end of the file cuts B's last record: B fails, A reads.
  mseedio::miniseed_file cut = mseedio::read_miniseed(whole.substr(0, 1024 + 300));
  ASSERT_EQ(cut.error, 0);
  ASSERT_EQ(cut.channels.size(), 2u);
  EXPECT_TRUE(cut.channels[0].ok());
  // The 300 bytes left still hold the 48-byte fixed header with the channel's codes, so the damage
  // can be put down to B. B fails as a whole although its record at byte 512 is complete.
  EXPECT_EQ(cut.channels[1].failure, "record at byte 1024 is cut short (300 of 512 bytes)");

  // Zeros padding the file to a block after its last record are no damage.
  mseedio::miniseed_file padded = mseedio::read_miniseed(whole + std::string(2000, '\0'));
  // 2000 is not a multiple of 512, so the padding need not fill whole records.
  ASSERT_EQ(padded.error, 0) << padded.failure;
  ASSERT_EQ(padded.channels.size(), 2u);
  EXPECT_TRUE(padded.channels[0].ok() && padded.channels[1].ok());

  struct file_case {
    std::string bytes;
    int error;
    std::string failure;
  };
  std::string overwritten = whole;
  // This wipes out the fixed header of B's first record and keeps the length of the file, so what
  // stands at byte 512 can no longer be read as a record.
  overwritten.replace(512, 48, 48, 'x');
  // Here the trouble cannot be tied to a channel, so the whole file fails. When the first record
  // is good the error is err_bad_record with the byte where reading stopped; when the file does
  // not even begin with a record, is empty or holds just zeros, it is err_not_miniseed.
  const file_case cases[] = {
      {whole.substr(0, 1024 + 20), mseedio::err_bad_record,
       "record at byte 1024 is cut short (20 bytes)"},
      {overwritten, mseedio::err_bad_record, "no miniSEED record at byte 512"},
      {whole.substr(0, 40), mseedio::err_not_miniseed, "not a miniSEED file"},
      {"", mseedio::err_not_miniseed, "not a miniSEED file"},
      {std::string(512, '\0'), mseedio::err_not_miniseed, "not a miniSEED file"},
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.failure);
    mseedio::miniseed_file file = mseedio::read_miniseed(c.bytes);
    EXPECT_EQ(file.error, c.error);
    EXPECT_EQ(file.failure, c.failure);
    // A's record is intact in the first two cases, yet no channel is handed out.
    EXPECT_TRUE(file.channels.empty());
  }
}

// Damage to one record, at offsets of the fixed header (sample count at
// bytes 30-31, big-endian here; sample rate factor at 32-33), of blockette
// 1000 (encoding at byte 52) and of a Steim record's first frame (its third
// word holds the last sample). The other channel still reads.
TEST(MiniseedRead, RecordThatCannotBeDecodedSafelyFailsItsChannel) {
  struct damage_case {
    sample_encoding encoding;
    int at;
    std::string bytes;
    std::string failure;
  };
  // 0x9d89 is 40329 and 0xffff is 65535, far beyond a 512-byte record, which has room for at most
  // 128 four-byte floats. 0x63 is encoding 99. The zero bytes are built by count because a literal
  // "\0" would turn into an empty string and change nothing.
  const damage_case cases[] = {
      {sample_encoding::steim2, testsupport::data_offset + 8, std::string(4, '\x7f'),
       "record at byte 0 fails its integrity check (damaged data)"},
      {sample_encoding::float32, 30, "\x9d\x89",
       "record at byte 0 claims 40329 samples, more than its data hold"},
      {sample_encoding::steim1, 30, "\xff\xff",
       "record at byte 0 claims 65535 samples, more than its data hold"},
      {sample_encoding::int32, 52, "\x63",
       "record at byte 0 uses data encoding 99, which is not read"},
      {sample_encoding::int32, 52, std::string(1, '\0'), "holds text, not samples"},
      {sample_encoding::int32, 32, std::string(2, '\0'), "has no sample rate"},
  };
  const std::string other = miniseed_records(block("B", "", "BHZ", t0, ramp(50, 0)));
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.failure);
    channel_block b = block("A", "", "BHZ", t0, ramp(100, 0));
    b.encoding = c.encoding;
    std::string record = miniseed_records(b);
    // The series must fit one record, so that the damaged one is at byte 0 and the other channel
    // follows at byte 512.
    ASSERT_EQ(record.size(), 512u);
    // As many bytes are taken out as are put in, so the record keeps its length and the next one
    // its place.
    record.replace(static_cast<std::size_t>(c.at), c.bytes.size(), c.bytes);
    mseedio::miniseed_file file = mseedio::read_miniseed(record + other);
    ASSERT_EQ(file.channels.size(), 2u);
    EXPECT_EQ(file.channels[0].failure, c.failure);
    EXPECT_TRUE(file.channels[1].ok());
  }
}

TEST(MiniseedRecognition, ByContentOfTheFirstBytes) {
  const std::string records = miniseed_records(block("A", "", "BHZ", t0, ramp(300, 0)));
  const std::string sac = testsupport::sac_bytes({1, 2, 3}, 0.05f).bytes();
  // The first 64 bytes are enough to recognise a record, but 40 are fewer than the fixed header's
  // 48. The 600 blanks show that length alone does not count.
  EXPECT_TRUE(mseedio::is_miniseed(records));
  EXPECT_TRUE(mseedio::is_miniseed(records.substr(0, 64)));
  EXPECT_FALSE(mseedio::is_miniseed(records.substr(0, 40)));
  EXPECT_FALSE(mseedio::is_miniseed(sac));
  EXPECT_FALSE(mseedio::is_miniseed(std::string(600, ' ')));
  EXPECT_FALSE(mseedio::is_miniseed(""));
}

TEST(TraceFileRead, SacAndMiniseedFilesAreEachReadAsTheirKind) {
  testsupport::temp_dir dir;
  // BHZ is written before BHN, and traces[1] below is BHN: the traces come in file order, not
  // sorted by name.
  testsupport::write_file(dir.file("day.mseed"),
                          miniseed_records(block("A", "10", "BHZ", t0, ramp(300, 0))) +
                              miniseed_records(block("A", "10", "BHN", t0, ramp(30, 0))));
  testsupport::sac_bytes({1, 2, 3}, 0.05f)
      .text(testsupport::textpos::KNETWK, "IU")
      .text(testsupport::textpos::KSTNM, "COLA")
      .text(testsupport::textpos::KCMPNM, "BHZ")
      .write(dir.file("cola.sac"));

  mseedio::trace_file m = mseedio::read_trace_file(dir.file("day.mseed"));
  EXPECT_EQ(m.format, mseedio::trace_format::miniseed);
  ASSERT_EQ(m.traces.size(), 2u);
  EXPECT_EQ(mseedio::output_name(m.traces[1].id), "XX.A.10.BHN.sac");
  EXPECT_EQ(m.traces[1].trace->samples.size(), 30u);

  mseedio::trace_file s = mseedio::read_trace_file(dir.file("cola.sac"));
  EXPECT_EQ(s.format, mseedio::trace_format::sac);
  ASSERT_EQ(s.traces.size(), 1u);
  // No location was set in this SAC file, so its place in the name is empty, as with a miniSEED
  // channel that has none.
  EXPECT_EQ(mseedio::output_name(s.traces[0].id), "IU.COLA..BHZ.sac");
  EXPECT_EQ(s.traces[0].trace->samples, (std::vector<float>{1, 2, 3}));

  testsupport::write_file(dir.file("text"), "not a trace\n");
  // A file that is not recognised as miniSEED ends with the SAC reader's error: these 12 bytes are
  // too short for a SAC header. read_traces takes miniSEED alone, so it turns down even a sound
  // SAC file, and it reports a missing file with mseedio's own code.
  EXPECT_EQ(mseedio::read_trace_file(dir.file("text")).error, traceio::err_short_file);
  EXPECT_EQ(mseedio::read_trace_file(dir.file("missing")).error, traceio::err_no_such_file);
  EXPECT_EQ(mseedio::read_traces(dir.file("cola.sac")).error, mseedio::err_not_miniseed);
  EXPECT_EQ(mseedio::read_traces(dir.file("missing")).error, mseedio::err_no_such_file);
}

TEST(MiniseedNames, OutputNameStaysInItsDirectory) {
  struct name_case {
    mseedio::channel_id id;
    std::string name;
  };
  // In the last case the slash, the blank, the asterisk and the dots inside a code each become an
  // underscore. The dots that remain are the separators and the suffix, so a code of two dots
  // cannot lead to a parent directory.
  const name_case cases[] = {
      {{"IU", "COLA", "00", "BHZ"}, "IU.COLA.00.BHZ.sac"},
      {{"IU", "ANMO", "", "BHZ"}, "IU.ANMO..BHZ.sac"},
      {{"X/", "..", "0 ", "B*Z"}, "X_.__.0_.B_Z.sac"},
  };
  for (const name_case& c : cases) EXPECT_EQ(mseedio::output_name(c.id), c.name);
  EXPECT_EQ(mseedio::channel_name({"IU", "ANMO", "", "BHZ"}), "IU.ANMO..BHZ");
}

}  // namespace
