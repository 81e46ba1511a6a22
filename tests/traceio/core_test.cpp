// The core on values: the field table against bytes at the published
// offsets, typed access to a header, and whole traces read and written in
// either byte order without the header in memory.
#include <bit>

#include "tests/traceio/trace_test.h"
#include "traceio/trace.h"

namespace {

using testsupport::sac_bytes;
using traceio::field;
using traceio::field_kind;

// Published byte offsets of fields of every kind.
struct published_offset {
  field f;
  int byte;
};
constexpr published_offset published[] = {
    {field::B, 20},        {field::T0, 40},      {field::T6, 64},      {field::STLA, 124},
    {field::EVLA, 140},    {field::USER6, 184},  {field::DEPMEN, 224}, {field::NZYEAR, 280},
    {field::NVHDR, 304},   {field::NPTS, 316},   {field::IFTYPE, 340}, {field::IDEP, 344},
    {field::IZTYPE, 348},  {field::LEVEN, 420},  {field::LOVROK, 428}, {field::LCALDA, 432},
    {field::KSTNM, 440},   {field::KEVNM, 448},  {field::KHOLE, 464},  {field::KT0, 488},
    {field::KT6, 536},     {field::KCMPNM, 600}, {field::KNETWK, 608}, {field::KINST, 624},
};

class TraceCore : public trace_test {};

// Every field of got as in want, by name; the word of a number compared as
// stored.
void expect_fields_equal(const traceio::header& got, const traceio::header& want) {
  for (const traceio::field_info& f : traceio::header_fields()) {
    if (f.kind == field_kind::text) {
      EXPECT_EQ(got.text(f.id), want.text(f.id)) << f.name;
    } else {
      EXPECT_EQ(got.integer(f.id), want.integer(f.id)) << f.name;
    }
  }
}

// A marker placed at a published offset is seen in that field and in no
// other: the table puts every field where the format has it.
TEST_F(TraceCore, EachFieldReadsTheBytesAtItsPublishedOffset) {
  const std::string path = dir.file("marked.sac");
  for (const published_offset& p : published) {
    const traceio::field_info& f = traceio::info(p.f);
    SCOPED_TRACE(std::string(f.name));
    // NPTS and NVHDR keep the file readable; a longer trace has another E.
    sac_bytes file(p.f == field::NPTS ? std::vector<float>{1, 2, 3} : std::vector<float>{1, 2}, 1.0f);
    file.write(path);
    traceio::header expected = *traceio::read_header(path);
    const std::int32_t marker = p.f == field::NPTS ? 3 : p.f == field::NVHDR ? 5 : 77;
    switch (f.kind) {
      case field_kind::real:
        file.real(p.byte / 4, 0.375f);
        expected.set_real(p.f, 0.375f);
        break;
      case field_kind::text:
        file.text(p.byte, "MARKER", f.length);
        expected.set_text(p.f, "MARKER");
        break;
      default:
        file.integer(p.byte / 4, marker);
        expected.set_integer(p.f, marker);
    }
    file.write(path);
    traceio::outcome<traceio::header> h = traceio::read_header(path);
    ASSERT_TRUE(h.ok()) << h.error();
    expect_fields_equal(*h, expected);
  }
}

TEST_F(TraceCore, NamesFindTheirFieldInAnyCaseOnTheirFirst8Characters) {
  // 60 reals, 13 integers, 11 enumerated, 4 logicals and 23 texts have names.
  EXPECT_EQ(traceio::header_fields().size(), 111u);
  for (const traceio::field_info& f : traceio::header_fields()) {
    EXPECT_EQ(traceio::find_field(f.name), f.id) << f.name;
    EXPECT_EQ(traceio::info(f.id).name, f.name);
  }
  EXPECT_EQ(traceio::find_field("kcmpnm  "), field::KCMPNM);
  EXPECT_EQ(traceio::find_field("XMAXIMUMabc"), field::XMAXIMUM);
  EXPECT_EQ(traceio::find_field("NOSUCH"), std::nullopt);
  EXPECT_EQ(traceio::find_field(""), std::nullopt);
}

TEST_F(TraceCore, FreshHeaderIsUndefinedButForItsFalseLogicals) {
  const traceio::header h;
  for (const traceio::field_info& f : traceio::header_fields()) {
    if (f.kind == field_kind::logical) {
      EXPECT_FALSE(h.is_undefined(f.id)) << f.name;
      EXPECT_FALSE(h.logical(f.id)) << f.name;
    } else {
      EXPECT_TRUE(h.is_undefined(f.id)) << f.name;
    }
  }
  EXPECT_EQ(h.real(field::DELTA), traceio::undefined_real);
  EXPECT_EQ(h.integer(field::NPTS), traceio::undefined_integer);
  EXPECT_EQ(h.text(field::KEVNM), "-12345          ");
  EXPECT_EQ(h.text(field::KSTNM), "-12345  ");
}

TEST_F(TraceCore, TypedAccessSetsAndReadsEachKind) {
  traceio::header h;
  h.set_real(field::DELTA, 0.025f);
  h.set_integer(field::NZYEAR, 2021);
  h.set_logical(field::LPSPOL, true);
  h.set_text(field::KSTNM, "COLA");
  h.set_text(field::KCMPNM, "BHZ-and-more");
  h.set_text(field::KEVNM, "Alaska");
  EXPECT_TRUE(h.set_enum(field::IDEP, "ivel"));
  EXPECT_EQ(h.real(field::DELTA), 0.025f);
  EXPECT_EQ(h.integer(field::NZYEAR), 2021);
  EXPECT_TRUE(h.logical(field::LPSPOL));
  EXPECT_EQ(h.text(field::KSTNM), "COLA    ");
  EXPECT_EQ(h.text(field::KCMPNM), "BHZ-and-");
  EXPECT_EQ(h.text(field::KEVNM), "Alaska          ");
  EXPECT_EQ(h.code(field::IDEP), 7);
  EXPECT_EQ(h.enum_name(field::IDEP), "IVEL");

  EXPECT_FALSE(h.set_enum(field::IDEP, "IVELOCITY"));
  EXPECT_TRUE(h.is_undefined(field::IDEP));
  h.set_code(field::IQUAL, 500);
  EXPECT_EQ(h.enum_name(field::IQUAL), std::nullopt);
  h.set_integer(field::LOVROK, traceio::undefined_integer);
  EXPECT_TRUE(h.is_undefined(field::LOVROK));
  EXPECT_FALSE(h.logical(field::LOVROK));
}

// An unevenly spaced trace has its x section after the samples; the core
// reads it (the classic rsac1 refuses such a file) and writes it back.
TEST_F(TraceCore, WholeTraceReadsInEitherByteOrderAndWritesBackInMachineOrder) {
  sac_bytes file({1.5f, -2.25f, 3e30f}, 0.5f, 2.0f);
  file.integer(testsupport::word::LEVEN, 0).text(testsupport::textpos::KSTNM, "COLA");
  file.samples().insert(file.samples().end(), {0.0f, 0.5f, 1.25f});
  const std::string machine_order = machine_order_bytes(file);
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian file" : "little-endian file");
    const std::string in = dir.file(big_endian ? "be.sac" : "le.sac");
    file.write(in, big_endian);
    traceio::outcome<traceio::trace> t = traceio::read_trace(in);
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->samples, (std::vector<float>{1.5f, -2.25f, 3e30f}));
    EXPECT_EQ(t->second, (std::vector<float>{0.0f, 0.5f, 1.25f}));
    EXPECT_EQ(t->header.integer(field::NPTS), 3);
    EXPECT_EQ(t->header.text(field::KSTNM), "COLA    ");
    EXPECT_FALSE(traceio::is_evenly_spaced(t->header));

