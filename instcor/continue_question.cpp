/*
 * Routes a header field's error by whether answers were supplied: without them it goes to
 * specaid::skerr, otherwise its text goes to warn for a station coordinate and to not_corrected
 * for the rest.
 */
#include "instcor/continue_question.h"

#include <string>

#include "instcor/run_settings.h"
#include "specaid/specaid.h"
#include "traceio/sac.h"

namespace instcor {

namespace {

// The match is exact, so "STLA" in capitals would be treated as any other field.
bool is_station_coordinate(std::string_view name) {
  return name == "stla" || name == "stlo" || name == "stel";
}

std::string upper(std::string_view name) {
  std::string text(name);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string header_failure(int nerr, std::string_view name) {
  if (nerr == traceio::err_undefined) return "header field " + upper(name) + " is undefined";
  return "header field " + upper(name) + " cannot be read (error " + std::to_string(nerr) + ")";
}

}  // namespace

void continue_or_give_up(int nerr, std::string_view name) {
  if (!settings().answers_supplied) {
    specaid::skerr(nerr, name);
    return;
  }
  if (is_station_coordinate(name)) {
    warn(header_failure(nerr, name));
    return;
  }
  not_corrected(header_failure(nerr, name));
}

}  // namespace instcor
