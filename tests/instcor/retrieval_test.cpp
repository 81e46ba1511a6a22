// The instrument response: evalresp asked for the bins of the trace
// spectrum, awk's copy read record by record, and the ways the retrieval
// ends when the response file is missing or the copy is unusable.
#include <csignal>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "freeform/line_reader.h"
#include "freeform/output.h"
#include "instcor/response_retrieval.h"
#include "tests/instcor/instcor_fixture.h"

namespace {

using namespace instcor_test;
using instcor::records_outcome;

// The copy written to a file and read back through a reader whose buffer
// starts at buffer_size bytes.
records_outcome records_of(const std::string& text, int count, specaid::cfloat* r, std::size_t buffer_size) {
  // Declared before the reader, the directory is destroyed after it, so the file stays in place
  // for the whole parse.
  ts::temp_dir dir;
  ts::write_file(dir.file("SPECTRE.XX"), text);
  freeform::line_reader lines(buffer_size);
  // EXPECT and not ASSERT: the fatal macros return without a value, which a function with a result
  // cannot do.
  EXPECT_TRUE(lines.open(dir.file("SPECTRE.XX")));
  // The array r must have room for count values; its length is not passed on, so the callers size
  // it.
  return instcor::parse_response_records(lines, count, r);
}

// Every buffer size from one byte up splits some record, some number and
// some CRLF line end between two reads.
constexpr std::size_t buffer_sizes[] = {1, 2, 3, 4, 5, 7, 11, 16, 23, 37, 1 << 16};

// Copies and what reading their first count records gives.
struct record_case {
  // A C string turned into std::string, so a zero byte inside a text would end it early.
  const char* text;
  // At most 3, the length of the arrays the tests pass for the values; a case with a larger count
  // needs larger arrays there.
  int count;
  records_outcome::kind result;
  // The number of the record at fault, counted from 1, and 0 when the result is ok. Two good
  // records with a count of 3 give too_few at record 3, the first one that is not there. An empty
  // line counts as a record, so "0 1 2\n\n1 2 3\n" fails at record 2 and the good third line does
  // not replace it.
  int record;
} record_cases[] = {
    {"0 1.5 -2.5\n1,2,3\n2\t+4.0D1\t-5e-1\r\n", 3, records_outcome::ok, 0},
    {"  0.0   1.0E+00  2.0E+00 more words\n", 1, records_outcome::ok, 0},
    {"0 1 2\n1 2 3", 2, records_outcome::ok, 0},
    {"0 1 2\r\n1 2 3\r\n", 2, records_outcome::ok, 0},
    {"0 1 2\r\n1 2 3\r", 2, records_outcome::ok, 0},
    {"0 1 2\n1 2 3\n", 3, records_outcome::too_few, 3},
    {"0 1 2\n1 2 3", 3, records_outcome::too_few, 3},
    {"", 1, records_outcome::too_few, 1},
    {"0 1 2\n0.1 abc 0\n", 2, records_outcome::not_three_numbers, 2},
    {"0 1\n2 3 4\n", 2, records_outcome::not_three_numbers, 1},
    {"0 1 2\n\n1 2 3\n", 2, records_outcome::not_three_numbers, 2},
    {"0 1 2\r\n\r\n1 2 3\r\n", 2, records_outcome::not_three_numbers, 2},
    {"0 1 2\n1 2", 2, records_outcome::not_three_numbers, 2},
    {"0 1 2\n\r", 2, records_outcome::not_three_numbers, 2},
    {"0 1 2\n1 2 3\nnot a record", 2, records_outcome::ok, 0},
    {"", 0, records_outcome::ok, 0},
};

// Runs the whole table at each buffer size and then parses the first text once more for its
// values, since the table holds outcomes but no numbers. A failure names the text and the buffer
// size, which together reproduce it.
TEST(ResponseRecords, ThreeNumbersPerRecordReadFreeForm) {
  for (std::size_t buffer_size : buffer_sizes) {
    for (const auto& c : record_cases) {
      // Fresh for each case, so nothing is carried over from the case before.
      specaid::cfloat r[3] = {};
      records_outcome o = records_of(c.text, c.count, r, buffer_size);
      EXPECT_EQ(o.result, c.result) << c.text << " buffer " << buffer_size;
      EXPECT_EQ(o.record, c.record) << c.text << " buffer " << buffer_size;
    }
    // Left without initial values: the text has three good records, so the parse has to fill all
    // three before they are compared.
    specaid::cfloat r[3];
    records_of("0 1.5 -2.5\n1,2,3\n2\t+4.0D1\t-5e-1\r\n", 3, r, buffer_size);
    // The first number of a record is its frequency and is not stored: "0 1.5 -2.5" gives the pair
    // 1.5 and -2.5.
    EXPECT_EQ(r[0], specaid::cfloat(1.5f, -2.5f)) << buffer_size;
    // From "1,2,3": commas separate numbers as blanks do.
    EXPECT_EQ(r[1], specaid::cfloat(2.0f, 3.0f)) << buffer_size;
    // From "2\t+4.0D1\t-5e-1\r\n": tabs separate, a leading plus is taken, D marks an exponent as
    // e does, so 4.0D1 is 40, and the carriage return does not become part of -5e-1.
    EXPECT_EQ(r[2], specaid::cfloat(40.0f, -0.5f)) << buffer_size;
  }
}

// A copy as evalresp writes it, nine significant digits a number, longer
// than the reader's buffer: every float comes back exactly, whichever record
// straddles the end of a read.
TEST(ResponseRecords, LongCopyReadsBackEveryValueExactly) {
  // Even the shortest possible line, "0 0 0" and its line end, has 6 bytes, so 20000 records make
  // at least 120000 bytes and overrun the larger buffer of 65536 used below. A smaller count could
  // let the text fit into one read.
  constexpr int count = 20000;
  std::vector<specaid::cfloat> expected;
  std::string text;
  // Ample: the frequency takes at most 7 characters (4999.75), a float in nine digits at most 15
  // (as in -1.23456789e-38), and with two blanks, the line end and the closing zero byte that
  // makes 41.
  char line[96];
  // A fixed seed gives the same values in every run, so a failing record can be found again.
  std::uint32_t bits = 12345;
  auto next_float = [&bits] {
    // The product wraps modulo 2 to the power 32, which is defined for unsigned integers and is
    // what the generator relies on.
    bits = bits * 1664525u + 1013904223u;
    float value;
    // Keeps bit 31 as the sign and reduces the other bits below 0x7F000000. The exponent field is
    // then at most 253, short of the 255 that marks infinities and NaNs, so the value is finite;
    // zeros and subnormal values remain possible.
    const std::uint32_t finite = (bits & 0x80000000u) | ((bits >> 1) % 0x7F000000u);
    // Copying the bytes reads the integer as a float without breaking the aliasing rules, as a
    // pointer cast would.
    std::memcpy(&value, &finite, sizeof value);
    return value;
  };
  for (int k = 0; k < count; ++k) {
    // The order in which the two calls are evaluated is unspecified, so the real part may come
    // from either. It does not matter, because the text and the expected value are both taken from
    // the finished pair.
    const specaid::cfloat value(next_float(), next_float());
    expected.push_back(value);
    // Nine significant digits are enough to tell any two floats apart, so a correctly rounding
    // reader gets the same float back; with eight some would come back as a neighbour.
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", 0.25 * k, static_cast<double>(value.real()),
                  static_cast<double>(value.imag()));
    text += line;
  }
  // Both elements are spelled as std::size_t because the list needs a single element type.
  for (std::size_t buffer_size : {std::size_t{4096}, std::size_t{1} << 16}) {
    std::vector<specaid::cfloat> r(count);
    records_outcome o = records_of(text, count, r.data(), buffer_size);
    ASSERT_EQ(o.result, records_outcome::ok) << "record " << o.record;
    // Compares bytes and not values, which is stricter: with == a zero would pass for a minus
    // zero.
    EXPECT_TRUE(std::memcmp(r.data(), expected.data(), count * sizeof(specaid::cfloat)) == 0) << buffer_size;
  }
}