    const std::string out = dir.file("out.sac");
    ASSERT_EQ(traceio::write_trace(out, t->header, t->samples, t->second,
                                   posixio::replace_mode::scratch),
              0);
    EXPECT_EQ(testsupport::read_file(out), machine_order);
    // Written back in the order it was read in, the file is what it was.
    EXPECT_EQ(t->order, big_endian == (std::endian::native == std::endian::little)
                            ? traceio::byte_order::swapped
                            : traceio::byte_order::machine);
    ASSERT_EQ(traceio::write_trace(out, t->header, t->samples, t->second,
                                   posixio::replace_mode::scratch, t->order),
              0);
    EXPECT_EQ(testsupport::read_file(out), testsupport::read_file(in));
  }
  testing::internal::CaptureStderr();
  trace_read classic = read_trace(dir.file("le.sac"), 3);
  EXPECT_EQ(classic.nerr, traceio::err_not_evenly);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR 801"), std::string::npos);
}

TEST_F(TraceCore, WriteRefusesSectionsShorterThanNptsAndTouchesNothing) {
  traceio::header h;
  h.set_integer(field::NPTS, 3);
  h.set_integer(field::NVHDR, 6);
  const std::vector<float> two{1, 2};
  EXPECT_EQ(traceio::write_trace(dir.file("short.sac"), h, two, {}, posixio::replace_mode::scratch), traceio::err_write_failed);
  h.set_integer(field::NPTS, -1);
  EXPECT_EQ(traceio::write_trace(dir.file("short.sac"), h, two, {}, posixio::replace_mode::scratch), traceio::err_no_npts);
  EXPECT_FALSE(testsupport::file_exists(dir.file("short.sac")));
}

TEST_F(TraceCore, FailedReadsGiveTheirErrorNumber) {
  testsupport::write_file(dir.file("text.sac"), std::string(700, 'x'));
  EXPECT_EQ(traceio::read_trace(dir.file("missing.sac")).error(), traceio::err_no_such_file);
  EXPECT_EQ(traceio::read_header(dir.file("text.sac")).error(), traceio::err_not_sac);
  std::string cut = sac_bytes({1, 2, 3}, 1.0f).bytes();
  testsupport::write_file(dir.file("cut.sac"), cut.substr(0, cut.size() - 4));
  EXPECT_EQ(traceio::read_trace(dir.file("cut.sac")).error(), traceio::err_short_file);
}

}  // namespace
