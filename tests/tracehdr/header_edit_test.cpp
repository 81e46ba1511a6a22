// tracehdr -c sets header fields in place; --json and -f list them for
// scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/geodesy/vincenty.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::run_options;
using testsupport::run_result;
using testsupport::sac_bytes;
namespace word = testsupport::word;
namespace textpos = testsupport::textpos;
namespace fs = std::filesystem;

constexpr int isynth_word = 94;  // an enumerated field, set here to a code without a name

// Tests that compare file names in the output pass the directory as cwd and bare names as
// arguments, which keeps the temporary path out of the expected text.
run_result tracehdr(std::vector<std::string> args, const std::string& cwd = "") {
  run_options o;
  o.args = std::move(args);
  o.cwd = cwd;
  o.unset_env = {"SACAUX"};
  return testsupport::run_program(TRACEHDR_BIN, o);
}

// A converted miniSEED trace: station coordinates undefined. The samples
// include a signalling NaN, which only a copy bit for bit keeps.
sac_bytes converted_trace() {
  // 0x7fa00001 has all exponent bits set and the quiet bit 0x00400000 clear. Arithmetic on it, or
  // some conversions, would set that bit, and the comparison of bytes would then fail.
  sac_bytes t({1.5f, std::bit_cast<float>(0x7fa00001u), -2.0f, 0.25f}, 0.05f, 2.0f);
  t.reference_time(2013, 144, 5, 40, 9, 19)
      .real(word::USER6, 7.0f)
      .integer(word::IDEP, 5)
      .text(textpos::KSTNM, "COLA")
      .text(textpos::KCMPNM, "BHZ");
  return t;
}

// USER6 and KSTNM have values in converted_trace(), so undef has something to clear. B starts at
// 2.0 there, and B+=10.5 must give 12.5. The name stlo and the value false are in lower case on
// purpose of coverage. An entry added here needs its counterpart in with_every_kind_set().
const std::vector<std::string> every_kind = {
    "-c", "STLA=64.8736",         "-c", "stlo=-147.8616",  "-c", "STEL=200",
    "-c", "NZYEAR=2014",          "-c", "IDEP=IVEL",       "-c", "IZTYPE=IB",
    "-c", "LPSPOL=TRUE",          "-c", "LCALDA=false",    "-c", "KNETWK=IU",
    "-c", "KEVNM=SEA OF OKHOTSK", "-c", "USER6=undef", "-c", "KSTNM=undef",
    "-c", "B+=10.5",              "-c", "T0=3"};

// The same changes, at the published word numbers and byte offsets.
sac_bytes with_every_kind_set(sac_bytes t) {
  // Enumerated names are stored as codes, IVEL as 7 and IB as 9, and logicals as 1 or 0. KEVNM is
  // 16 bytes wide where the other texts have 8, hence the extra argument. An undefined number is
  // -12345.0 and an undefined text "-12345".
  return t.real(word::STLA, 64.8736f)
      .real(word::STLO, -147.8616f)
      .real(word::STEL, 200.0f)
      .integer(word::NZYEAR, 2014)
      .integer(word::IDEP, 7)
      .integer(word::IZTYPE, 9)
      .integer(word::LPSPOL, 1)
      .integer(word::LCALDA, 0)
      .text(textpos::KNETWK, "IU")
      .text(textpos::KEVNM, "SEA OF OKHOTSK", 16)
      .real(word::USER6, -12345.0f)
      .text(textpos::KSTNM, "-12345")
      .real(word::B, 12.5f)
      .real(word::T0, 3.0f);
}

TEST(TracehdrEdit, SetsEachKindOfFieldInTheFilesOwnByteOrderAndKeepsTheRest) {
  testsupport::temp_dir dir;
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    const std::string path = dir.file("trace.sac");
    // The file is written afresh in each round, so the shift of B starts from 2.0 both times.
    converted_trace().write(path, big_endian);
    std::vector<std::string> args = every_kind;
    args.push_back(path);

    run_result r = tracehdr(args);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The whole file is compared, samples included. A rewrite in the machine's order would pass
    // one round and fail the other.
    EXPECT_EQ(testsupport::read_file(path), with_every_kind_set(converted_trace()).bytes(big_endian));
  }
}