// The copy as awk writes it into the pipe, in blocks of any size: the
// records and faults are those of the reader.
records_outcome streamed(const std::string& text, int count, specaid::cfloat* r, std::size_t block) {
  // The stream keeps its state between the blocks, so one object has to take the whole text. It is
  // given r at the start and fills it as the blocks come in.
  instcor::response_record_stream stream(count, r);
  // An empty text does not enter the loop, so finish() alone must report record 1 as missing, or
  // ok when the count is 0. The last block is cut to what is left: 5 bytes in blocks of 4 are fed
  // as 4 and 1.
  for (std::size_t at = 0; at < text.size(); at += block)
    stream.feed(text.data() + at, std::min(block, text.size() - at));
  // Has to come after the last block, for only then is it known that a record without a line end
  // is complete, such as the second one of "0 1 2\n1 2 3".
  return stream.finish();
}

// Uses the file reader with its largest buffer as the reference, so the two ways of reading are
// held to each other and not to the table alone.
TEST(ResponseRecords, StreamedCopyReadsAsTheFileReads) {
  for (std::size_t block : buffer_sizes) {
    for (const auto& c : record_cases) {
      // Both start as zeros, so entries that neither side fills compare equal.
      specaid::cfloat from_file[3] = {}, from_stream[3] = {};
      const records_outcome expected = records_of(c.text, c.count, from_file, 1 << 16);
      const records_outcome o = streamed(c.text, c.count, from_stream, block);
      EXPECT_EQ(o.result, expected.result) << c.text << " block " << block;
      EXPECT_EQ(o.record, expected.record) << c.text << " block " << block;
      // All three entries are compared, also after a fault: the stream must leave the same values
      // behind as the file reader does, up to and past the faulty record.
      EXPECT_TRUE(std::memcmp(from_file, from_stream, sizeof from_file) == 0) << c.text << " block " << block;
    }
  }
}

