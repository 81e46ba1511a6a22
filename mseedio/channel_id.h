#pragma once
// The four codes that name a channel of seismic data, and the names made of
// them: "NET.STA.LOC.CHA", and "NET.STA.LOC.CHA.sac" for its trace file.
#include <string>

#include "traceio/header.h"

namespace mseedio {

struct channel_id {
  std::string network;
  std::string station;
  std::string location;  // empty when the channel has none
  std::string channel;
  bool operator==(const channel_id&) const = default;
};

// NET.STA.LOC.CHA (an empty location leaves two dots side by side).
std::string channel_name(const channel_id& id);

// NET.STA.LOC.CHA.sac. The name stays within its directory whatever the
// codes hold: a character other than a letter, digit, '-' or '_' becomes '_'.
std::string output_name(const channel_id& id);

// The codes of a trace header (KNETWK, KSTNM, KHOLE, KCMPNM) without their
// padding; an undefined field is an empty code.
channel_id id_of(const traceio::header& h);

}  // namespace mseedio
