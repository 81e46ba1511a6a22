#pragma once
// SAC binary trace files (header version 6), through one header held in
// memory per process: rsac1 replaces it with a file's header, wsac1 with a
// fresh one, the get and set operations read and change it, and wsac0
// writes it with the samples.
//
// Every operation sets an error number: 0 success, positive failure, -803
// for a read cut to the caller's maximum (not a failure). Text arguments are
// blank-padded fields of any length; a file name is used without its
// trailing blanks, field and value names regardless of case on their first
// 8 characters.
//
// These operations are a thin layer over the core of trace.h; they add the
// one header in memory and the messages of detail/messages.h. wsac0 writes the
// outputs of a program durably (posixio::replace_mode::fresh_file: fresh
// permissions, a link at the name replaced), wsac1 the scratch files of a
// run without syncing them (replace_mode::scratch); a user's file
// rewritten in place goes through the core's trace_write with
// replace_mode::user_file.
#include <string>
#include <string_view>

#include "posixio/failure.h"
#include "traceio/errors.h"
#include "traceio/header.h"
#include "traceio/trace.h"

namespace traceio {

// The one header the operations keep.
header& current_header();

void rsac1(std::string_view name, float* samples, int& count, float& begin, float& interval,
           int maximum, int& nerr);
// The two writes differ in what they are for. wsac0 writes the traces that
// users keep (instcor's output, epistamp's stamped records, what sac writes
// over): durable unless a caller says the file is scratch (instcor's
// command line writes its output into the trace's scratch directory before
// putting it in place durably). wsac1 writes the fresh trace of a run's
// scratch files (instcor's amplitude spectra): replaced atomically, but not
// synced.
//
// x_samples is written only when the header says the trace is not evenly
// spaced; it may be null otherwise.
void wsac0(std::string_view name, const float* x_samples, const float* samples, int& nerr,
           posixio::replace_mode mode = posixio::replace_mode::fresh_file);
void wsac1(std::string_view name, const float* samples, int count, float begin, float interval,
           int& nerr);

void getfhv(std::string_view field, float& value, int& nerr);
void getnhv(std::string_view field, int& value, int& nerr);
// Text fields come back blank-padded to their width (8, or 16 for KEVNM).
void getkhv(std::string_view field, std::string& value, int& nerr);
// Logical fields.
void getlhv(std::string_view field, bool& value, int& nerr);
// Enumerated fields, by the name of their value (for example "IVEL").
void getihv(std::string_view field, std::string& value, int& nerr);

void setfhv(std::string_view field, float value, int& nerr);
void setnhv(std::string_view field, int value, int& nerr);
void setlhv(std::string_view field, bool value, int& nerr);
void setkhv(std::string_view field, std::string_view value, int& nerr);
void setihv(std::string_view field, std::string_view value_name, int& nerr);

// rsac1 for a trace the core has already read whole: reads the message
// file, refuses a trace that is not evenly spaced (801, reported), sets E
// from B, NPTS and DELTA and makes the header the one in memory.
void adopt_trace(std::string_view name, trace& read, int& nerr);

// Writes the message of an error number that the operations leave to their
// caller (108 from rsac1), in the form the operations write theirs.
void report_error(int nerr, std::string_view name);

// The operations above read the message file at their first call; when
// SACAUX is not set they throw posixio::run_ended, for main to end the run.
//
// For a program that gathers its messages before writing them: the message
// file read as the first rsac1 or wsac1 reads it (a failure when SACAUX is
// not set), the line the operations write for an error number
// (with its line end), and the text of the number alone, without a final
// colon ("error NUMBER" when the message file has none).
posixio::status load_messages();
std::string error_line(int nerr, std::string_view name);
std::string error_text(int nerr);

}  // namespace traceio