// The search goes on behind the text just inserted, so a replacement that contains what it
// replaces, as "./RESP.X" for "RESP.X", is not replaced again. The text looked for must not be
// empty, since an empty one is found at every position.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class Retrieval : public InstcorRun {
 protected:
  // Info level 1, convolution: the run goes through the whole retrieval.
  ts::run_result convolve(const std::string& resp) const {
    // The answers in the order of the questions: info level, input, output, response file, and 1
    // for convolution.
    return run("1\nin.sac\nout.sac\n" + resp + "\n1\n");
  }

  // A good run with RESP.IU.ANMO..BHZ in the working directory; returns its
  // output file.
  std::string good_run() const {
    install_evalresp();
    ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");
    trace(cosines({{1.0, 0.5, 0.0}}, 64, 0.05), 0.05f).write(in_work("in.sac"));
    auto r = convolve("RESP.IU.ANMO..BHZ");
    EXPECT_EQ(r.status, 0) << r.err;
    // A missing output file comes back as an empty string, which callers catch with ASSERT_NE, as
    // this function cannot stop the test itself.
    return ts::file_exists(in_work("out.sac")) ? ts::read_file(in_work("out.sac")) : "";
  }

  // The names in the working directory that begin with a dot: temporary
  // files left behind.
  std::vector<std::string> hidden_files() const {
    std::vector<std::string> names;
    // The order of directory entries is not fixed; the callers only compare the list with an empty
    // one.
    for (const auto& e : std::filesystem::directory_iterator(work))
      if (e.path().filename().string().starts_with(".")) names.push_back(e.path().filename().string());
    return names;
  }
};

