#include "traceio/messages.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "posixio/exit_status.h"
#include "posixio/file_io.h"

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
  posixio::write_all(2, line);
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
  if (dir == nullptr || *dir == '\0')
    posixio::end_run(posixio::exit_status::failure,
                     "ERROR: Environmental variable SACAUX not defined.");
  table.loaded = true;
  std::string path = std::string(dir) + "/messages";
  std::string text;
  if (!posixio::read_file(path, text)) {
    write_error_line("ERROR " + std::to_string(err_message_file) +
                     ": cannot open message file: " + path);
    return;
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t end = std::min(rest.find('\n'), rest.size());
    parse_line(rest.substr(0, end), table.texts);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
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
