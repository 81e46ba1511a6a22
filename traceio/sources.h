#pragma once
// What a reader of traces accepts: regular files only (the rule for every
// program that takes traces by name, so that a FIFO or a device among them
// neither hangs the run nor is taken for a trace), or streams too, for the
// tools that read a trace from a pipe on purpose (tracehdr /dev/stdin).

namespace traceio {

enum class sources { regular_files, streams_too };

}  // namespace traceio