// Computes the expected arguments from the number of bins and compares them as text, both as
// evalresp received them and as the dialogue shows them.
TEST_F(Retrieval, EvalrespIsAskedForExactlyTheBinFrequencies) {
  struct Case {
    int npts;
    float delta;
    const char* station;
    const char* channel;
    const char* args_station;  // the first 5 characters of KSTNM
    const char* args_channel;  // KCMPNM before the mapping
    // Half the transform length plus 1, the length being the first power of two not below npts:
    // 1000 samples go to 1024 and 513 bins, 4096 stay and give 2049, 5 go to 8 and give 5.
    int nhalf;
  } cases[] = {
      {1000, 0.05f, "ANMO", "LPZ", "ANMO", "LPZ", 513},
      {4096, 0.01f, "ABCDEFG", "BHZ", "ABCDE", "BHZ", 2049},
      {5, 1.0f, "PFO", "IPE1", "PFO", "IPE1", 5},
  };
  install_evalresp();
  ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");
  for (const auto& c : cases) {
    trace(std::vector<float>(static_cast<std::size_t>(c.npts), 1.0f), c.delta, c.station, c.channel)
        .write(in_work("in.sac"));
    auto r = convolve("RESP.IU.ANMO..BHZ");
    ASSERT_EQ(r.status, 0) << r.err;

    const int nfft = 2 * (c.nhalf - 1);
    // Worked out in float, because the highest frequency is compared digit by digit and double
    // arithmetic could end in other digits. For the first case 1 / (1024 * 0.05) is 0.01953125,
    // and 512 steps of it are 10 Hz.
    const float df = 1.0f / (static_cast<float>(nfft) * c.delta);
    const std::string fmax = freeform::format_real(df * static_cast<float>(c.nhalf - 1));
    const std::string args = std::string(c.args_station) + "\n" + c.args_channel +
                             "\n2020\n123\n0\n" + fmax + "\n" + std::to_string(c.nhalf) +
                             "\n-u\nvel\n-s\nlin\n-r\ncs\n-f\nRESP.IU.ANMO..BHZ\n";
    EXPECT_EQ(evalresp_args(), args) << c.station;
    std::string command = args;
    std::replace(command.begin(), command.end(), '\n', ' ');
    // Drops the blank that the last line end has turned into.
    command.pop_back();
    EXPECT_NE(r.out.find("\n evalresp " + command + "\n"), std::string::npos) << r.out;

    const std::string spectrum = ts::read_file(in_work("SPECTRA.IU.ANMO..BHZ"));
    EXPECT_EQ(ts::read_file(in_work("SPECTRE.IU.ANMO..BHZ")), spectrum);
    // One line for each bin asked for, so a transform length that differs between request and
    // spectrum shows up here.
    EXPECT_EQ(std::count(spectrum.begin(), spectrum.end(), '\n'), c.nhalf);
  }
}

// The same answer y has two ends, depending on the station: XYZ goes on without a response, while
// PFO stops with an error. The answer n stops at once. All three leave with status 0.
TEST_F(Retrieval, MissingResponseFile) {
  struct Case {
    const char* answer;
    const char* station;
    const char* says;  // what the run writes after the question
    bool output_written;
  } cases[] = {
      {"n", "ANMO", "", false},
      {"y", "XYZ", " instrument response could not be found and\n will not be used.\n \n", true},
      {"y", "PFO",
       " no such option\n response retrieving could not be completed\n error= 1\n", false},
  };
  install_evalresp();
  for (const auto& c : cases) {
    // An output file left by the case before would hide that this one wrote none.
    std::remove(in_work("out.sac").c_str());
    trace(cosines({{1.0, 0.5, 0.0}}, 64, 0.05), 0.05f, c.station).write(in_work("in.sac"));
    // The final 1 asks for convolution and matters only to the run that goes on.
    auto r = run("1\nin.sac\nout.sac\nRESP.missing\n" + std::string(c.answer) + "\n1\n");
    EXPECT_EQ(r.status, 0) << c.station << r.err;
    EXPECT_EQ(r.err, "instcor: response file RESP.missing cannot be read: No such file or directory\n")
        << c.station;
    const std::string question = "continue? (y/n): ";
    const auto at = r.out.find(question);
    ASSERT_NE(at, std::string::npos) << r.out;
    // The name fills 16 columns: RESP.missing has 12 characters and is followed by 4 blanks.
    EXPECT_NE(r.out.find(" error:   1 when accessing RESP.missing    \n"), std::string::npos)
        << r.out;
    const std::string after = r.out.substr(at + question.size());
    EXPECT_EQ(after.substr(0, std::string_view(c.says).size()), c.says) << c.station;
    if (!c.output_written) {
      // A run that stops must say nothing more. The prefix comparison above cannot show that, and
      // for the answer n, with its empty text, it holds for any output.
      EXPECT_EQ(after, c.says) << c.station;
    }
    EXPECT_EQ(ts::file_exists(in_work("out.sac")), c.output_written) << c.station;
    EXPECT_EQ(evalresp_args(), "") << "evalresp is not started";
    if (c.output_written) {
      // No response: the convolution gives a trace of zeros.
      for (float v : ts::samples_of(ts::read_file(in_work("out.sac")))) ASSERT_EQ(v, 0.0f);
    }
  }
}

