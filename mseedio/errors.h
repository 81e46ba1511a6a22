#pragma once
// The error numbers of the miniSEED reader, beside those of the trace-file
// layer (traceio/errors.h); a failure of this kind comes with its text.
#include "traceio/errors.h"

namespace mseedio {

inline constexpr int err_no_such_file = traceio::err_no_such_file;  // cannot be opened or read
// The first bytes are no miniSEED data record.
inline constexpr int err_not_miniseed = 1390;
// Bytes after the first record hold no record: the records after them are lost.
inline constexpr int err_bad_record = 1391;

}  // namespace mseedio
