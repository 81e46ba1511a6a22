#include "instcor/run.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "freeform/input.h"
#include "freeform/output.h"
#include "instcor/band_edges.h"
#include "instcor/correct.h"
#include "instcor/dialogue_response.h"
#include "instcor/transcript.h"
#include "specaid/specaid.h"
#include "traceio/sac.h"

namespace instcor {

int information = 1;

scratch_name scratch_file(std::string_view prefix, const freeform::fixed_text<8>& user) {
  return scratch_name(std::string(dialogue_scratch_directory) + std::string(prefix) + user.str());
}

freeform::fixed_text<8> user_from_environment() {
  const char* user = std::getenv("USER");
  return freeform::fixed_text<8>(user ? user : "");
}

namespace {

posixio::failure failed(std::string line) { return {std::move(line), posixio::exit_status::failure, {}}; }

struct names {
  freeform::fixed_text<8> user;     // USER, the end of the scratch file names
  freeform::fixed_text<70> input;   // name of the input trace file
  freeform::fixed_text<24> output;  // name of the output trace file
};

names ask_names() {
  names n;
  n.user = user_from_environment();
  freeform::say("instcor:");
  freeform::prompt("give info level min (0) or max (1): ");
  information = freeform::ask_int("info level");
  freeform::say(information);
  freeform::prompt("give filename of input seismogram (SAC-format): ");
  n.input = freeform::ask_text<70>("input file name");
  freeform::say(n.input);
  freeform::prompt("give filename of output seismogram (SAC-format): ");
  n.output = freeform::ask_text<24>("output file name");
  freeform::say(n.output);
  return n;
}

// The number of samples the file's header announces; 0 when the header
// cannot be read, which the read of the trace then reports.
int samples_in_file(const names& n) {
  const traceio::outcome<traceio::header> h = traceio::read_header(n.input.trimmed());
  return h.ok() ? h->integer(traceio::field::NPTS) : 0;
}

// The trace as the trace-file layer reads it into its header in memory.
posixio::result<traceio::trace> read_trace(const names& n, transcript& log) {
  const int in_file = samples_in_file(n);
  const int maximum = std::min(in_file, capacity);
  traceio::trace t;
  t.samples.resize(static_cast<std::size_t>(std::max(maximum, 1)));
  int npts = 0, nerr = 0;
  float begin = 0, delta = 0;
  traceio::rsac1(n.input.view(), t.samples.data(), npts, begin, delta, maximum, nerr);
  if (nerr == traceio::err_cut)
    log.err("instcor: " + std::string(n.input.trimmed()) + " holds " + std::to_string(in_file) + " samples; the last " +
            std::to_string(in_file - npts) + ", beyond " + std::to_string(capacity) + ", are dropped\n");
  if (nerr > 0) {
    specaid::skerr(nerr, n.input.view());
    // Going on was asked for, but there are no samples to go on with.
    return failed("instcor: cannot go on without the samples of " + std::string(n.input.trimmed()));
  }
  t.samples.resize(static_cast<std::size_t>(npts));
  t.header = traceio::current_header();
  return t;
}

void get_int(std::string_view field, std::string_view name) {
  int value = 0;
  int nerr = 0;
  traceio::getnhv(field, value, nerr);
  if (nerr > 0) specaid::skerr(nerr, name);
}

void get_real(std::string_view field, std::string_view name) {
  float value = 0;
  int nerr = 0;
  traceio::getfhv(field, value, nerr);
  if (nerr > 0) specaid::skerr(nerr, name);
}

// Shows a text field with the part of it that the response lookup uses.
template <std::size_t N>
void get_text(std::string_view field, std::string_view name) {
  std::string value;
  int nerr = 0;
  traceio::getkhv(field, value, nerr);
  const freeform::fixed_text<8> text(value);
  freeform::say(text, freeform::fixed_text<N>(text.view()));
  if (nerr > 0) specaid::skerr(nerr, name);
}

// The header fields the correction takes, each asked about when it cannot
// be read.
void read_header_fields() {
  get_int("NZYEAR", "nzyear");
  get_int("NZJDAY", "nzjday");
  get_text<4>("KCMPNM", "kcmpnm");
  get_text<5>("KSTNM", "kstnm");
  get_real("STLA", "stla");
  get_real("STLO", "stlo");
  get_real("STEL", "stel");
}

class dialogue_questions final : public correction_questions {
 public:
  dialogue_questions(const names& n, int samples_read) : names_(n), samples_read_(samples_read) {}

