// tracehdr: lists or sets the header fields of SAC trace files, or draws
// one trace.
#include "posixio/exit_status.h"
#include "tools/tracehdr/tracehdr_run.h"

int main(int argc, char** argv) { posixio::end_run(tracehdr::tracehdr_run(argc, argv)); }
