#include "traceio/messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace traceio::detail {
namespace {

constexpr int err_message_file = 108;

struct message_table {
  bool loaded = false;
  std::map<int, std::string> texts;
};

message_table& messages() {
  static message_table table;
  return table;
}

void write_error_line(std::string line) {
  line += '\n';
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(2, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// One "NUMBER TEXT" line; comments, blank and malformed lines are skipped.
void parse_line(std::string_view line, std::map<int, std::string>& texts) {
  line = trim(line);
  if (line.empty() || line.front() == '#') return;
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits == 0 || digits > 9) return;
  if (digits < line.size() && line[digits] != ' ' && line[digits] != '\t') return;
  int number = std::stoi(std::string(line.substr(0, digits)));
  texts[number] = std::string(trim(line.substr(digits)));
}

}  // namespace

void load_messages() {
  message_table& table = messages();
  if (table.loaded) return;
  const char* dir = std::getenv("SACAUX");
  if (dir == nullptr || *dir == '\0') {
    write_error_line("ERROR: Environmental variable SACAUX not defined.");
    std::exit(1);
  }
  table.loaded = true;
  std::string path = std::string(dir) + "/messages";
  std::ifstream in(path);
  if (!in) {
    write_error_line("ERROR " + std::to_string(err_message_file) +
                     ": cannot open message file: " + path);
    return;
  }
  std::string line;
  while (std::getline(in, line)) parse_line(line, table.texts);
}

void report(int number, std::string_view detail) {
  std::string said;
  auto text = messages().texts.find(number);
  if (text != messages().texts.end()) said = text->second;
  if (!detail.empty()) {
    if (!said.empty()) said += ' ';
    said += detail;
  }
  std::string line = "ERROR ";
  line += std::to_string(number);
  if (!said.empty()) {
    line += ": ";
    line += said;
  }
  write_error_line(line);
}

}  // namespace traceio::detail