TEST_F(Retrieval, UnusableCopyEndsTheRunWithAnInputError) {
  struct Case {
    int missing_records;
    int bad_record;
    const char* says;
  } cases[] = {
      {1, 0, "ends before record 33 of 33"},
      {0, 7, "record 7 of"},
  };
  trace(cosines({{1.0, 0.5, 0.0}}, 64, 0.05), 0.05f).write(in_work("in.sac"));
  ts::write_file(in_work("RESP.IU.ANMO..BHZ"), "a response file\n");
  for (const auto& c : cases) {
    evalresp_double d;
    d.missing_records = c.missing_records;
    d.bad_record = c.bad_record;
    install_evalresp(d);
    auto r = convolve("RESP.IU.ANMO..BHZ");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("SPECTRE.IU.ANMO..BHZ"), std::string::npos) << r.err;
    EXPECT_FALSE(ts::file_exists(in_work("out.sac")));
    // The copy is read before the question whether to convolve, so a bad one ends the run ahead of
    // it.
    EXPECT_EQ(r.out.find("convolve"), std::string::npos) << "no correction question";
  }
}

TEST_F(Retrieval, ResponseFileOutsideTheWorkingDirectoryNamesTheSpectraByItsLastComponent) {
  const std::string plain_output = good_run();
  // A second run for its dialogue, since good_run() hands back just the output file.
  const std::string plain = convolve("RESP.IU.ANMO..BHZ").out;
  ::mkdir(in_work("resp").c_str(), 0755);
  ts::write_file(in_work("resp/RESP.IU.ANMO..BHZ"), "a response file\n");
  for (const std::string typed : {"resp/RESP.IU.ANMO..BHZ", "./RESP.IU.ANMO..BHZ"}) {
    // Removes what the runs before have written, so the comparisons below can only be met by files
    // of this run.
    std::remove(in_work("out.sac").c_str());
    std::remove(in_work("SPECTRA.IU.ANMO..BHZ").c_str());
    std::remove(in_work("SPECTRE.IU.ANMO..BHZ").c_str());
    auto r = convolve(typed);
    ASSERT_EQ(r.status, 0) << typed << r.err;
    EXPECT_EQ(r.err, "") << typed;
    // The dialogue shows the name as typed, and the spectrum files of the
    // plain name.
    const std::string expected = replaced(replaced(plain, pad("RESP.IU.ANMO..BHZ", 70), pad(typed, 70)),
                                          "-f RESP.IU.ANMO..BHZ\n", "-f " + typed + "\n");
    // The name occurs in two forms, so the expected dialogue needs two replacements: padded to 70
    // columns, where the longer typed name takes up some of the blanks, and bare at the end of the
    // evalresp command. The SPECTRA and SPECTRE names match neither and stay as they are.
    EXPECT_EQ(r.out, expected) << typed;
    EXPECT_NE(evalresp_args().find("\n-f\n" + typed + "\n"), std::string::npos) << evalresp_args();
    EXPECT_EQ(ts::read_file(in_work("SPECTRE.IU.ANMO..BHZ")), ts::read_file(in_work("SPECTRA.IU.ANMO..BHZ")));
    EXPECT_EQ(ts::read_file(in_work("out.sac")), plain_output) << typed;
  }
}

