#pragma once
// One instcor run: the dialogue, the trace and its spectrum, the response,
// the choice of correction, and the correction and output stage.
namespace instcor {

// Returns the exit status of a run that reaches its end.
int run();

}  // namespace instcor
