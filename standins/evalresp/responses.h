#pragma once
// The evaluator as a library: finding a channel's response for a trace in
// RESP files and StationXML documents, evaluating it at a transform's bins
// exactly as the stand-in evaluator's spectrum text gives it, and the
// channel's place. Failures are response_error values whose what() is the
// whole first line of the reason, beginning with the user's file name;
// warnings are lines of text in the results.
#include "standins/evalresp/bin_evaluation.h"
#include "standins/evalresp/channel_evaluation.h"
#include "standins/evalresp/frequency_grid.h"
#include "standins/evalresp/response_error.h"
#include "standins/evalresp/response_file.h"
#include "standins/evalresp/response_index.h"
#include "standins/evalresp/station_fields.h"
