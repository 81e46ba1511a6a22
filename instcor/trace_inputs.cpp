/*
 * Expands the named files into a flat list of traces, in the order given. A file or channel that
 * fails stays in the list with its cause, so a caller can report it in its place.
 */
#include "instcor/trace_inputs.h"

#include <filesystem>

#include "mseedio/trace_files.h"

namespace instcor {

namespace {

namespace fs = std::filesystem;

void add_channels(const std::string& file, std::vector<trace_input>& inputs) {
  const mseedio::miniseed_file m = mseedio::read_traces(file);
  if (m.error != 0 || m.channels.empty()) {
    // The whole file becomes one entry without a channel, since there is none to name.
    inputs.push_back({file, std::nullopt, file, file, m.error != 0 ? m.failure : "holds no channel", 0, 0});
    return;
  }
  // Summed before any entry is made, because each carries the file's total: channels of 1000 and
  // 500 samples both get 1500, and a failed channel adds nothing.
  long long file_samples = 0;
  for (const mseedio::channel_trace& c : m.channels)
    if (c.ok()) file_samples += static_cast<long long>(c.trace->samples.size());
  const fs::path directory = fs::path(file).parent_path();
  for (const mseedio::channel_trace& c : m.channels) {
    trace_input in;
    in.file = file;
    in.channel = c.id;
    in.name = file + ":" + mseedio::channel_name(c.id);
    in.trace_file = (directory / mseedio::output_name(c.id)).string();
    in.failure = c.failure;
    in.samples = c.ok() ? static_cast<long long>(c.trace->samples.size()) : 0;
    in.file_samples = file_samples;
    inputs.push_back(std::move(in));
  }
}

}  // namespace

std::vector<trace_input> trace_inputs(const std::vector<std::string>& traces) {
  std::vector<trace_input> inputs;
  for (const std::string& file : traces) {
    if (mseedio::is_miniseed_file(file))
      add_channels(file, inputs);
    else
      inputs.push_back({file, std::nullopt, file, file, {}, 0, 0});
  }
  return inputs;
}

}  // namespace instcor
