#pragma once
// The private directory in which the command line corrects one trace: its
// scratch spectra, the response spectrum files, the link to the response
// file, the output before it is put in place, and the run's transcript.
#include <string>

namespace instcor {

// A fresh directory of the user's only, under TMPDIR (else /tmp); empty
// when none can be made.
std::string make_private_scratch_dir();

// DIR/NAME for --keep-scratch, made (with DIR when missing); false when it
// cannot be made or exists already.
bool make_kept_scratch_dir(const std::string& path);

// Removes the directory and everything in it.
void remove_scratch_dir(const std::string& path);

}  // namespace instcor
