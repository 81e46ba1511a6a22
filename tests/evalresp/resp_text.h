/*
 * Builds the text of RESP files for the tests out of small functions that each return whole lines
 * ending in a line feed. A caller joins them in file order: header for the channel, then a filter
 * blockette with its sampling and gain for each stage, then the sensitivity; gain_only does this
 * for the simplest channel. The functions check nothing, so a test can join or edit the pieces
 * into a broken file. Tests count lines and search for exact labels, spacing and digits, so the
 * layout is part of what they depend on.
 */
#pragma once
// Small RESP files written the way real ones are, blockette by blockette.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace resptext {

// Gives ten significant digits, as in 2.000000000E+00 for 2. A value such as 2 pi is thus rounded
// by a few parts in 1e11, well inside the 1e-8 tolerances of the tests. The longest result for a
// finite double is 17 characters, so the buffer is ample.
inline std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9E", v);
  return buffer;
}

// For example "B050F03     Station:     TEST". Tests search for a label with its colon and five
// spaces, as in "zeroes:     1", so the spacing must stay. An empty value leaves the line ending
// in spaces.
inline std::string field(const char* tag, const std::string& label, const std::string& value) {
  return std::string(tag) + "     " + label + ":     " + value + "\n";
}

// Tests set single members with designated initialisers, which must follow the order of
// declaration; reordering the members would stop those tests from compiling.
struct channel {
  std::string station = "TEST";
  std::string channel_name = "BHZ";
  std::string start = "2000,001,00:00:00.0000";
  // Text that holds no date, which the parser tests expect to read as an epoch without an end.
  std::string end = "No Ending Time";
  std::string network = "XX";
  std::string location = "00";
};

// Seven lines, one comment and six fields. Tests that expect an error on a given line count from
// this.
inline std::string header(const channel& c = {}) {
  return "#\t\t<< a test response >>\n" + field("B050F03", "Station", c.station) +
         field("B050F16", "Network", c.network) + field("B052F03", "Location", c.location) +
         field("B052F04", "Channel", c.channel_name) + field("B052F22", "Start date", c.start) +
         field("B052F23", "End date", c.end);
}

using complex_list = std::vector<std::pair<double, double>>;

// Each row holds the index from 0, the real and imaginary parts and their two errors, always 0:
// five numbers after the tag. An empty list gives no rows.
inline std::string complex_rows(const char* tag, const complex_list& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i)
    out += std::string(tag) + "    " + std::to_string(i) + " " + number(values[i].first) + " " +
           number(values[i].second) + " " + number(0) + " " + number(0) + "\n";
  return out;
}

// Three numbers a row: index, value and an error of 0.
inline std::string real_rows(const char* tag, const std::vector<double>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i)
    out += std::string(tag) + "    " + std::to_string(i) + " " + number(values[i]) + " " +
           number(0) + "\n";
  return out;
}

inline std::string poles_zeros(int stage, char type, const std::string& units, double a0,
                               const complex_list& zeros, const complex_list& poles) {
  // The remark after the type and the description after the units are there to be skipped by the
  // reader, which should keep just 'A' or "M/S". Eight fields come first, then a comment line
  // before each list, so one zero and no poles make 11 lines.
  return field("B053F03", "Transfer function type", std::string(1, type) + " [a comment]") +
         field("B053F04", "Stage sequence number", std::to_string(stage)) +
         field("B053F05", "Response in units lookup", units + " - Some Units") +
         field("B053F06", "Response out units lookup", "V - Volts") +
         field("B053F07", "A0 normalization factor", number(a0)) +
         field("B053F08", "Normalization frequency", number(1)) +
         field("B053F09", "Number of zeroes", std::to_string(zeros.size())) +
         field("B053F14", "Number of poles", std::to_string(poles.size())) +
         "#\t\tComplex zeroes:\n" + complex_rows("B053F10-13", zeros) + "#\t\tComplex poles:\n" +
         complex_rows("B053F15-18", poles);
}

