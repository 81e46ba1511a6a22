#pragma once
// What the run says about one named file, on standard output and the error
// stream, gathered while the file is handled and written out in order once
// its rewrite is done, so that the lines of the files never mix.
#include <string>
#include <utility>
#include <vector>

namespace epistamp {

class file_report {
 public:
  void out(std::string text) { lines_.emplace_back(1, std::move(text)); }
  void err(std::string text) { lines_.emplace_back(2, std::move(text)); }
  // Writes every line to its stream, in the order they were gathered.
  void write() const;

 private:
  std::vector<std::pair<int, std::string>> lines_;
};

}  // namespace epistamp