  void choose_correction(correction_direction& direction, output_unit& unit) override {
    freeform::say();
    for (;;) {
      freeform::prompt(information == 1 ? "Would you like to convolve (1) or deconvolve (2):"
                                        : "convolve (1) or deconvolve (2):");
      const int answer = freeform::ask_int("convolve or deconvolve");
      if (answer == 1) {
        direction = correction_direction::convolve;
        return;
      }
      if (answer == 2) break;
      specaid::wrerr();
    }
    direction = correction_direction::deconvolve;
    for (;;) {
      if (information == 1) {
        freeform::say("would you like the output in nm/s (1),");
        freeform::prompt("or in nm (2): ");
      } else {
        freeform::prompt("output in nm/s (1), nm (2):");
      }
      // 3 and 4, not offered, keep the result in the units of the response.
      switch (freeform::ask_int("output unit")) {
        case 1: unit = output_unit::nm_per_s; return;
        case 2: unit = output_unit::nm; return;
        case 3: unit = output_unit::m_per_s; return;
        case 4: unit = output_unit::m; return;
        default: specaid::wrerr();
      }
    }
  }

  int band_option() override { return filtering_option(); }

  std::array<float, 4> choose_band(int option, float df, int nhalf, int edges[4]) override {
    std::array<float, 4> T{};
    if (option == 2)
      chooseedges(names_.user, df, nhalf, edges, T.data());
    else if (option == 3)
      readedges(df, nhalf, edges, T.data());
    return T;
  }

  // Read once more, the trace must still be there for its output to be written.
  posixio::status before_output() override {
    std::vector<float> again(static_cast<std::size_t>(std::max(samples_read_, 1)));
    int count = 0, nerr = 0;
    float begin = 0, interval = 0;
    traceio::rsac1(names_.input.view(), again.data(), count, begin, interval, samples_read_, nerr);
    if (nerr <= 0) return posixio::done{};
    // The read reports the faults of a file it could open; a missing file
    // is reported here.
    if (nerr == traceio::err_no_such_file) traceio::report_error(nerr, names_.input.trimmed());
    return failed("instcor: output file " + std::string(names_.output.trimmed()) + " not written");
  }

 private:
  const names& names_;
  int samples_read_;
};

posixio::status dialogue() {
  terminal_transcript terminal;
  information = 1;
  const names n = ask_names();
  posixio::result<traceio::trace> read = read_trace(n, terminal);
  if (!read.ok()) return read.error();
  const traceio::header& h = read->header;
  if (auto ok = check_time_axis(std::string(n.input.trimmed()), h.real(traceio::field::B),
                                h.real(traceio::field::DELTA));
      !ok.ok())
    return ok;
  read_header_fields();

  dialogue_response response;
  dialogue_questions questions(n, static_cast<int>(read->samples.size()));
  correction_request request;
  request.trace_name = std::string(n.input.trimmed());
  request.trace = std::move(*read);
  request.response = &response;
  request.length = output_length::padded;
  request.scratch_directory = std::string(dialogue_scratch_directory);
  request.shared_scratch = true;
  request.user = n.user.str();
  request.output_path = std::string(n.output.trimmed());
  request.level = information == 1 ? verbosity::full : verbosity::brief;
  request.log = &terminal;
  request.questions = &questions;
  const correction_outcome outcome = correct(request);
  if (!outcome.ok()) return outcome.error();
  return posixio::done{};
}

}  // namespace

posixio::status run() {
  try {
    return dialogue();
  } catch (const std::bad_alloc&) {
    return failed("instcor: not enough memory for the trace");
  }
}

}  // namespace instcor
