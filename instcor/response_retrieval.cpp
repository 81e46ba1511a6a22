#include "instcor/response_retrieval.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "freeform/grammar.h"
#include "freeform/input.h"
#include "freeform/output.h"
#include "freeform/stop.h"
#include "freeform/text_file.h"
#include "instcor/outside_program.h"
#include "instcor/tables.h"

namespace instcor {

namespace {

constexpr int response_source_evalresp = 1;
constexpr std::string_view copy_program = "{if (NR>0) print $0}";

std::string joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    line += w;
  }
  return line;
}

bool file_exists(std::string_view name) {
  return ::access(std::string(name).c_str(), F_OK) == 0;
}

// A retrieval that ends with a status other than 0 or 4 ends the run.
[[noreturn]] void retrieval_incomplete(int status) {
  freeform::say("response retrieving could not be completed");
  freeform::say("error=", status);
  freeform::stop();
}

void evaluate(const response_request& request, const freeform::fixed_text<70>& resp,
              const freeform::fixed_text<70>& spectrum) {
  std::vector<std::string> evalresp = {
      "evalresp",
      std::string(request.station.trimmed()),
      std::string(request.channel.trimmed()),
      freeform::format_int(request.year),
      freeform::format_int(request.jday),
      "0",
      freeform::format_real(request.fmax),
      freeform::format_int(request.nhalf),
      "-u", "vel", "-s", "lin", "-r", "cs", "-f",
      std::string(resp.trimmed()),
  };
  freeform::say(joined(evalresp));
  run_outside_program(evalresp);
  freeform::say(resp);
  freeform::say(spectrum);
}

void copy_spectrum(const freeform::fixed_text<70>& spectrum, const freeform::fixed_text<70>& copy) {
  int length = 0;
  getend(spectrum.view(), length, 70);
  std::vector<std::string> awk = {"awk", std::string(copy_program),
                                  std::string(spectrum.view().substr(0, length))};
  const std::string destination(copy.trimmed());
  freeform::say(joined(awk) + " > " + destination);
  run_outside_program(awk, &destination);
  freeform::say(copy);
}

}  // namespace

freeform::fixed_text<70> response_spectrum_name(std::string_view prefix, const freeform::fixed_text<70>& resp) {
  return freeform::fixed_text<70>(std::string(prefix) + std::string(resp.view().substr(4)));
}

void retrieve_response(const response_request& request, specaid::cfloat* r) {
  freeform::say();
  freeform::say();
  freeform::say(response_source_evalresp);

  freeform::prompt("response filename: ");
  const auto resp = freeform::ask_text<70>("response file name");
  freeform::put_line(resp.view());
  freeform::say();

  if (!file_exists(resp.trimmed())) {
    specaid::skerr(1, resp.view());
    if (!request.station_known) {
      freeform::say("instrument response could not be found and");
      freeform::say("will not be used.");
      return;
    }
    // A known station without a response file has no other source.
    freeform::say("no such option");
    retrieval_incomplete(1);
  }

  const auto spectrum = response_spectrum_name("SPECTRA", resp);
  evaluate(request, resp, spectrum);
  const auto copy = response_spectrum_name("SPECTRE", resp);
  copy_spectrum(spectrum, copy);
  read_response_records(std::string(copy.trimmed()), request.nhalf, r);
}

records_outcome parse_response_records(std::string_view text, int count, specaid::cfloat* r) {
  std::size_t pos = 0;
  for (int k = 0; k < count; ++k) {
    if (pos >= text.size()) return {records_outcome::too_few, k + 1};
    float values[3];  // frequency, real part, imaginary part
    if (!freeform::parse_reals(freeform::next_line(text, pos), values, 3))
      return {records_outcome::not_three_numbers, k + 1};
    r[k] = specaid::cfloat(values[1], values[2]);
  }
  return {};
}

void read_response_records(const std::string& path, int count, specaid::cfloat* r) {
  std::string content;
  if (!freeform::read_text_file(path, content))
    freeform::input_error("input error: cannot open the response spectrum copy " + path);
  const records_outcome outcome = parse_response_records(content, count, r);
  switch (outcome.result) {
    case records_outcome::ok:
      return;
    case records_outcome::too_few:
      freeform::input_error("input error: the response spectrum copy " + path + " ends before record " +
                            std::to_string(outcome.record) + " of " + std::to_string(count));
    case records_outcome::not_three_numbers:
      freeform::input_error("input error: record " + std::to_string(outcome.record) +
                            " of the response spectrum copy " + path + " does not hold three numbers");
  }
}

}  // namespace instcor
