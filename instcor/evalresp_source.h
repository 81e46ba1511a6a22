#pragma once
// The response through the outside programs: evalresp evaluates the RESP
// file at the bins into its spectrum file in the working directory, awk
// copies it ("SPECTRE..."), and the copy is read. What they do is shown
// in the query's transcript as the dialogue shows it. A spectrum or copy
// left by an earlier run is removed first, and the copy is put in place
// whole.
#include <string>

#include "instcor/response_source.h"

namespace instcor {

class child_registry;

class evalresp_source final : public response_source {
 public:
  // working_directory: where evalresp and awk run and their files lie;
  // empty for ours. With keep_output, what the programs write goes into
  // the transcript rather than straight to the terminal.
  // children: the batch's record of running programs, or null.
  evalresp_source(std::string working_directory, bool keep_output, child_registry* children = nullptr)
      : working_directory_(std::move(working_directory)), keep_output_(keep_output), children_(children) {}

  posixio::result<response_values> response_at(const response_query& query) const override;

 private:
  std::string working_directory_;
  bool keep_output_;
  child_registry* children_;
};

}  // namespace instcor