// With both lists empty the stage does nothing but carry its gain, and takes six lines.
inline std::string coefficients(int stage, const std::string& units, const std::vector<double>& numerators,
                                const std::vector<double>& denominators = {}, char type = 'D') {
  // Both counts come before both lists, so a reader has to remember the two counts until the rows
  // arrive.
  return field("B054F03", "Transfer function type", std::string(1, type)) +
         field("B054F04", "Stage sequence number", std::to_string(stage)) +
         field("B054F05", "Response in units lookup", units + " - Some Units") +
         field("B054F06", "Response out units lookup", "COUNTS - Digital Counts") +
         field("B054F07", "Number of numerators", std::to_string(numerators.size())) +
         field("B054F10", "Number of denominators", std::to_string(denominators.size())) +
         real_rows("B054F08-09", numerators) + real_rows("B054F11-12", denominators);
}

// The count written is that of the listed taps, not of the full filter: {0.25, 0.5} with symmetry
// B announces 2 and stands for 3. The rows have an index and a value but no error column.
inline std::string fir(int stage, char symmetry, const std::vector<double>& listed,
                       const std::string& units = "COUNTS") {
  std::string rows;
  for (std::size_t i = 0; i < listed.size(); ++i)
    rows += "B061F09    " + std::to_string(i) + " " + number(listed[i]) + "\n";
  return field("B061F03", "Stage sequence number", std::to_string(stage)) +
         field("B061F04", "Response Name", "TEST_FIR") +
         field("B061F05", "Symmetry Code", std::string(1, symmetry)) +
         field("B061F06", "Response in units lookup", units + " - Some Units") +
         field("B061F07", "Response out units lookup", "COUNTS - Digital Counts") +
         field("B061F08", "Number of Coefficients", std::to_string(listed.size())) + rows;
}

// A decimation factor of 1 leaves the rate unchanged, and the estimated delay is written equal to
// the correction applied. The correction is the last line, which lets a test cut it off by its
// tag.
inline std::string sampling(int stage, double rate, double correction = 0.0) {
  return field("B057F03", "Stage sequence number", std::to_string(stage)) +
         field("B057F04", "Input sample rate", number(rate)) +
         field("B057F05", "Decimation factor", "1") + field("B057F06", "Decimation offset", "0") +
         field("B057F07", "Estimated delay (seconds)", number(correction)) +
         field("B057F08", "Correction applied (seconds)", number(correction));
}

// Always four lines. The frequency carries its unit, as in "1.000000000E+00 HZ", and the
// calibration count of 0 means that no calibration rows follow. Stage 0 makes this the sensitivity
// of the whole channel.
inline std::string gain(int stage, double value, double frequency = 0.0) {
  return field("B058F03", "Stage sequence number", std::to_string(stage)) +
         field("B058F04", "Gain", number(value)) +
         field("B058F05", "Frequency of gain", number(frequency) + " HZ") +
         field("B058F06", "Number of calibrations", "0");
}

// One row of a response list: frequency, amplitude, phase in degrees.
struct list_entry {
  double frequency, amplitude, phase;
};

// Rows of frequency, amplitude, error, phase, error; with_index puts the
// row's index first, as some writers do.
inline std::string list_stage(int stage, const std::string& units, const std::vector<list_entry>& entries,
                              bool with_index = true) {
  // A row has five numbers without the index and six with it; both errors are written as 0. The
  // entries go out in the order given, so a test can list frequencies that do not increase.
  std::string rows;
  for (std::size_t i = 0; i < entries.size(); ++i)
    rows += "B055F07-11    " + (with_index ? std::to_string(i) + " " : "") + number(entries[i].frequency) + " " +
            number(entries[i].amplitude) + " " + number(0) + " " + number(entries[i].phase) + " " +
            number(0) + "\n";
  return field("B055F03", "Stage sequence number", std::to_string(stage)) +
         field("B055F04", "Response in units lookup", units + " - Some Units") +
         field("B055F05", "Response out units lookup", "V - Volts") +
         field("B055F06", "Number of responses listed", std::to_string(entries.size())) +
         "#\t\t  i  frequency     amplitude     amplitude err phase angle   phase err\n" + rows;
}

// The stage-0 sensitivity that ends a channel's stages.
inline std::string sensitivity(double value, double frequency = 1.0) { return gain(0, value, frequency); }

// A one-stage channel whose response is the gain alone, relating counts to
// the given units, with a sensitivity that agrees.
inline std::string gain_only(const std::string& units, double value, const channel& c = {}) {
  // The stage gain and the sensitivity are the same value, so the two agree. Each result starts
  // with a full header, so several can be joined into a file with more than one channel or epoch.
  return header(c) + coefficients(1, units, {}) + gain(1, value) + sensitivity(value);
}

}  // namespace resptext