// Mode 0444 gives nobody write permission, so for an ordinary user an edit that opened the target
// for writing would fail. The run must succeed all the same and leave the mode as it was.
TEST(TracehdrEdit, KeepsTheFilesPermissionsAndALinkIntoAnArchive) {
  testsupport::temp_dir dir, archive;
  const std::string target = archive.file("IU.COLA.00.BHZ");
  converted_trace().write(target);
  ::chmod(target.c_str(), 0444);
  fs::create_symlink(target, dir.file("COLA.sac"));

  run_result r = tracehdr({"-c", "STLA=64.8736", dir.file("COLA.sac")});

  EXPECT_EQ(r.status, 0) << r.err;
  // Replacing the name given on the command line would turn the link into a regular file and leave
  // the archive's copy unedited. Both the link and the target's bytes are therefore checked.
  EXPECT_TRUE(fs::is_symlink(dir.file("COLA.sac")));
  EXPECT_EQ(testsupport::read_file(target),
            converted_trace().real(word::STLA, 64.8736f).bytes());
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// One argument of -c and the exact cause printed after it. The test builds the full message from
// both, so a reworded cause fails here.
struct refused_change {
  std::string argument;
  std::string cause;
};

TEST(TracehdrEdit, BadNameOrValueIsRefusedBeforeAnyFileIsTouched) {
  // Range cases sit just past a limit where they can: 1000 for NZMSEC, whose last value is 999,
  // and 0 for NZJDAY, whose first is 1. The long KEVNM has 22 characters for a field of 16.
  const refused_change cases[] = {
      {"STLAT=1", "no such header field"},
      {"STLA", "not NAME=VALUE"},
      {"STLA=north", "not a finite real number"},
      {"STLA=nan", "not a finite real number"},
      {"NZYEAR=2014.5", "not a 32-bit integer"},
      {"IDEP=IFAST", "no such enumerated value"},
      {"LEVEN=yes", "not TRUE or FALSE"},
      {"NPTS=10", "describes the file's data and cannot be changed"},
      {"STLA+=1", "only the relative times B, E, O, A, F and T0..T9 can be shifted"},
      {"KSTNM=TOOLONGNAME", "longer than the 8 characters of KSTNM"},
      {"KEVNM=SEA OF OKHOTSK, RUSSIA", "longer than the 16 characters of KEVNM"},
      {"DELTA=0", "not a positive sampling interval"},
      {"DELTA=-0.01", "not a positive sampling interval"},
      {"DELTA=inf", "not a finite real number"},
      {"DELTA=undef", "not a positive sampling interval"},
      {"STLA=90.5", "outside -90..90"},
      {"EVLO=-181", "outside -180..360"},
      {"CMPINC=181", "outside 0..180"},
      {"NZJDAY=0", "outside 1..366"},
      {"NZMSEC=1000", "outside 0..999"},
  };
  testsupport::temp_dir dir;
  const std::string original = converted_trace().bytes();
  testsupport::write_file(dir.file("a.sac"), original);
  testsupport::write_file(dir.file("b.sac"), original);
  for (const refused_change& c : cases) {
    SCOPED_TRACE(c.argument);
    // The good change and a.sac come before the bad change. A program that edited files while
    // still reading its arguments would already have altered a.sac.
    run_result r = tracehdr({"-c", "STEL=1", dir.file("a.sac"), "-c", c.argument, dir.file("b.sac")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tracehdr: -c " + c.argument + ": " + c.cause + "\n");
    EXPECT_EQ(testsupport::read_file(dir.file("a.sac")), original);
    EXPECT_EQ(testsupport::read_file(dir.file("b.sac")), original);
  }
}

// Setting the coordinates fills distance and azimuths on the ellipsoid.
TEST(TracehdrEdit, NewCoordinatesGiveDistanceAndAzimuths) {
  testsupport::temp_dir dir;
  const std::string path = dir.file("a.sac");
  // LCALDA is set to 1 so that the program may compute the geometry; the coordinates start
  // undefined.
  converted_trace().integer(word::LCALDA, 1).write(path);

  run_result r = tracehdr({"-c", "STLA=64.8736", "-c", "STLO=-147.8616", "-c", "EVLA=54.89",
                           "-c", "EVLO=153.22", path});

  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = testsupport::read_file(path);
  // The arguments are floats, as the header stores them, so both sides start from the same rounded
  // coordinates.
  const vincenty::inverse_result v = vincenty::inverse(54.89f, 153.22f, 64.8736f, -147.8616f);
  // Word numbers in the header. A word has 4 bytes, so DIST at word 50 is read from byte 200.
  constexpr int DIST = 50, AZ = 51, BAZ = 52, GCARC = 53;
  EXPECT_NEAR(testsupport::real_at(bytes, 4 * DIST), v.metres / 1000, 1e-3);
  // Adding 360 before the remainder brings a negative azimuth into 0..360: -10 becomes 350.
  EXPECT_NEAR(testsupport::real_at(bytes, 4 * AZ), std::fmod(v.azimuth1 + 360, 360), 1e-4);
  // BAZ looks from the station back to the event, so the direction at the far end is turned by 180
  // as well: 30 becomes 570, then 210.
  EXPECT_NEAR(testsupport::real_at(bytes, 4 * BAZ), std::fmod(v.azimuth2 + 540, 360), 1e-4);
  EXPECT_NEAR(testsupport::real_at(bytes, 4 * GCARC), v.sigma_degrees, 1e-5);

  // Another field changed: the geometry stays as it is.
  testsupport::write_file(path, converted_trace().integer(word::LCALDA, 1).real(word::STLA, 64.8736f)
                                    .real(word::STLO, -147.8616f).real(word::EVLA, 54.89f)
                                    .real(word::EVLO, 153.22f).bytes());
  r = tracehdr({"-c", "STEL=84", path});
  ASSERT_EQ(r.status, 0) << r.err;
  // All four coordinates are defined and LCALDA is 1, so the distance could be computed. It stays
  // undefined because the run changed no coordinate.
  EXPECT_EQ(testsupport::real_at(testsupport::read_file(path), 4 * DIST), -12345.0f);
}

// A file that cannot take a valid change gives status 1 and the run goes on, while a bad argument
// gives 2 and stops it. a.sac fails first, so the edit of b.sac shows that the run continued.
TEST(TracehdrEdit, FileThatCannotTakeTheChangeIsNamedAndTheOthersAreChanged) {
  testsupport::temp_dir dir;
  const std::string original = converted_trace().bytes();
  testsupport::write_file(dir.file("a.sac"), original);
  sac_bytes with_t0 = converted_trace();
  // The setter changes with_t0 itself, so the last check builds on the same object, with T0 moved
  // from 1.0 to 1.5.
  with_t0.real(word::T0, 1.0f).write(dir.file("b.sac"));

  run_result r = tracehdr({"-c", "T0+=0.5", dir.file("a.sac"), dir.file("b.sac")});

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tracehdr: " + dir.file("a.sac") + ": T0 is undefined and cannot be shifted\n");
  EXPECT_EQ(testsupport::read_file(dir.file("a.sac")), original);
  EXPECT_EQ(testsupport::read_file(dir.file("b.sac")), with_t0.real(word::T0, 1.5f).bytes());
}

TEST(TracehdrList, FieldsOptionGivesOneLinePerFileInTheOrderAsked) {
  testsupport::temp_dir dir;
  converted_trace().write(dir.file("a.sac"));
  converted_trace().real(word::STLA, 64.5f).write(dir.file("b.sac"), true);

  run_result r = tracehdr({"-f", "KSTNM,stla,IDEP,LEVEN,NZYEAR", "a.sac", "b.sac"}, dir.path());

  EXPECT_EQ(r.status, 0) << r.err;
  // Names match in any case and columns follow the option, not the header. An undefined STLA is
  // printed as -12345.0 here, where the JSON listing gives null.
  EXPECT_EQ(r.out, "a.sac\tCOLA\t-12345.0\tIUNKN\tTRUE\t2013\n"
                   "b.sac\tCOLA\t64.5\tIUNKN\tTRUE\t2013\n");
}

// Python's json module reads the listing back, one object per line, and
// prints what the test compares (the file name and 111 fields per object).
TEST(TracehdrList, JsonReadsBackWithNamesAsKeysAndUndefinedFieldsAsNull) {
  if (!testsupport::file_exists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
  testsupport::temp_dir dir;
  // Code 300 has no name, so the listing must give the number itself.
  with_every_kind_set(converted_trace()).integer(isynth_word, 300).write(dir.file("a.sac"));
  // The quotes in the file name must be escaped, or Python could not parse that line.
  converted_trace().write(dir.file("b \"quoted\".sac"), true);
  run_result listing = tracehdr({"--json", "a.sac", "b \"quoted\".sac"}, dir.path());
  ASSERT_EQ(listing.status, 0) << listing.err;
  testsupport::write_file(dir.file("listing.json"), listing.out);
  testsupport::write_file(dir.file("check.py"), R"(import json
for line in open("listing.json"):
    o = json.loads(line)
    print(o["file"], len(o), o["DELTA"], o["STLA"], o["NZYEAR"], o["IDEP"], o["ISYNTH"],
          o["LPSPOL"], o["LCALDA"], o["KSTNM"], o["KEVNM"], o["KCMPNM"], o["T1"], o["IZTYPE"])
)");
  run_options o;
  o.args = {"check.py"};
  o.cwd = dir.path();
  run_result r = testsupport::run_program("/usr/bin/python3", o);

  EXPECT_EQ(r.status, 0) << r.err;
  // Python prints null as None. DELTA reads back as 0.05, so the listing writes the shortest
  // decimal for the float; widened to double it would show as 0.05000000074505806.
  EXPECT_EQ(r.out,
            "a.sac 112 0.05 64.8736 2014 IVEL 300 True False None SEA OF OKHOTSK BHZ None IB\n"
            "b \"quoted\".sac 112 0.05 None 2013 IUNKN None False True COLA None BHZ None None\n");
}

TEST(TracehdrList, JsonWithFieldsGivesOnlyThose) {
  testsupport::temp_dir dir;
  converted_trace().write(dir.file("a.sac"));

  run_result r = tracehdr({"--json", "-f", "STLA,KSTNM,LEVEN", "a.sac"}, dir.path());

  EXPECT_EQ(r.status, 0) << r.err;
  // The file key comes first although -f does not ask for it, and the fields follow in the order
  // given.
  EXPECT_EQ(r.out, "{\"file\": \"a.sac\", \"STLA\": null, \"KSTNM\": \"COLA\", \"LEVEN\": true}\n");
}

}  // namespace