TEST_F(Retrieval, ResponseFileThatExistsButCannotBeReadEndsTheRunWithOneLine) {
  install_evalresp();
  trace(cosines({{1.0, 0.5, 0.0}}, 64, 0.05), 0.05f).write(in_work("in.sac"));
  ::mkdir(in_work("resp").c_str(), 0755);
  ts::write_file(in_work("resp/RESP.IU.ANMO..BHZ"), "a response file\n");
  struct Case {
    const char* typed;
    const char* reason;
    bool only_without_privileges;  // the superuser reads every file
  } cases[] = {
      {"resp", "Is a directory", false},
      {"resp/RESP.IU.ANMO..BHZ", "Permission denied", true},
  };
  ::chmod(in_work("resp/RESP.IU.ANMO..BHZ").c_str(), 0);
  for (const auto& c : cases) {
    // Permission bits do not stop the superuser from reading, so this case cannot fail as expected
    // there.
    if (c.only_without_privileges && ::geteuid() == 0) continue;
    auto r = convolve(c.typed);
    // Unlike a missing file, which leads to a question and status 0, an unreadable one ends the
    // run with status 1 and no question.
    EXPECT_EQ(r.status, 1) << c.typed;
    EXPECT_EQ(r.err,
              "instcor: response file " + std::string(c.typed) + " cannot be read: " + c.reason + "\n");
    EXPECT_TRUE(r.out.ends_with("response filename: " + pad(c.typed, 70) + "\n \n")) << r.out;
    EXPECT_EQ(evalresp_args(), "") << "evalresp is not started";
    EXPECT_FALSE(ts::file_exists(in_work("out.sac")));
  }
}

TEST_F(Retrieval, FailedEvaluationEndsTheRunAndNoEarlierSpectrumIsUsed) {
  struct Case {
    const char* evalresp_does;
    const char* says;
  } cases[] = {
      {"echo 'evalresp: no epoch of ANMO BHZ contains 2020,123' >&2; exit 1",
       "evalresp: no epoch of ANMO BHZ contains 2020,123\n"
       "instcor: evaluation of the response file RESP.IU.ANMO..BHZ failed (evalresp exit status 1)\n"},
      {"kill -9 $$",
       "instcor: evaluation of the response file RESP.IU.ANMO..BHZ failed (evalresp exit status 137)\n"},
      {"exit 0", "instcor: evalresp wrote no spectrum file SPECTRA.IU.ANMO..BHZ for the response file "
                 "RESP.IU.ANMO..BHZ\n"},
  };
  for (const auto& c : cases) {
    // The old spectrum fits this very request, so a run that went on with it would look
    // successful.
    ASSERT_NE(good_run(), "");  // leaves the spectrum and its copy behind
    std::remove(in_work("out.sac").c_str());
    evalresp_double d;
    d.also = c.evalresp_does;
    install_evalresp(d);
    auto r = convolve("RESP.IU.ANMO..BHZ");
    EXPECT_EQ(r.status, 1) << c.evalresp_does;
    EXPECT_EQ(r.err, c.says);
    EXPECT_TRUE(r.out.ends_with(" -f RESP.IU.ANMO..BHZ\n")) << "nothing after evalresp: " << r.out;
    EXPECT_FALSE(ts::file_exists(in_work("out.sac"))) << c.evalresp_does;
    // Both files of the earlier run must be gone as well, not merely unused.
    EXPECT_FALSE(ts::file_exists(in_work("SPECTRA.IU.ANMO..BHZ"))) << c.evalresp_does;
    EXPECT_FALSE(ts::file_exists(in_work("SPECTRE.IU.ANMO..BHZ"))) << c.evalresp_does;
  }
}

