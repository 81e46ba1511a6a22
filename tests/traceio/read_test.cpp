/*
 * Checks reading trace files with rsac1: which files it accepts, what it returns and what it
 * leaves in the header in memory. The tables pair a field name with its place in the file and its
 * value; full_header() writes them into an image and expect_header_of_full_file() asks for the
 * same entries through the getters, so a new entry is tested on both sides. Other tests patch or
 * truncate small files. Since a read replaces the header in memory, the refusal test first puts a
 * known header there and checks that it survives.
 */
#include <sys/stat.h>

#include <cstdint>
#include <limits>

#include "tests/traceio/trace_test.h"

namespace {

using testsupport::sac_bytes;
namespace word = testsupport::word;
namespace textpos = testsupport::textpos;

// word is an index of 4-byte words from the start of the file, so word 39 lies at byte 156.
struct real_case {
  const char* name;
  int word;
  float value;
};
struct int_case {
  const char* name;
  int word;
  int value;
};
// code is the number put in the file, and value is the text getihv must give for it, padded to
// eight characters.
struct enum_case {
  const char* name;
  int word;
  int code;
  const char* value;
};
struct logical_case {
  const char* name;
  int word;
  bool value;
};
// offset counts bytes, unlike the word index of the numeric tables: 624 with a width of 8 ends at
// 632, where the samples begin.
struct text_case {
  const char* name;
  int offset;
  int width;
  const char* value;
};

// Names as callers write them: any case, only the first 8 characters count.
const real_case reals[] = {
    {"DELTA", word::DELTA, 0.025f},   {"b", word::B, 12.5f},
    {"O", word::O, -3.25f},           {"T0", word::T0, 1.5f},
    {"t6", word::T6, 6.5f},           {"STLA", word::STLA, 34.9f},
    {"Stlo", word::STLO, -147.8f},    {"STEL", word::STEL, 200.0f},
    {"EVDP", word::EVDP, 10.0f},      {"MAG", 39, 7.1f},
    {"USER6", word::USER6, 1e-20f},   {"GCARC", 53, 45.0f},
    {"DEPMEN", word::DEPMEN, -0.5f},  {"CMPINC", 58, 90.0f},
    {"XMINIMUMxyz", 59, -1.0f},       {"YMAXIMUM", 62, 3e30f},
};
// NPTS must stay out of this table: it has to match the five samples of full_header(), or the read
// would be cut or refused.
const int_case ints[] = {
    {"NZYEAR", word::NZYEAR, 2021}, {"nzjday", word::NZJDAY, 77}, {"NZMSEC", word::NZMSEC, 999},
    {"NVHDR", word::NVHDR, 6},      {"NORID", 77, -7},             {"NWFID", 81, 123456789},
    {"NYSIZE", 83, 3},
};
// Code 500 has no name, so the getter gives its digits as text. IFTYPE has to be 1 here, since a
// spectrum needs a second data section that full_header() does not add.
const enum_case enums[] = {
    {"IFTYPE", word::IFTYPE, 1, "ITIME   "}, {"idep", word::IDEP, 7, "IVEL    "},
    {"IZTYPE", word::IZTYPE, 11, "IO      "}, {"IEVTYP", 92, 40, "IQUAKE  "},
    {"IMAGSRC", 96, 66, "ICALTECH"},         {"IQUAL", 93, 500, "500     "},
};
// LEVEN must be true, because rsac1 refuses a file that is not evenly spaced.
const logical_case logicals[] = {
    {"LEVEN", word::LEVEN, true},   {"lpspol", word::LPSPOL, true},
    {"LOVROK", word::LOVROK, true}, {"LCALDA", word::LCALDA, false},
};
const text_case texts[] = {
    {"KSTNM", textpos::KSTNM, 8, "COLA    "},
    {"kevnm", textpos::KEVNM, 16, "Alaska quake 12x"},
    {"KHOLE", textpos::KHOLE, 8, "00      "},
    {"KT0", textpos::KT0, 8, "P       "},
    {"KT6", textpos::KT6, 8, "llf     "},
    {"KUSER2", 592, 8, "abcdefgh"},
    {"KCMPNM", textpos::KCMPNM, 8, "BHZ     "},
    {"KNETWK", textpos::KNETWK, 8, "IU      "},
    {"KINST", 624, 8, "STS-1   "},
};

// The tables are laid over a valid file, so their entries win over what the constructor set. DELTA
// and B repeat its 0.025 and 12.5, which the read test also expects as interval and begin.
sac_bytes full_header() {
  sac_bytes file({1.5f, -2.25f, 1e-20f, 0.0f, 3e30f}, 0.025f, 12.5f);
  for (const auto& c : reals) file.real(c.word, c.value);
  for (const auto& c : ints) file.integer(c.word, c.value);
  for (const auto& c : enums) file.integer(c.word, c.code);
  for (const auto& c : logicals) file.integer(c.word, c.value ? 1 : 0);
  for (const auto& c : texts) file.text(c.offset, c.value, c.width);
  return file;
}

// Looks at the header in memory, so a successful read of the full file must come just before the
// call.
void expect_header_of_full_file() {
  for (const auto& c : reals) {
    float v = 0;
    int nerr = -1;
    traceio::getfhv(c.name, v, nerr);
    EXPECT_EQ(nerr, 0) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  for (const auto& c : ints) {
    int v = 0, nerr = -1;
    traceio::getnhv(c.name, v, nerr);
    EXPECT_EQ(nerr, 0) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  for (const auto& c : enums) {
    std::string v;
    int nerr = -1;
    traceio::getihv(c.name, v, nerr);
    EXPECT_EQ(nerr, 0) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  for (const auto& c : logicals) {
    // Starting from the opposite value makes a getter that stores nothing fail, for false entries
    // as well as true ones.
    bool v = !c.value;
    int nerr = -1;
    traceio::getlhv(c.name, v, nerr);
    EXPECT_EQ(nerr, 0) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  for (const auto& c : texts) {
    std::string v;
    int nerr = -1;
    traceio::getkhv(c.name, v, nerr);
    EXPECT_EQ(nerr, 0) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
}

class ReadTest : public trace_test {};

TEST_F(ReadTest, EveryKindOfFieldReadsBackInEitherByteOrder) {
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian file" : "little-endian file");
    std::string path = dir.file(big_endian ? "be.sac" : "le.sac");
    full_header().write(path, big_endian);

    trace_read r = read_trace(path, 5);
    EXPECT_EQ(r.nerr, 0);
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(r.begin, 12.5f);
    EXPECT_EQ(r.interval, 0.025f);
    // Compared exactly: changing the byte order does no arithmetic, so there is no rounding to
    // allow for.
    EXPECT_EQ(r.samples, (std::vector<float>{1.5f, -2.25f, 1e-20f, 0.0f, 3e30f}));
    expect_header_of_full_file();
  }
}

TEST_F(ReadTest, BigEndianFileIsWrittenBackUnchangedInMachineOrder) {
  sac_bytes file = full_header();
  file.write(dir.file("be.sac"), true);
  trace_read r = read_trace(dir.file("be.sac"), 5);
  ASSERT_EQ(r.nerr, 0);

  int nerr = -1;
  // The header comes from memory, where the read left it. No x values are needed as LEVEN is true.
  traceio::wsac0(dir.file("out.sac"), nullptr, r.samples.data(), nerr);
  EXPECT_EQ(nerr, 0);
  EXPECT_EQ(testsupport::read_file(dir.file("out.sac")), machine_order_bytes(file));
}

TEST_F(ReadTest, ReadBeyondTheMaximumIsCutAndTheHeaderSaysSo) {
  struct cut_case {
    int maximum;
    int count;
    int nerr;
  };
  // A cut read gives an error number and usable data: maximum 4 yields four samples, NPTS 4 and E
  // = -5 + 3 * 0.1 = -4.7. A maximum of 0 follows the same formula with a count of 0, which puts E
  // at -5.1, one interval before B.
  const cut_case cases[] = {{4, 4, traceio::err_cut}, {10, 10, 0}, {20, 10, 0}, {0, 0, traceio::err_cut}};
  std::vector<float> samples{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  sac_bytes(samples, 0.1f, -5.0f).write(dir.file("ten.sac"), true);

  for (const auto& c : cases) {
    SCOPED_TRACE("maximum " + std::to_string(c.maximum));
    // The buffer has room for 20 samples whatever the maximum, so extra samples would land in the
    // 99.0 filler and be seen.
    trace_read r = read_trace(dir.file("ten.sac"), c.maximum, 20);
    EXPECT_EQ(r.nerr, c.nerr);
    EXPECT_EQ(r.count, c.count);
    std::vector<float> expected(samples.begin(), samples.begin() + c.count);
    expected.resize(20, 99.0f);  // nothing written past the samples read
    EXPECT_EQ(r.samples, expected);
    EXPECT_EQ(int_field("NPTS"), c.count);
    EXPECT_EQ(field("E"), -5.0f + static_cast<float>(c.count - 1) * 0.1f);
  }
}

TEST_F(ReadTest, FilesOtherProgramsWriteAreAccepted) {
  // LEVEN left at -12345 by another program counts as evenly spaced; a
  // spectrum with both of its sections reads its first one.
  struct accepted_case {
    const char* what;
    int word;
    int value;
    bool second_section;
  };
  const accepted_case cases[] = {
      {"LEVEN unset", word::LEVEN, -12345, false},
      {"amplitude-phase spectrum", word::IFTYPE, 3, true},
      {"older header version", word::NVHDR, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sac_bytes file({1, 2, 3}, 1.0f);
    file.integer(c.word, c.value);
    // NPTS stays 3 although the file now holds six values.
    if (c.second_section) file.samples().insert(file.samples().end(), {7, 8, 9});
    file.write(dir.file("ok.sac"));
    trace_read r = read_trace(dir.file("ok.sac"), 10);
    EXPECT_EQ(r.nerr, 0);
    EXPECT_EQ(r.count, 3);
  }
}

// Files a read must refuse; each is made at the path given.
void write_with_word(const std::string& path, int w, int value) {
  // The file is sound except for this one word, so a refusal can be put down to it.
  sac_bytes file({1, 2, 3, 4}, 1.0f);
  file.integer(w, value);
  file.write(path);
}
void write_truncated(const std::string& path, std::size_t keep) {
  // The whole file is 632 + 16 = 648 bytes: keeping 632 + 15 loses one byte of the last sample,
  // and keeping 400 ends inside the header.
  testsupport::write_file(path, sac_bytes({1, 2, 3, 4}, 1.0f).bytes().substr(0, keep));
}

TEST_F(ReadTest, DamagedOrForeignFilesFailWithTheirNumberAndKeepTheHeader) {
  struct damaged_case {
    const char* what;
    void (*make)(const std::string& path);
    int nerr;
  };
  const damaged_case cases[] = {
      {"missing file", [](const std::string&) {}, traceio::err_no_such_file},
      {"directory", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }, traceio::err_no_such_file},
      {"last sample cut off", [](const std::string& p) { write_truncated(p, 632 + 15); },
       traceio::err_short_file},
      {"header cut off", [](const std::string& p) { write_truncated(p, 400); },
       traceio::err_short_file},
      {"empty file", [](const std::string& p) { write_truncated(p, 0); }, traceio::err_short_file},
      {"negative NPTS", [](const std::string& p) { write_with_word(p, word::NPTS, -4); },
       traceio::err_bad_npts},
      {"undefined NPTS", [](const std::string& p) { write_with_word(p, word::NPTS, -12345); },
       traceio::err_bad_npts},
      {"NPTS far beyond the file",
       [](const std::string& p) {
         // 2147483647 samples of 4 bytes make 8589934588 bytes, more than a 32-bit size can hold.
         // The read must still find that the file's 16 bytes are too few.
         write_with_word(p, word::NPTS, std::numeric_limits<std::int32_t>::max());
       },
       traceio::err_short_file},
      {"real-imaginary spectrum without its second section",
       [](const std::string& p) { write_with_word(p, word::IFTYPE, 2); }, traceio::err_short_file},
      {"not evenly spaced",
       [](const std::string& p) {
         // The x section is supplied, so the file has its full length and the spacing is what gets
         // it refused.
         sac_bytes file({1, 2, 3, 4}, 1.0f);
         file.integer(word::LEVEN, 0);
         file.samples().insert(file.samples().end(), {0, 1, 2, 3});
         file.write(p);
       },
       traceio::err_not_evenly},
      {"version 0", [](const std::string& p) { write_with_word(p, word::NVHDR, 0); },
       traceio::err_not_sac},
      {"version 7", [](const std::string& p) { write_with_word(p, word::NVHDR, 7); },
       traceio::err_not_sac},
  };

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const damaged_case& c = cases[i];
    SCOPED_TRACE(c.what);
    // Written anew for each case, this leaves NPTS 2, B 100 and E = 100 + 1 * 2 = 102 in memory. A
    // header taken over from a damaged file would replace them.
    float marker[2] = {5.0f, 6.0f};
    int nerr = -1;
    traceio::wsac1(dir.file("marker.sac"), marker, 2, 100.0f, 2.0f, nerr);
    ASSERT_EQ(nerr, 0);

    // The index gives each case a name of its own; the missing-file case relies on nothing lying
    // there.
    std::string path = dir.file("damaged" + std::to_string(i) + ".sac");
    c.make(path);
    testing::internal::CaptureStderr();
    trace_read r = read_trace(path, 10);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(r.nerr, c.nerr);
    // All ten places must keep the filler, so a file found short at its last byte may not deliver
    // its first samples either.
    EXPECT_EQ(r.samples, std::vector<float>(10, 99.0f)) << "no sample of a damaged file";
    EXPECT_EQ(int_field("NPTS"), 2);
    EXPECT_EQ(field("B"), 100.0f);
    EXPECT_EQ(field("E"), 102.0f);
    // A directory shares the missing file's number and is just as silent.
    if (c.nerr == traceio::err_no_such_file) {
      EXPECT_EQ(err, "") << "the caller reports a missing file";
    } else {
      EXPECT_EQ(err.rfind("ERROR " + std::to_string(c.nerr) + ": ", 0), 0u) << err;
      EXPECT_NE(err.find(path), std::string::npos) << err;
    }
    if (c.nerr == traceio::err_not_sac) {
      EXPECT_EQ(err, "ERROR 1317: not in sac format, nor byteswapped sac format. " + path + "\n");
    }
  }
}

}  // namespace
