#pragma once
// The station's place from a StationXML channel put into the output's
// header: STLA, STLO, STEL, STDP, CMPAZ and CMPINC where the trace leaves
// them undefined, and then the distances and azimuths to the event.
#include <string>
#include <vector>

#include "standins/evalresp/response_model.h"
#include "traceio/header.h"

namespace instcor {

// A defined field is never changed; one that differs from the document by
// more than 1e-4 degrees or 1 m is a warning. file names the document.
std::vector<std::string> fill_station_place(traceio::header& h, const standins::evalresp::channel_epoch& epoch,
                                            const std::string& file);

}  // namespace instcor
