#pragma once
// Running the stand-in evaluator in a scratch directory and reading back the
// spectrum file it wrote, for the tests of the program and of StationXML.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "standins/evalresp/resp_parser.h"
#include "tests/support/test_support.h"

namespace evalresp_test {

inline std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The evaluator run in dir with the arguments of one command line.
inline testsupport::run_result evalresp_in(const testsupport::temp_dir& dir,
                                           const std::string& args) {
  testsupport::run_options o;
  o.args = words(args);
  o.cwd = dir.path();
  return testsupport::run_program(EVALRESP_BIN, o);
}

// The rows of numbers of an output file.
inline std::vector<std::vector<double>> rows_of(const std::string& path) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(testsupport::read_file(path));
  for (std::string line; std::getline(in, line);) {
    std::vector<double> row;
    for (const std::string& w : words(line)) row.push_back(std::stod(w));
    rows.push_back(row);
  }
  return rows;
}

// A RESP text the parser refuses, with the line it names and a part of what
// it says.
struct refused_resp {
  std::string text;
  int line;
  std::string says;
};

inline void expect_refused(const refused_resp& c) {
  try {
    standins::evalresp::parse_resp(c.text);
    ADD_FAILURE() << "accepted: " << c.says;
  } catch (const standins::evalresp::resp_error& e) {
    EXPECT_EQ(e.line, c.line) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
  }
}

}  // namespace evalresp_test
