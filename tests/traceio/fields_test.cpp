/*
 * Checks access by name to the header that traceio keeps in memory: getters and setters for
 * floats, integers, logicals, enumerated values and text. SetUp writes a three-sample trace, and
 * that write leaves behind the header which the tests then query and change. State therefore
 * passes from call to call inside the library, not through the fixture. Where the error output
 * matters, run() pairs the error number with what went to stderr, so that both can be compared.
 */
#include <functional>

#include "tests/traceio/trace_test.h"

namespace {

class FieldsTest : public trace_test {
 protected:
  // The write is made for its effect on memory: it leaves NPTS 3, B 0 and DELTA 1 as the current
  // header, which the tests below start from.
  void SetUp() override {
    trace_test::SetUp();
    float samples[3] = {1, 2, 3};
    int nerr = -1;
    traceio::wsac1(dir.file("fresh.sac"), samples, 3, 0.0f, 1.0f, nerr);
    ASSERT_EQ(nerr, 0);
  }

  // Runs an operation and gives its error number and what it wrote to the
  // error stream.
  static std::pair<int, std::string> run(const std::function<void(int&)>& operation) {
    // Starting from -999 keeps an operation that does not set nerr from passing as a success.
    int nerr = -999;
    testing::internal::CaptureStderr();
    operation(nerr);
    return {nerr, testing::internal::GetCapturedStderr()};
  }
};

TEST_F(FieldsTest, UndefinedFieldsGive1336AndTheStoredUndefinedValue) {
  float real = 0;
  int integer = 0;
  // Starts true so that the false expected at the end must come from getlhv.
  bool logical = true;
  std::string text, station, code;

  auto [nerr, err] = run([&](int& e) { traceio::getfhv("T0", real, e); });
  EXPECT_EQ(nerr, traceio::err_undefined);
  EXPECT_EQ(real, -12345.0f);
  EXPECT_EQ(err, "ERROR 1336: header field is undefined: T0\n");

  EXPECT_EQ(run([&](int& e) { traceio::getnhv("nzyear", integer, e); }).first, traceio::err_undefined);
  EXPECT_EQ(integer, -12345);
  EXPECT_EQ(run([&](int& e) { traceio::getkhv("KEVNM", text, e); }).first, traceio::err_undefined);
  EXPECT_EQ(text, "-12345          ");
  EXPECT_EQ(run([&](int& e) { traceio::getkhv("KSTNM", station, e); }).first, traceio::err_undefined);
  EXPECT_EQ(station, "-12345  ");
  EXPECT_EQ(run([&](int& e) { traceio::getihv("IDEP", code, e); }).first, traceio::err_undefined);
  EXPECT_EQ(code, "-12345  ");

  // A fresh header holds false in logicals it does not set: defined.
  auto [lnerr, lerr] = run([&](int& e) { traceio::getlhv("LPSPOL", logical, e); });
  EXPECT_EQ(lnerr, 0);
  EXPECT_FALSE(logical);
  EXPECT_EQ(lerr, "");
}

TEST_F(FieldsTest, LogicalLeftUnsetByAnotherProgramIsUndefined) {
  testsupport::sac_bytes file({1}, 1.0f);
  // -12345 in a logical's word marks it undefined. The getter then reports 1336 but still stores
  // false, which is why lovrok starts true.
  file.integer(testsupport::word::LOVROK, -12345);
  file.write(dir.file("other.sac"));
  ASSERT_EQ(read_trace(dir.file("other.sac"), 1).nerr, 0);
  bool lovrok = true;
  auto [nerr, err] = run([&](int& e) { traceio::getlhv("LOVROK", lovrok, e); });
  EXPECT_EQ(nerr, traceio::err_undefined);
  EXPECT_FALSE(lovrok);
  EXPECT_EQ(err, "ERROR 1336: header field is undefined: LOVROK\n");
}

TEST_F(FieldsTest, UnknownNamesAndNamesOfAnotherKindGive1337AndChangeNothing) {
  float real = 7.0f;
  int integer = 7;
  std::string text = "keep";
  // The lambdas hold references to real, integer and text, so one check after the loop covers all
  // the getter cases: a call that stored something would disturb the 7s or "keep".
  const std::pair<const char*, std::function<void(int&)>> cases[] = {
      {"NPTS as a float", [&](int& e) { traceio::getfhv("NPTS", real, e); }},
      {"DELTA as an integer", [&](int& e) { traceio::getnhv("DELTA", integer, e); }},
      {"IFTYPE as an integer", [&](int& e) { traceio::getnhv("IFTYPE", integer, e); }},
      {"no such name", [&](int& e) { traceio::getkhv("KSTATION", text, e); }},
      {"DELTAXYZW: its first 8 characters name nothing",
       [&](int& e) { traceio::getfhv("DELTAXYZW", real, e); }},
      {"T10", [&](int& e) { traceio::setfhv("T10", 1.0f, e); }},
      {"set text as float", [&](int& e) { traceio::setfhv("KSTNM", 1.0f, e); }},
      {"set float as integer", [&](int& e) { traceio::setnhv("B", 1, e); }},
      {"set integer as logical", [&](int& e) { traceio::setlhv("NPTS", true, e); }},
      {"set integer as enumerated", [&](int& e) { traceio::setihv("NPTS", "ITIME", e); }},
      {"set float as text", [&](int& e) { traceio::setkhv("DELTA", "x", e); }},
      {"empty name", [&](int& e) { traceio::setkhv("", "x", e); }},
  };
  for (const auto& [what, operation] : cases) {
    SCOPED_TRACE(what);
    auto [nerr, err] = run(operation);
    EXPECT_EQ(nerr, traceio::err_no_such_field);
    // With position 0, rfind can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(err.rfind("ERROR 1337: no such header field:", 0), 0u) << err;
  }
  EXPECT_EQ(real, 7.0f);
  EXPECT_EQ(integer, 7);
  EXPECT_EQ(text, "keep");
  // SetUp's values must still stand. Had the call that sets B as an integer gone through, B would
  // be 1 here.
  EXPECT_EQ(int_field("NPTS"), 3);
  EXPECT_EQ(field("DELTA"), 1.0f);
  EXPECT_EQ(field("B"), 0.0f);
}

TEST_F(FieldsTest, EnumeratedValuesAreSetByNameAndUnknownNamesLeaveTheFieldUndefined) {
  int nerr = -1;
  std::string code;
  traceio::setihv("idep", "ivel", nerr);
  EXPECT_EQ(nerr, 0);
  traceio::getihv("IDEP", code, nerr);
  EXPECT_EQ(code, "IVEL    ");

  // IDEP holds IVEL until here. Cut to eight characters the new name is IVELOCIT, which is no
  // value either, and the failed call wipes the old one: the next getihv reports 1336.
  auto [bad, err] = run([](int& e) { traceio::setihv("IDEP", "IVELOCITY", e); });
  EXPECT_EQ(bad, traceio::err_no_such_value);
  EXPECT_EQ(err, "ERROR 1365: no such enumerated value: IVELOCITY\n");
  EXPECT_EQ(run([&](int& e) { traceio::getihv("IDEP", code, e); }).first, traceio::err_undefined);

  traceio::setihv("IMAGSRC", "ICALTECHX", nerr);  // only the first 8 characters count
  EXPECT_EQ(nerr, 0);
  traceio::getihv("IMAGSRC", code, nerr);
  EXPECT_EQ(code, "ICALTECH");
}

TEST_F(FieldsTest, TextIsCutOrPaddedToTheFieldWidth) {
  struct text_case {
    const char* field;
    const char* value;
    const char* stored;
  };
  // KSTNM keeps 8 characters and KEVNM 16, so ABCDEFGHIJ loses its IJ while quake gains 11 blanks.
  const text_case cases[] = {
      {"KSTNM", "ABCDEFGHIJ", "ABCDEFGH"},
      {"KCMPNM", "BHZ", "BHZ     "},
      {"KEVNM", "quake", "quake           "},
      {"KEVNM", "a very long event name", "a very long even"},
      {"KT6", "", "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field + std::string(" = ") + c.value);
    int nerr = -1;
    traceio::setkhv(c.field, c.value, nerr);
    EXPECT_EQ(nerr, 0);
    std::string got;
    traceio::getkhv(c.field, got, nerr);
    EXPECT_EQ(nerr, 0);
    EXPECT_EQ(got, c.stored);
  }
}

TEST_F(FieldsTest, NumbersAndLogicalsSetAreReadBack) {
  int nerr = -1;
  traceio::setfhv("user6", 2.5f, nerr);
  traceio::setnhv("NZYEAR", 1999, nerr);
  traceio::setlhv("LEVEN", false, nerr);
  // nerr holds the result of setlhv here; the two setters before it are proven by the values read
  // back.
  EXPECT_EQ(nerr, 0);
  EXPECT_EQ(field("USER6"), 2.5f);
  EXPECT_EQ(int_field("NZYEAR"), 1999);
  bool leven = true;
  traceio::getlhv("LEVEN", leven, nerr);
  EXPECT_EQ(nerr, 0);
  EXPECT_FALSE(leven);
}

}  // namespace
