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

// How evalresp is told the response to evaluate, and how its words reach
// the user.
struct evalresp_selection {
  // The dialogue's way: the station and channel at 00:00 of the reference
  // day. Otherwise the whole id (-n, -l) at the first sample (its day and
  // -t), with evalresp's warnings handed back and its first error line as
  // the cause of a failure.
  bool by_id_and_time = false;
  // The response file as the user names it, in place of the name evalresp
  // is given in every message; empty to keep that name.
  std::string shown_file;
  // The file is a StationXML document: evalresp is told so (-x).
  bool stationxml = false;
};

class child_registry;

class evalresp_source final : public response_source {
 public:
  // working_directory: where evalresp and awk run and their files lie;
  // empty for ours. With keep_output, what the programs write goes into
  // the transcript rather than straight to the terminal.
  // children: the batch's record of running programs, or null.
  evalresp_source(std::string working_directory, bool keep_output, child_registry* children = nullptr,
                  evalresp_selection selection = {})
      : working_directory_(std::move(working_directory)),
        keep_output_(keep_output),
        children_(children),
        selection_(std::move(selection)) {}

  posixio::result<response_values> response_at(const response_query& query) const override;

 private:
  std::string working_directory_;
  bool keep_output_;
  child_registry* children_;
  evalresp_selection selection_;
};

}  // namespace instcor
