#pragma once
// Where the trace-file layer finds its message file: the directory SACAUX
// names, or else the one that belongs to the running program.
#include <optional>
#include <string>

namespace traceio {

// The directory SACAUX names when it is set and not empty. Otherwise the
// program's own: installed, share/seismo-tools of the prefix it runs from
// (where the message file is); run from its build tree, the source's
// traceio/. Empty when there is neither.
std::optional<std::string> messages_directory(const char* sacaux, const std::string& executable);

// The same for this process: SACAUX of its environment, its own program.
std::optional<std::string> messages_directory();

}  // namespace traceio
