/*
 * Loads numbered message texts from a file into one shared table and writes error lines to
 * standard error. Looking up a text does not load the table, so load_messages has to run first for
 * texts to appear; without it a report still gives the number and detail.
 */
#include "traceio/detail/messages.h"

#include <map>
#include <string>

#include "freeform/words.h"
#include "posixio/failure.h"
#include "posixio/file_io.h"
#include "traceio/messages_directory.h"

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

// One "NUMBER TEXT" line; comments, blank and malformed lines are skipped.
void parse_line(std::string_view line, std::map<int, std::string>& texts) {
  line = freeform::trim(line);
  if (line.empty() || line.front() == '#') return;
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  // Nine digits at most keep std::stoi within a 32-bit int.
  if (digits == 0 || digits > 9) return;
  if (digits < line.size() && line[digits] != ' ' && line[digits] != '\t') return;
  int number = std::stoi(std::string(line.substr(0, digits)));
  // A number given twice keeps its later text, and a number alone gets an empty one.
  texts[number] = std::string(freeform::trim(line.substr(digits)));
}

}  // namespace

posixio::status load_messages() {
  message_table& table = messages();
  if (table.loaded) return posixio::done{};
  const std::optional<std::string> dir = messages_directory();
  if (!dir)
    return posixio::failure{"ERROR: Environmental variable SACAUX not defined.", posixio::exit_status::failure, {}};
  // Set before the file is read, so an unreadable file is reported once and not tried again. A
  // missing directory returns earlier and leaves the next call free to retry.
  table.loaded = true;
  std::string path = *dir + "/messages";
  std::string text;
  if (!posixio::read_file(path, text)) {
    write_error_line("ERROR " + std::to_string(err_message_file) +
                     ": cannot open message file: " + path);
    return posixio::done{};
  }
  for (std::string_view line : freeform::lines_of(text)) parse_line(line, table.texts);
  return posixio::done{};
}

std::string message_text(int number) {
  auto text = messages().texts.find(number);
  return text == messages().texts.end() ? std::string() : text->second;
}

std::string message_line(int number, std::string_view detail) {
  std::string said = message_text(number);
  if (!detail.empty()) {
    if (!said.empty()) said += ' ';
    said += detail;
  }
  // With text and detail the line reads "ERROR 108: text detail"; with neither it is just "ERROR
  // 108".
  std::string line = "ERROR ";
  line += std::to_string(number);
  if (!said.empty()) {
    line += ": ";
    line += said;
  }
  return line + '\n';
}

void report(int number, std::string_view detail) { posixio::write_all(2, message_line(number, detail)); }

}  // namespace traceio::detail
