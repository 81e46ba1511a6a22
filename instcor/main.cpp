// instcor: corrects one seismogram for the response of its instrument.
#include "instcor/run.h"

int main() { return instcor::run(); }