TEST_F(Retrieval, CopyAppearsOnlyWholeAtItsName) {
  // An awk first on PATH notes whether the copy's name exists while it
  // writes, as a second run reading the copy would find it, then writes the
  // first records and either finishes as awk or fails.
  struct Case {
    // What the replaced awk does in place of the copy: hand over to the real one, or write three
    // records and fail.
    const char* then;
    int status;
    const char* says;
  } cases[] = {
      {"PATH=/usr/bin:/bin exec awk \"$@\"", 0, ""},
      {"head -n 3 \"$2\"; echo 'awk: write error' >&2; exit 2", 1,
       "awk: write error\n"
       "instcor: the response spectrum SPECTRA.IU.ANMO..BHZ could not be copied to SPECTRE.IU.ANMO..BHZ "
       "(awk exit status 2)\n"},
  };
  for (const auto& c : cases) {
    // The earlier copy also makes the check in the script meaningful: its name must be free before
    // awk starts.
    ASSERT_NE(good_run(), "");  // a copy of an earlier run is in place
    std::remove(in_work("out.sac").c_str());
    std::remove(log("copy.seen").c_str());
    // The script changes just the call that makes the copy, known by its program text, and passes
    // other calls on. PATH is reset before the exec, or the script would find itself again.
    ts::write_script(bin + "/awk", "#!/bin/sh\n"
                                   "if [ \"$1\" = '{if (NR>0) print $0}' ]; then\n"
                                   "  [ -e SPECTRE.IU.ANMO..BHZ ] && echo seen > '" + log("copy.seen") + "'\n"
                                   "  " + std::string(c.then) + "\n"
                                   "fi\n"
                                   "PATH=/usr/bin:/bin exec awk \"$@\"\n");
    auto r = convolve("RESP.IU.ANMO..BHZ");
    // Must go before the next round, whose good_run() needs an undisturbed awk.
    std::remove((bin + "/awk").c_str());
    EXPECT_EQ(r.status, c.status) << c.then;
    EXPECT_EQ(r.err, c.says);
    EXPECT_FALSE(ts::file_exists(log("copy.seen"))) << "the copy's name was there while awk wrote";
    // After a failure there is no copy at all, neither the three records written nor the earlier
    // one.
    EXPECT_EQ(ts::file_exists(in_work("SPECTRE.IU.ANMO..BHZ")), c.status == 0) << c.then;
    if (c.status == 0) {
      EXPECT_EQ(ts::read_file(in_work("SPECTRE.IU.ANMO..BHZ")),
                ts::read_file(in_work("SPECTRA.IU.ANMO..BHZ")));
    }
    EXPECT_EQ(hidden_files(), std::vector<std::string>{}) << c.then;
    EXPECT_EQ(ts::file_exists(in_work("out.sac")), c.status == 0) << c.then;
  }
}

TEST_F(Retrieval, RunKilledWhileTheCopyIsWrittenLeavesNoTemporaryFile) {
  // The copy is written into a file without a name, so a run killed in the
  // middle leaves nothing of it in the working directory.
  ASSERT_NE(good_run(), "");
  std::remove(in_work("out.sac").c_str());
  // The parent process of the script is the run itself, which is killed after three records have
  // gone into the pipe.
  ts::write_script(bin + "/awk", "#!/bin/sh\n"
                                 "if [ \"$1\" = '{if (NR>0) print $0}' ]; then\n"
                                 "  head -n 3 \"$2\"; kill -9 $PPID; sleep 1; exit 1\n"
                                 "fi\n"
                                 "PATH=/usr/bin:/bin exec awk \"$@\"\n");
  auto r = convolve("RESP.IU.ANMO..BHZ");
  std::remove((bin + "/awk").c_str());
  // 128 + 9, or 137, shows that the run died of the signal and did not end by itself.
  EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
  EXPECT_EQ(hidden_files(), std::vector<std::string>{});
  EXPECT_FALSE(ts::file_exists(in_work("SPECTRE.IU.ANMO..BHZ")));  // the earlier run's is removed
  EXPECT_FALSE(ts::file_exists(in_work("out.sac")));
}

TEST_F(Retrieval, LinkPlantedAtASpectrumNameIsReplacedAndItsTargetLeftAlone) {
  const std::string expected_output = good_run();
  const std::string victim = log("victim");
  for (const char* planted : {"SPECTRA.IU.ANMO..BHZ", "SPECTRE.IU.ANMO..BHZ"}) {
    ts::write_file(victim, "not to be touched\n");
    // symlink() fails when the name exists, so the file of the run before has to make way.
    std::remove(in_work(planted).c_str());
    std::remove(in_work("out.sac").c_str());
    ASSERT_EQ(::symlink(victim.c_str(), in_work(planted).c_str()), 0);
    auto r = convolve("RESP.IU.ANMO..BHZ");
    EXPECT_EQ(r.status, 0) << planted << r.err;
    EXPECT_EQ(ts::read_file(victim), "not to be touched\n") << planted;
    struct stat st;
    // lstat looks at the name itself; stat would follow a link and report its regular target, and
    // the test would pass with the link still in place.
    ASSERT_EQ(::lstat(in_work(planted).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << planted;
    EXPECT_EQ(ts::read_file(in_work("SPECTRE.IU.ANMO..BHZ")), ts::read_file(in_work("SPECTRA.IU.ANMO..BHZ")));
    EXPECT_EQ(ts::read_file(in_work("out.sac")), expected_output) << planted;
  }
}

}  // namespace
